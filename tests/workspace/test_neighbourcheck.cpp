// The neighbour check window: rows of consecutive records of its list, following the
// list's order, reaching the originals in the record trees while they exist.
#include "test_reportwindows_fixture.h"

#include "../stats/ui/cuttext.h"

#include "storage/extregistry.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistbox.h"
#include "workspace/gridthresholdspanel.h"
#include "workspace/neighbourcheckwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace reports;

namespace {

QStringList rowTexts(const TF_CheckNeighbour &w, int row)
{
    QStringList texts;
    const QAbstractItemModel *m = w.VST->model();
    for (int c = 0; c < m->columnCount(); ++c)
        texts << m->index(row, c).data().toString();
    return texts;
}

struct NeighbourFixture
{
    NeighbourFixture() { QLocale::setDefault(QLocale::c()); }
    Environment env;
    Project p;
    TF_CheckNeighbour w;
};

} // namespace

TEST(NeighbourCheckWindow, RowsFollowTheOrderOfTheList)
{
    NeighbourFixture f;
    const QAbstractItemModel *rows = f.w.VST->model();
    EXPECT_EQ(rows->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Record B"));
    EXPECT_EQ(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Record A"));
    ASSERT_TRUE(dropRecords(f.p, f.w.VST_Records, {f.p.records[0]}));
    EXPECT_EQ(rows->rowCount(), 0) << "one record has no neighbour";

    // Dropped as A, C, B: A and C are neighbours, five years too few for the t-test.
    ASSERT_TRUE(dropRecords(f.p, f.w.VST_Records, {f.p.records[2]}));
    ASSERT_TRUE(dropRecords(f.p, f.w.VST_Records, {f.p.records[1]}));
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rowTexts(f.w, 0), (QStringList{"A", "C", "5", "0.00", "0.00", "90.00"}));
    EXPECT_EQ(rowTexts(f.w, 1).mid(0, 3), (QStringList{"C", "B", "8"}));

    // Sorted by key code (descending, then ascending), other records are neighbours.
    f.w.VST_Records->ToggleSortColumn(RecordColumn::Object);
    f.w.VST_Records->ToggleSortColumn(RecordColumn::Object);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rowTexts(f.w, 0), (QStringList{"A", "B", "7", "18.99", "7.92", "92.86"}));
    EXPECT_EQ(rowTexts(f.w, 1), (QStringList{"B", "C", "8", "6.11", "2.49", "93.75"}));

    // A statistic switched on or off computes the rows again, to the same values.
    f.w.P_Thresholds->CB_CC->click();
    EXPECT_EQ(rowTexts(f.w, 1), (QStringList{"B", "C", "8", "6.11", "2.49", "93.75"}));

    // Emptied after the question: no row.
    f.w.VST_Records->selectAll();
    f.env.answers.questions.push(TModalResult::Yes);
    f.w.listActions->A_Delete->trigger();
    EXPECT_EQ(rows->rowCount(), 0);
}

TEST(NeighbourCheckWindow, RowsReachTheOriginalsWhileTheyExist)
{
    NeighbourFixture f;
    ASSERT_TRUE(dropRecords(f.p, f.w.VST_Records, f.p.records));
    TProject *project = f.p.w.Project();

    // Selecting the first row selects A and B in the record tree.
    f.w.VST->setCurrentIndex(f.w.VST->model()->index(0, 0));
    EXPECT_EQ(f.p.selectedCodes(), (QStringList{"A", "B"}));
    // A double-click makes them reference and sample.
    f.w.activateRow(0);
    EXPECT_EQ(project->Reference, f.p.records[0]);
    EXPECT_EQ(project->Sample, f.p.records[1]);

    // B is deleted from the project: the rows keep their values, but B is not reached.
    f.p.w.RecMan->selectNodes({f.p.node(f.p.records[1])}, false);
    f.env.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.p.w.RecMan->trigger(QStringLiteral("A_Delete")));
    f.w.selectRow(1);
    EXPECT_EQ(f.p.selectedCodes(), QStringList{"C"});
    f.w.activateRow(1);
    EXPECT_EQ(project->Sample, f.p.records[2]);
    EXPECT_EQ(project->Reference, f.p.records[0]) << "B is gone: the reference stays";
    EXPECT_EQ(f.w.VST->model()->rowCount(), 2);
}

