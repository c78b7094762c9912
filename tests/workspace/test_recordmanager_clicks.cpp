// Mouse and key roads into the record manager's commands: Alt + click on a record's name,
// a click on the colour box, a right click on the header, and Alt keys pressed in a pane.
#include "test_graphmouse_fixture.h"

#include "model/group.h"
#include "model/recordtree.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodel.h"
#include "widgets/selectcolor.h"
#include "widgets/settingsopener.h"
#include "workspace/versioncontrolwindow.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The group window with a third oak; the record manager's dialogs, colour picks and
// settings pages are counted instead of shown.
struct Clicks : graphmouse::GroupWindow
{
    QTreeView *view = rm->VST_Records;
    TRecord *o3 = nullptr;
    // The dialogs run (by object name) and the record the version control showed.
    QStringList dialogs;
    TRecord *versionsOf = nullptr;
    QList<int> picks;
    QStringList pages;

    Clicks()
    {
        o3 = addTo(oaks->Node, "o3", 1920);
        view->expandAll();
        QHeaderView *header = view->header();
        // The colour box beside the name, where a narrow dock shows it.
        header->moveSection(header->visualIndex(RecordColumn::Colour),
                            header->visualIndex(RecordColumn::Object) + 1);
        rm->ExecDialog = [this](QDialog *d) {
            dialogs.append(d->objectName());
            if (auto *versions = qobject_cast<TF_VersionControl *>(d))
                versionsOf = versions->record();
            return int(QDialog::Rejected);
        };
        rm->PickColor = [this](int start) {
            picks.append(start);
            return int(TF_SelectColor::NoColorPicked);
        };
        SettingsPageOpener() = [this](const QString &page) { pages.append(page); };
    }
    ~Clicks() { SettingsPageOpener() = nullptr; }

    QPoint cell(const TTreeNode *node, int column) const
    {
        return view->visualRect(rm->model()->indexOf(node, column)).center();
    }
    QStringList codes() const
    {
        QStringList out;
        for (const auto &child : oaks->Node->children())
            out << GetNodeObjectAs<TRecord>(child.get())->Keycode;
        return out;
    }
};

} // namespace

TEST(RecordManagerClicks, AltClickOnARecordsNameOpensItsVersionControl)
{
    Clicks f;
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::AltModifier,
                      f.cell(f.o2->Node, RecordColumn::Object));
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.dialogs.isEmpty(); }));
    EXPECT_EQ(f.dialogs, QStringList{QStringLiteral("F_VersionControl")});
    EXPECT_EQ(f.versionsOf, f.o2);
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{f.o2->Node});
}

TEST(RecordManagerClicks, AClickOnTheColourBoxOpensSetColors)
{
    Clicks f;
    f.o2->Color = 0x00336699;
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      f.cell(f.o2->Node, RecordColumn::Colour));
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.picks.isEmpty(); }));
    EXPECT_EQ(f.picks, QList<int>{0x00336699}) << "starting from the record's colour";
    EXPECT_EQ(f.rm->editLink(), nullptr) << "the colour cell is never edited";
}

TEST(RecordManagerClicks, ARightClickOnTheHeaderOpensTheRecordManagersSettingsPage)
{
    Clicks f;
    QHeaderView *header = f.view->header();
    const int x = header->sectionViewportPosition(RecordColumn::Length) + 5;
    // What the platform sends for a right click.
    const QPoint at(x, header->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &menu);
    EXPECT_EQ(f.pages, QStringList{QStringLiteral("spRecMan")});
}

TEST(RecordManagerClicks, AltKeysPressedInAPaneMoveTheSelectedNodes)
{
    Clicks f;
    f.rm->selectNodes({f.o1->Node}, false);
    f.pane->setFocus();
    QTest::keyClick(f.pane, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(f.codes(), (QStringList{"o2", "o1", "o3"}));
    QTest::keyClick(f.pane, Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(f.codes(), (QStringList{"o2", "o3", "o1"}));
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{f.o1->Node}) << "still selected";
    // Without Alt the pane keeps its keys.
    QTest::keyClick(f.pane, Qt::Key_Home);
    EXPECT_EQ(f.codes(), (QStringList{"o2", "o3", "o1"}));
}
