/*
 * Tests the window that derives earlywood and latewood series from measured records. Each test
 * starts from cleared settings and a fixture project: group G whose mean is built over the ticked
 * member a, and a loose record c. Records reach the window's list through the record tree's own
 * drag data, built from the tree view's selected rows. The tests check the derive run's log lines,
 * the new records placed beside their source, the questions asked, and that the window's choices
 * are read back by the next window.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/ui/ewlwwindow.h"
#include "storage/extregistry.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "stats/meanrefresh.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "recordtreecolumns.h"
#include "scriptedanswers.h"

namespace {

// Rings of (earlywood, latewood) widths kept as total width and ratio; (0, 0) is missing.
std::unique_ptr<TRecord> measured(const QString &key,
                                  const std::vector<std::pair<double, double>> &rings)
{
    // Each ring is kept as total width with the earlywood/latewood ratio; for example (40, 10)
    // gives 50 and 4, and (30, 30) gives 60 and 1.
    auto r = std::make_unique<TRecord>();
    r->Keycode = key;
    for (const auto &[ew, lw] : rings) {
        // A zero in either part makes the whole ring missing, so both width and ratio are 0.
        const bool missing = ew == 0 || lw == 0;
        r->DData()->appendRing(missing ? 0 : ew + lw, 1, 0, missing ? 0 : ew / lw);
    }
    return r;
}

// A project with the group G (its mean built over a), the record a measured with earlywood
// and latewood and the record c without.
struct EWLWFixture
{
    testsupport::ScriptedQuestions answers;
    TF_Project w{1};
    // This reference is taken from `w`, so `w` has to be declared above it and built first.
    TRecordTree &tree = w.Project()->Tree();
    TGroup *g = nullptr;
    TRecord *a = nullptr;
    TRecord *c = nullptr;

    EWLWFixture()
    {
        auto group = std::make_unique<TGroup>();
        group->Name = QStringLiteral("G");
        group->HasMeanValue = true;
        g = GetNodeObjectAs<TGroup>(w.AddItem(nullptr, std::move(group), false));
        a = GetNodeObjectAs<TRecord>(
            w.AddItem(g->Node, measured(QStringLiteral("a"), {{40, 10}, {0, 0}, {30, 30}}), false));
        auto plain = std::make_unique<TRecord>();
        plain->Keycode = QStringLiteral("c");
        plain->DData()->appendRing(50);
        c = GetNodeObjectAs<TRecord>(w.AddItem(nullptr, std::move(plain), false));
        // Only a is ticked, so G's mean is built from a alone: {50, 0, 60}.
        tree.GetNode(a)->hasCheckBox = true;
        tree.GetNode(a)->checked = true;
        RefreshMeanvalue(w.Project()->Tree(), g);
        w.RecMan->refreshTree();
        w.RecMan->refreshTree();
    }
    // The drag the record tree starts from these nodes, dropped on the window's list.
    int drop(TF_EWLW &window, const QList<TTreeNode *> &nodes)
    {
        // The rows are selected in the project's own tree view, so the mime data is what a real
        // drag from the tree would carry.
        QTreeView *view = w.RecMan->VST_Records;
        view->clearSelection();
        for (const TTreeNode *node : nodes)
            view->selectionModel()->select(w.RecMan->model()->indexOf(node, 0),
                                           QItemSelectionModel::Select |
                                               QItemSelectionModel::Rows);
        // The data is owned here and freed after the window has read it; the return value is the
        // number of records the list accepted.
        std::unique_ptr<QMimeData> data(
            w.RecMan->model()->mimeData(view->selectionModel()->selectedIndexes()));
        return window.VST_Records->AddSelectedRecordsToList(data.get());
    }
};

QStringList logLines(const TF_EWLW &window)
{
    QStringList lines;
    for (int i = 0; i < window.VST_Log->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = window.VST_Log->topLevelItem(i);
        // A line is the number stored in column 0's user role, then the texts of columns 1 and 2;
        // an empty column 1 leaves two spaces.
        lines << item->data(0, Qt::UserRole).toString() + QLatin1Char(' ') + item->text(1) +
                     QLatin1Char(' ') + item->text(2);
    }
    return lines;
}

} // namespace

// Records dragged in (a mean value is refused) get their series as new records beside
// them; every result is logged.
TEST(EWLWWindow, DerivesFromTheDroppedRecords)
{
    // Cleared so that settings left by earlier tests do not reach the window.
    Globals().reset();
    EWLWFixture f;
    TF_EWLW window;
    window.setProjectWindow(&f.w);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Derive EW/LW series");
    EXPECT_FALSE(window.B_Derive->isEnabled());
    // The group node holds a mean value and is refused, so nothing is added.
    EXPECT_EQ(f.drop(window, {f.g->Node}), 0);
    EXPECT_EQ(f.drop(window, {f.tree.GetNode(f.a), f.tree.GetNode(f.c)}), 2);
    EXPECT_TRUE(window.B_Derive->isEnabled());

    // According to the log below, boxes 0 and 3 produce the EW series and the LW/EW factor series.
    window.CB_Create[0]->setChecked(true);
    window.CB_Create[3]->setChecked(true);
    window.CB_Create[1]->setChecked(false);
    window.CB_Create[2]->setChecked(false);
    // New records go into the source's group, and with the suffix on their key codes are the
    // source's code plus the identification text, such as "aEarlywood".
    window.RB_NewRecord->setChecked(true);
    window.CB_Prefix->setChecked(false);
    window.CB_Suffix->setChecked(true);
    QTest::mouseClick(window.B_Derive, Qt::LeftButton);

    // a gets one "Ok" per chosen series. c gets a line saying it cannot be processed, followed by
    // an error for each chosen series.
    EXPECT_EQ(logLines(window),
              (QStringList{"2 a EW Series: Ok", "2 a LW/EW Factor Series: Ok",
                           "0 c Record does not contain EW/LW information and cannot be "
                           "processed!",
                           "0 c EW Series: Error deriving series. Check raw data!",
                           "0 c LW/EW Factor Series: Error deriving series. Check raw data!"}));
    // The last line logged becomes the current item.
    EXPECT_EQ(window.VST_Log->currentItem(), window.VST_Log->topLevelItem(4));
    QStringList codes;
    for (const auto &child : f.g->Node->children())
        codes << GetNodeObjectAs<TRecord>(child.get())->Keycode;
    EXPECT_EQ(codes, (QStringList{"a", "aEarlywood", "aLW/EW Factor"}));
    const TRecord *ew = GetNodeObjectAs<TRecord>(f.g->Node->child(1));
    // These are a's earlywood parts: 40, then 0 for the missing ring, then 30.
    EXPECT_EQ(ew->DData()->Data.values(), (std::vector<double>{40, 0, 30}));
    // The new records are not members: the mean is as it was.
    EXPECT_EQ(f.g->MeanValue->DData()->Data.values(), (std::vector<double>{50, 0, 60}));
    // Adding the derived records marks the project as changed.
    EXPECT_TRUE(f.w.Changed);

    // Nothing chosen: a note, nothing else.
    for (QCheckBox *box : window.CB_Create)
        box->setChecked(false);
    // Each run replaces the earlier log, so only the note remains.
    window.Derive();
    EXPECT_EQ(logLines(window),
              QStringList{"1  Nothing to do. Please select an action and try again!"});

    // "Remove selected records" asks first.
    window.VST_Records->selectAll();
    // The queued Yes answers the removal question.
    f.answers.questions.push(TModalResult::Yes);
    window.A_Delete->trigger();
    EXPECT_EQ(window.VST_Records->count(), 0);
    // With the list empty again, Derive is disabled.
    EXPECT_FALSE(window.B_Derive->isEnabled());
    EXPECT_EQ(f.answers.questions.asked.last(), "Remove selected record?");

    // "Close" empties the log.
    QTest::mouseClick(window.B_Close, Qt::LeftButton);
    // Close clears the log and hides the window.
    EXPECT_EQ(window.VST_Log->topLevelItemCount(), 0);
    EXPECT_FALSE(window.isVisible());
}

// The window's choices come back in the next window.
TEST(EWLWWindow, SettingsAreKept)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    // Clears the stored settings, so the window opens on its defaults.
    TExtRegistry().DeleteAll();
    {
        TF_EWLW window;
        window.show();
        EXPECT_TRUE(window.RB_VersionCopy->isChecked());
        EXPECT_TRUE(window.CB_Suffix->isChecked());
        EXPECT_EQ(window.E_Identification[2]->text(), "EW/LW Factor");
        window.CB_Create[1]->setChecked(true);
        window.E_Identification[1]->setText(QStringLiteral("LW"));
        window.RB_NewRecord->setChecked(true);
        window.CB_Prefix->setChecked(true);
        // Closing the window stores its choices.
        window.close();
    }
    TF_EWLW again;
    again.show();
    EXPECT_TRUE(again.CB_Create[1]->isChecked());
    // Box 0 was never ticked, so it comes back unticked.
    EXPECT_FALSE(again.CB_Create[0]->isChecked());
    EXPECT_EQ(again.E_Identification[1]->text(), "LW");
    EXPECT_TRUE(again.RB_NewRecord->isChecked());
    EXPECT_TRUE(again.CB_Prefix->isChecked());
}

// The list has the record tree's columns, laid out as the project's tree shows them.
TEST(EWLWWindow, ListShowsTheRecordTreeColumns)
{
    Globals().reset();
    EWLWFixture f;
    QTreeView *tree = f.w.RecMan->VST_Records;
    // The tree's column layout is set first, so the window's list can be checked against it.
    recordcolumns::arrangeTreeColumns(tree);
    TF_EWLW window;
    window.setProjectWindow(&f.w);
    window.show();
    recordcolumns::expectTreeColumns(window.VST_Records, tree);
    EXPECT_EQ(f.drop(window, {f.tree.GetNode(f.a), f.tree.GetNode(f.c)}), 2);
    // Sorted by key code (the first click sorts downwards), c comes before a.
    const QModelIndex first = window.VST_Records->model()->index(0, RecordColumn::Object);
    // The list opens with a as its first row.
    ASSERT_EQ(first.data().toString(), QStringLiteral("a"));
    window.VST_Records->ToggleSortColumn(RecordColumn::Object);
    EXPECT_EQ(window.VST_Records->model()->index(0, RecordColumn::Object).data().toString(),
              QStringLiteral("c"));

    // After that, the list keeps following later changes to the tree's columns.
    recordcolumns::expectListFollowsTree(&window, window.VST_Records, tree);
    window.hide();
}