TEST(NeighbourCheckWindow, SharesItsSettingsWithTheGridReport)
{
    Environment env;
    {
        TF_CheckNeighbour w;
        w.show();
        EXPECT_EQ(w.P_Thresholds->FE_TBP->value(), Globals().SyncThresholdSet.Thres_TTestBP);
        w.P_Thresholds->FE_TBP->setValue(5.25);
        w.move(150, 160);
        env.answers.questions.push(TModalResult::No);
        EXPECT_FALSE(w.close());
        EXPECT_EQ(env.answers.questions.asked.last(), QStringLiteral("Close report?"));
        env.answers.questions.push(TModalResult::Yes);
        EXPECT_TRUE(w.close());
    }
    TExtRegistry store;
    store.OpenKey(QString(), false);
    EXPECT_EQ(store.ReadFloat(QStringLiteral("GridReport_TBP"), 0), 5.25);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Print_Y1"), 0), 160);
}

// The AND/OR box of the thresholds says what it does: "Combine thresholds", whose Alt letter
// gives it the keyboard.
TEST(NeighbourCheckWindow, TheAndOrBoxIsCaptionedCombineThresholds)
{
    Environment env;
    TF_CheckNeighbour w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QComboBox *combine = w.P_Thresholds->CB_Combine;
    const QLabel *caption = nullptr;
    for (const QLabel *label : w.findChildren<QLabel *>())
        if (label->buddy() == combine)
            caption = label;
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text().remove(QLatin1Char('&')), QStringLiteral("Combine thresholds"));
    const QKeySequence letter = QKeySequence::mnemonic(caption->text());
    ASSERT_FALSE(letter.isEmpty());
    w.P_Thresholds->FE_TBP->setFocus();
    QTest::keySequence(&w, letter);
    EXPECT_TRUE(combine->hasFocus());
    env.answers.questions.push(TModalResult::Yes);
    w.close();
}

// The list has the record tree's columns, laid out as the active project's tree shows them,
// and a click on one of them orders the neighbours by it.
TEST(NeighbourCheckWindow, ListShowsTheRecordTreeColumnsAndSortsByThem)
{
    NeighbourFixture f;
    arrangeTreeColumns(f.p);
    f.w.setActiveProjectSource([&f] { return &f.p.w; });
    f.w.show();
    expectTreeColumns(f.w.VST_Records, f.p.w.RecMan->VST_Records);

    ASSERT_TRUE(dropRecords(f.p, f.w.VST_Records, f.p.records));
    // Mean ring widths: A 107, B 55.7, C 252.5; the first click sorts downwards.
    clickHeader(f.w.VST_Records, RecordColumn::Mean);
    ASSERT_EQ(f.w.VST->model()->rowCount(), 2);
    EXPECT_EQ(rowTexts(f.w, 0).mid(0, 2), (QStringList{"C", "A"}));
    EXPECT_EQ(rowTexts(f.w, 1).mid(0, 2), (QStringList{"A", "B"}));

    expectListFollowsTree(&f.w, f.w.VST_Records, f.p.w.RecMan->VST_Records);
    f.w.hide();
}

// At its default size, and at its smallest (to which it is narrowed beside the record tree
// on a small screen), the result list shows every column whole: the key codes, the overlap,
// the t-values and the Gleichläufigkeit.
TEST(NeighbourCheckWindow, ResultColumnsShowWholeAtTheDefaultAndTheSmallestSize)
{
    for (const bool smallest : {false, true}) {
        SCOPED_TRACE(smallest ? "smallest" : "default");
        NeighbourFixture f;
        const QStringList codes{QStringLiteral("UAKK0560"), QStringLiteral("UAKK0561"),
                                QStringLiteral("UAKK0562")};
        for (int i = 0; i < 3; ++i)
            f.p.records[i]->Keycode = codes[i];
        f.w.show();
        if (smallest)
            f.w.resize(f.w.minimumSize());
        ASSERT_TRUE(dropRecords(f.p, f.w.VST_Records, f.p.records));
        ASSERT_EQ(f.w.VST->model()->rowCount(), 2);
        QApplication::processEvents();
        const QHeaderView *header = f.w.VST->header();
        const int last = header->logicalIndex(header->count() - 1);
        EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
                  f.w.VST->viewport()->width())
            << "the last column ends past the list's " << f.w.VST->viewport()->width() << " px";
        EXPECT_EQ(cutCells(f.w.VST).join(QLatin1Char('\n')).toStdString(), "");
        f.env.answers.questions.push(TModalResult::Yes);
        f.w.close();
    }
}
