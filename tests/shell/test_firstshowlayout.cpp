// Windows as they first show at their default sizes: the record manager's key codes, dates
// and lengths without scrolling, every caption uncut, the statistics panel's lines all in
// sight, and a docked notes editor that leaves the graphs the larger part.
#include "settingsstore.h"
#include "shellenv.h"

#include "model/recalcstatistics.h"
#include "model/treenode.h"
#include "shell/startupwindows.h"
#include "storage/recordcolumns.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeView>

namespace {

// A project of a group of eight records and four more outside it.
QString writeProject(const QString &path)
{
    TProject p;
    p.Name = QStringLiteral("Laptop");
    TTreeNode *group = p.Tree().AddItem(nullptr, std::make_unique<TGroup>());
    GetNodeObjectAs<TGroup>(group)->Name = QStringLiteral("Oak site A");
    for (int i = 0; i < 12; ++i) {
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("QUSP%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        for (int y = 0; y < 80 + i * 5; ++y)
            r->AddYear(float(80 + (y * 37 + i * 11) % 90), 1, 0, 0, QString(), true);
        r->DData()->SetDate(1900 + i * 3);
        RecalcStatistics(r.get());
        p.Tree().AddItem(i < 8 ? group : nullptr, std::move(r));
    }
    TSilentProgress quiet;
    EXPECT_EQ(SaveProjectFile(p, path, false, quiet), 0);
    return path;
}

// The right edge of a column in the view's rows.
int rightEdge(const QHeaderView *header, int logical)
{
    return header->sectionViewportPosition(logical) + header->sectionSize(logical);
}

// The main window at a laptop's default size with the project opened.
struct Opened
{
    shelltest::Env env;
    TF_Project *w = nullptr;
    Opened()
    {
        // A first showing: no column layout kept by an earlier test's project window.
        QStringList layout;
        for (int i = 0; i < TF_RecordManager::ColumnCount; ++i)
            layout << QStringLiteral("ColWidth%1").arg(i) << QStringLiteral("ColPos%1").arg(i)
                   << QStringLiteral("ColVis%1").arg(i);
        testsupport::forgetSettings(layout);
        env.main.resize(1024, 720);
        env.main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&env.main));
        w = env.main.LoadProject(writeProject(env.tmp.filePath("laptop.d4p")), false);
    }
};

} // namespace

TEST(FirstShowLayout, TheRecordManagerShowsKeyCodesDatesAndLengthsUncut)
{
    Opened opened;
    TF_Project *w = opened.w;
    ASSERT_TRUE(w);
    QTreeView *tree = w->RecMan->VST_Records;
    const QHeaderView *header = tree->header();
    // The columns are fitted once the window has shown.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return rightEdge(header, RecordColumn::Length) <= tree->viewport()->width();
    }));
    for (int logical : {RecordColumn::Object, RecordColumn::Version, RecordColumn::Date,
                        RecordColumn::Length}) {
        SCOPED_TRACE(logical);
        EXPECT_FALSE(header->isSectionHidden(logical));
        EXPECT_LE(rightEdge(header, logical), tree->viewport()->width());
    }
    // Every shown column, scrolled to or not, has room for its caption.
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        SCOPED_TRACE(tree->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
    }
    // The key codes are not cut: the longest one fits its cell.
    const QModelIndex project = tree->model()->index(0, RecordColumn::Object);
    const QModelIndex group = tree->model()->index(0, RecordColumn::Object, project);
    const QModelIndex member = tree->model()->index(0, RecordColumn::Object, group);
    ASSERT_EQ(member.data().toString(), QStringLiteral("QUSP001"));
    const QRect cell = tree->visualRect(member);
    EXPECT_GE(cell.width(), tree->fontMetrics().horizontalAdvance(QStringLiteral("QUSP001")));
    // The fitted widths are kept with the layout, as the user's are.
    EXPECT_TRUE(w->RecMan->HeaderChanged);
}

TEST(FirstShowLayout, TheStatisticsPanelKeepsEveryLineInSightWhenNarrow)
{
    Opened opened;
    TF_Project *w = opened.w;
    ASSERT_TRUE(w);
    TF_RecordManager *rm = w->RecMan;
    for (const int width : {420, 260, 170}) {
        SCOPED_TRACE(width);
        w->resizeDocks({rm}, {width}, Qt::Horizontal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(rm->width() - width) < 40; }));
        const QList<QLabel *> labels = {rm->L_TBP, rm->L_THO, rm->L_CC, rm->L_Olap,
                                        rm->L_GL,  rm->L_GlSig, rm->L_Slot};
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QLabel *l : labels) {
                const QRect inPanel(l->mapTo(rm->FP_Main, QPoint(0, 0)), l->size());
                if (!rm->FP_Main->rect().contains(inPanel))
                    return false;
            }
            return true;
        })) << "a line of the panel lies outside it";
    }
}

TEST(FirstShowLayout, ADockedNotesEditorLeavesTheGraphsTheLargerPart)
{
    shelltest::Env env;
    TSharedWindows shared;
    CreateSharedWindows(shared, &env.main, {});
    SetSharedWindows(&shared);
    auto *notes = shared.find<TF_EditNotes>(QStringLiteral("F_EditNotes"));
    ASSERT_TRUE(notes);
    env.main.resize(1024, 720);
    TGlobalSettings &s = Globals().Settings;
    s.EditNotesVisible = true;
    s.EditNotesDocked = true;
    notes->applySettings();
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    ASSERT_TRUE(env.main.LoadProject(writeProject(env.tmp.filePath("laptop.d4p")), false));
    ASSERT_FALSE(notes->isFloating());
    const QWidget *graphs = env.main.centralWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graphs->height() > 2 * notes->height(); }))
        << "graphs " << graphs->height() << ", notes " << notes->height();
    SetSharedWindows(nullptr);
}
