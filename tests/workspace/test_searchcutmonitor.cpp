#include "test_recordmanager_window_fixture.h"

#include "exchange/ui/exportfhwindow.h"
#include "model/dendrodata.h"
#include "stats/ui/indexdialog.h"
#include "stats/ui/monitoringwindow.h"
#include "widgets/busywindow.h"
#include "widgets/recordlistview.h"

#include "../exchange/ui/exchangeuitestutil.h"
#include "../stats/ui/cuttext.h"
#include "workspace/cutrecorddialog.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/searchreplacedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

// The key codes the result list shows, in its order.
QStringList listedKeycodes(const QTreeView *list)
{
    QStringList codes;
    const QAbstractItemModel *rows = list->model();
    for (int i = 0; i < rows->rowCount(); ++i)
        codes << rows->index(i, RecordColumn::Object).data().toString();
    return codes;
}

} // namespace

TEST(SearchRecordsWindow, FindsByKeycodeAndYearsAndForgetsADeletedRecord)
{
    Environment env;
    Window f;
    TF_SearchRecords search;
    env.shared.all.append(&search);
    search.setProjectWindow(&f.w);
    search.show();
    EXPECT_EQ(search.CB_Combine->currentText(), QStringLiteral("AND"));

    // Typing ticks the key-code criterion.
    search.E_Keycode->setText(QStringLiteral("O"));
    emit search.E_Keycode->textEdited(search.E_Keycode->text());
    EXPECT_TRUE(search.CB_Keycode->isChecked());
    // End year at least 1930: o1 ends 1939, o2 1939, o3 1924. The value is editable while
    // "Date" is unticked, and editing it ticks it.
    ASSERT_FALSE(search.CGB_Date->isChecked());
    EXPECT_TRUE(search.FE_Pos->isEnabled());
    search.FE_Pos->setValue(1930);
    EXPECT_TRUE(search.CGB_Date->isChecked());
    EXPECT_EQ(search.Search(), 2);
    EXPECT_EQ(listedKeycodes(search.VST),
              (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));
    EXPECT_EQ(search.P_result->text(), QStringLiteral("2 records found"));

    // o1 is deleted in the record manager: the list drops it.
    f.select({f.node(f.o1)});
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_EQ(listedKeycodes(search.VST), QStringList{QStringLiteral("o2")});
    ASSERT_EQ(search.results().size(), 1);
    EXPECT_EQ(search.results().first()->Keycode, QStringLiteral("o2"));

    // Nothing found: the warning.
    search.ResetCriteria();
    env.questions.asked.clear();
    search.CB_MissingRings->setChecked(true);
    EXPECT_EQ(search.Search(), 0);
    EXPECT_EQ(env.questions.asked,
              QStringList{QStringLiteral("No records found with the given search criteria!")});
    env.shared.all.removeAll(&search);
}

// While it walks the tree the search shows the busy box "Searching..." (not a wait cursor),
// modal so that nothing changes the tree meanwhile; its Cancel asks and, on Yes, stops the
// search with what it found so far listed, on No lets it go on to the end.
TEST(SearchRecordsWindow, ShowsSearchingWithACancelThatStopsAfterAsking)
{
    Environment env;
    Window f;
    for (int i = 0; i < 40; ++i)
        f.add(f.tree.root(), series(QStringLiteral("x%1").arg(i), 1700 + i));
    f.rm->refreshTree();
    TF_Progress2 busy;
    env.shared.progress2 = &busy;
    env.shared.all.append(&busy);
    TF_SearchRecords search;
    search.setProjectWindow(&f.w);
    search.show();

    // What the user sees when the box comes up, and a press on its Cancel at once.
    struct Watch : QObject
    {
        TF_Progress2 *box = nullptr;
        QString text;
        bool modal = false;
        bool waitCursor = false;
        int shown = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == box && event->type() == QEvent::Show) {
                ++shown;
                text = box->L_Info->text();
                modal = box->isModal();
                waitCursor = QApplication::overrideCursor() != nullptr;
                // Pressed once the box is up, as a user does.
                QMetaObject::invokeMethod(box->Button1, &QPushButton::click, Qt::QueuedConnection);
            }
            return false;
        }
    } watch;
    watch.box = &busy;
    busy.installEventFilter(&watch);

    struct Case
    {
        const char *answer;
        TModalResult result;
        bool stopped;
    };
    for (const Case &c :
         {Case{"Yes", TModalResult::Yes, true}, Case{"No", TModalResult::No, false}}) {
        SCOPED_TRACE(c.answer);
        search.ResetCriteria();
        search.E_Keycode->setText(QStringLiteral("x"));
        search.CB_Keycode->setChecked(true);
        env.questions.asked.clear();
        env.questions.push(c.result);
        const int shownBefore = watch.shown;
        const int found = search.Search();
        EXPECT_EQ(watch.shown, shownBefore + 1);
        EXPECT_EQ(watch.text, QStringLiteral("Searching..."));
        EXPECT_TRUE(watch.modal);
        EXPECT_FALSE(watch.waitCursor);
        EXPECT_EQ(env.questions.asked, QStringList{QStringLiteral("Cancel search?")});
        EXPECT_FALSE(busy.isVisible());
        if (c.stopped) {
            EXPECT_GT(found, 0);
            EXPECT_LT(found, 40);
        } else {
            EXPECT_EQ(found, 40);
        }
        EXPECT_EQ(search.results().size(), found);
        EXPECT_EQ(search.P_result->text(), QStringLiteral("%1 records found").arg(found));
    }
    env.shared.all.removeAll(&busy);
    env.shared.progress2 = nullptr;
}

TEST(SearchRecordsWindow, HeaderReplaceOnThreeResultsChangesExactlyThoseLines)
{
    Environment env;
    Window f;
    const QStringList header{QStringLiteral("Site=North slope"), QStringLiteral("Lab=ABC")};
    for (TRecord *r : {f.o1, f.o2, f.o3, f.p1, f.loose})
        r->Header = header;
    TF_SearchRecords search;
    search.setProjectWindow(&f.w);
    search.show();
    search.E_Keycode->setText(QStringLiteral("o"));
    search.CB_Keycode->setChecked(true);
    search.RB_CurrentGroup->setChecked(true);
    f.w.CurrentGroup = f.oak;
    ASSERT_EQ(search.Search(), 3);
    search.SearchReplace(QStringLiteral("Site"), QStringLiteral("north"), QStringLiteral("South"),
                         false, false, false);
    const QStringList changed{QStringLiteral("Site=South slope"), QStringLiteral("Lab=ABC")};
    for (TRecord *r : {f.o1, f.o2, f.o3}) {
        EXPECT_EQ(r->Header, changed) << r->Keycode.toStdString();
    }
    EXPECT_EQ(f.p1->Header, header);
    EXPECT_EQ(f.loose->Header, header);
    EXPECT_TRUE(f.w.Changed);

    // With one of the results open in an editor the replace waits: the editor would write
    // the old values back when it is saved.
    QObject editor;
    f.o2->Editor = &editor;
    env.questions.asked.clear();
    search.A_SearchReplaceExecute(); // no replace dialog: it would wait for an answer here
    EXPECT_EQ(env.questions.asked, QStringList{QStringLiteral(
                                       "One or more of the selected records is currently being "
                                       "edited.\r\nPlease close all editors before proceeding!")});
    f.o2->Editor = nullptr;
}

// "Color =" offers what the records of the project and the settings hold, the default
// colour (-1) among them, so that records in the default or a colour of their own are found.
TEST(SearchRecordsWindow, ColourCriterionFindsDefaultAndCustomColouredRecords)
{
    Environment env;
    Window f;
    const int custom = 0x123456; // in no table of the program
    f.o2->Color = custom;
    f.p1->Color = Globals().ProgramColors[1];
    TF_SearchRecords search;
    search.setProjectWindow(&f.w);
    search.show();
    const struct
    {
        int colour;
        QStringList found;
    } cases[] = {
        {-1, {QStringLiteral("o1"), QStringLiteral("o3"), QStringLiteral("loose")}},
        {custom, {QStringLiteral("o2")}},
        {Globals().ProgramColors[1], {QStringLiteral("p1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        const int at = search.OCB_Color->findData(c.colour);
        ASSERT_GE(at, 0) << "not offered";
        search.ResetCriteria();
        search.OCB_Color->setCurrentIndex(at);
        emit search.OCB_Color->activated(at);
        EXPECT_TRUE(search.CB_Color->isChecked());
        search.Search();
        QStringList codes;
        for (const TRecord *r : search.results())
            codes << r->Keycode;
        EXPECT_EQ(codes, c.found);
    }
    env.questions.asked.clear();
}

// The result list shows the record tree's columns in its font; its rows are dragged into
// the windows that take records from a record tree, as rows of that tree would be.
TEST(SearchRecordsWindow, ResultListLooksLikeTheTreeAndItsRowsDragIntoAnExport)
{
    Environment env;
    Window f;
    QHeaderView *treeHeader = f.rm->VST_Records->header();
    treeHeader->setSectionHidden(RecordColumn::Length, false);
    treeHeader->setSectionHidden(RecordColumn::Species, true);
    treeHeader->resizeSection(RecordColumn::Object, 173);
    TF_SearchRecords search;
    search.setProjectWindow(&f.w);
    search.show();
    EXPECT_EQ(search.VST->font(), f.rm->VST_Records->font());
    EXPECT_EQ(search.VST->model()->columnCount(), RecordColumn::Count);
    for (int c = 0; c < RecordColumn::Count; ++c) {
        EXPECT_EQ(search.VST->isColumnHidden(c), treeHeader->isSectionHidden(c)) << c;
    }
    EXPECT_EQ(search.VST->header()->sectionSize(RecordColumn::Object), 173);

    search.E_Keycode->setText(QStringLiteral("o"));
    search.CB_Keycode->setChecked(true);
    ASSERT_EQ(search.Search(), 4); // o1, o2, o3, loose
    QItemSelection rows;
    for (const int row : {0, 2})
        rows.select(search.VST->model()->index(row, 0), search.VST->model()->index(row, 0));
    search.VST->selectionModel()->select(rows,
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> drag(
        search.VST->model()->mimeData(search.VST->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(drag);
    TF_ExportFH exportWindow;
    ASSERT_TRUE(exchangeui::dropOn(exportWindow.VST_Records, drag.get()));
    QStringList exported;
    for (const TRecord *r : exportWindow.VST_Records->records())
        exported << r->Keycode;
    EXPECT_EQ(exported, (QStringList{QStringLiteral("o1"), QStringLiteral("o3")}));
    EXPECT_EQ(exportWindow.VST_Records->records().first()->CopiedFrom, f.o1);
}

// "Apply Index function" hands every result (a mean value by its members) to the index
// dialog, after the checks the record manager makes.
TEST(SearchRecordsWindow, ApplyIndexFunctionOpensTheIndexDialogOnTheResults)
{
    struct Case
    {
        const char *what;
        bool differentFunctions;
        bool editorOpen;
        TModalResult answer;
        bool dialog;
    };
    const Case cases[] = {
        {"same functions", false, false, TModalResult::None, true},
        {"different functions, reset", true, false, TModalResult::Yes, true},
        {"different functions, stop", true, false, TModalResult::No, false},
        {"an editor is open", false, true, TModalResult::None, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Environment env;
        Window f;
        f.buildMean(f.oak, {f.o1, f.o2});
        if (c.differentFunctions) {
            f.o1->DData()->HasFilter = true;
            f.o1->DData()->Filters.FilterIndex = 2;
        }
        QObject editor;
        if (c.editorOpen)
            f.o2->Editor = &editor;
        TF_SearchRecords search;
        search.setProjectWindow(&f.w);
        search.show();
        search.CB_Records->setChecked(false);
        search.E_Keycode->setText(QStringLiteral("Oak"));
        search.CB_Keycode->setChecked(true);
        ASSERT_EQ(search.Search(), 1);
        QList<TRecord *> handed;
        bool shown = false;
        search.ExecDialog = [&](QDialog *dialog) {
            auto *index = qobject_cast<TF_Index *>(dialog);
            EXPECT_TRUE(index);
            shown = true;
            if (index)
                handed = index->EditList;
            return int(QDialog::Rejected);
        };
        if (c.answer != TModalResult::None)
            env.questions.push(c.answer);
        env.questions.asked.clear();
        search.A_ApplyIndexExecute();
        EXPECT_EQ(shown, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(handed, (QList<TRecord *>{f.o1, f.o2}));
        }
        EXPECT_EQ(env.questions.asked.size(), c.differentFunctions || c.editorOpen ? 1 : 0);
        f.o2->Editor = nullptr;
    }
}

TEST(SearchReplaceDialog, OkNeedsAFieldAndTextAndRemembersItsChoice)
{
    Environment env;
    {
        TF_SearchReplace dialog(nullptr, true);
        EXPECT_TRUE(dialog.GB_ScopeFindRecords->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.GB_ScopeNormal->isVisibleTo(&dialog));
        dialog.CB_FieldName->setCurrentIndex(1);
        dialog.E_Search->clear();
        dialog.CB_SearchDontCare->setChecked(false);
        EXPECT_FALSE(dialog.B_Ok->isEnabled());
        dialog.E_Search->setText(QStringLiteral("Quercus"));
        EXPECT_TRUE(dialog.B_Ok->isEnabled());
        dialog.E_Replace->setText(QStringLiteral("Pinus"));
        dialog.CB_IgnoreCase->setChecked(true);
        dialog.accept();
    }
    TF_SearchReplace again(nullptr, false);
    EXPECT_EQ(again.fieldName(), QStringLiteral("Species"));
    EXPECT_EQ(again.E_Search->text(), QStringLiteral("Quercus"));
    EXPECT_EQ(again.E_Replace->text(), QStringLiteral("Pinus"));
    EXPECT_TRUE(again.caseSensitive());
}

namespace {

struct CutDialogCase
{
    const char *name;
    bool cutLeft;
    int left;
    bool cutRight;
    int right;
    int length, start, end;
    QStringList treeAfter; // the Oak group's children after the cut
};

} // namespace

class CutRecordDialog : public ::testing::TestWithParam<CutDialogCase>
{
};

TEST_P(CutRecordDialog, CutsAtTheMarkersAndAddsTheSectionsAfterTheRecord)
{
    const CutDialogCase &c = GetParam();
    Environment env;
    Window f; // o1: 40 rings, 1900 ... 1939
    TF_CutRecord dialog(&f.w, f.o1);
    EXPECT_TRUE(f.o1->DData()->UseMarker) << "the markers show the cut points";
    EXPECT_FALSE(dialog.B_Cut->isEnabled());
    dialog.SE_Left->setValue(c.left);
    dialog.SE_Right->setValue(c.right);
    dialog.CB_Left->setChecked(c.cutLeft);
    dialog.CB_Right->setChecked(c.cutRight);
    EXPECT_LE(dialog.SE_Left->value(), dialog.SE_Right->value());
    // The labels show the years the cut gives, whatever markers the choosing has set.
    EXPECT_EQ(dialog.L_LYear->text(), QString::number(c.cutLeft ? c.start : 1900));
    EXPECT_EQ(dialog.L_RYear->text(), QString::number(c.end));
    EXPECT_TRUE(dialog.B_Cut->isEnabled());
    dialog.B_CutClick();
    const TDendroData *d = f.o1->DData();
    EXPECT_EQ(f.o1->versionCount(), 2);
    EXPECT_EQ(d->length(), c.length);
    EXPECT_EQ(d->GetStartYear(), c.start);
    EXPECT_EQ(d->Date(), c.end);
    EXPECT_FALSE(d->UseMarker);
    EXPECT_EQ(f.childCodes(f.oak->Node), c.treeAfter);
    EXPECT_TRUE(f.w.Changed);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, CutRecordDialog,
    ::testing::Values(CutDialogCase{"Both",
                                    true,
                                    10,
                                    true,
                                    29,
                                    20,
                                    1910,
                                    1929,
                                    {"o1", "o1_LEFTSECTION", "o1_RIGHTSECTION", "o2", "o3"}},
                      // A right marker back on the last ring unticks "Cut right at".
                      CutDialogCase{"RightOnLastRing",
                                    true,
                                    5,
                                    true,
                                    39,
                                    35,
                                    1905,
                                    1939,
                                    {"o1", "o1_LEFTSECTION", "o2", "o3"}},
                      // Cut right at ring 0: the first ring stays, the right section
                      // holds the whole series.
                      CutDialogCase{"RightAtRingZero",
                                    false,
                                    0,
                                    true,
                                    0,
                                    1,
                                    1900,
                                    1900,
                                    {"o1", "o1_RIGHTSECTION", "o2", "o3"}},
                      CutDialogCase{"EqualMarkers",
                                    true,
                                    12,
                                    true,
                                    12,
                                    1,
                                    1912,
                                    1912,
                                    {"o1", "o1_LEFTSECTION", "o1_RIGHTSECTION", "o2", "o3"}}),
    [](const ::testing::TestParamInfo<CutDialogCase> &info) {
        return std::string(info.param.name);
    });

TEST(CutRecordDialogRules, SpinEditsTickTheBoxesAndCancelRestoresTheMarkers)
{
    Environment env;
    Window f;
    TF_CutRecord dialog(&f.w, f.o2); // 30 rings
    dialog.SE_Left->setValue(3);
    EXPECT_TRUE(dialog.CB_Left->isChecked());
    EXPECT_EQ(f.o2->DData()->FirstValidRing(), 3);
    dialog.SE_Right->setValue(20);
    EXPECT_TRUE(dialog.CB_Right->isChecked());
    dialog.SE_Right->setValue(29);
    EXPECT_FALSE(dialog.CB_Right->isChecked());
    dialog.SE_Right->setValue(2); // below the left marker: the left one follows
    EXPECT_EQ(dialog.SE_Left->value(), 2);
    EXPECT_TRUE(dialog.B_Cut->isEnabled());
    dialog.B_Cancel->click();
    EXPECT_FALSE(f.o2->DData()->UseMarker);
    EXPECT_EQ(f.o2->DData()->FirstValidRing(), 0);
    EXPECT_EQ(f.o2->DData()->length(), 30);
}

TEST(CutRecordDialogRules, OpensOnMarkersAlreadySetWithTheYearsTheCutGives)
{
    Environment env;
    Window f;
    TDendroData *d = f.o1->DData(); // 40 rings, 1900 ... 1939
    d->SetFirstAndLastValidRing(10, 35);
    d->UseMarker = true;
    TF_CutRecord dialog(&f.w, f.o1);
    EXPECT_TRUE(dialog.CB_Left->isChecked());
    EXPECT_TRUE(dialog.CB_Right->isChecked());
    EXPECT_EQ(dialog.L_LYear->text(), QStringLiteral("1910"));
    EXPECT_EQ(dialog.L_RYear->text(), QStringLiteral("1935"));
    dialog.B_CutClick();
    EXPECT_EQ(f.o1->DData()->GetStartYear(), 1910);
    EXPECT_EQ(f.o1->DData()->Date(), 1935);
}

// At its first size the cut dialog is wide enough for the title bar to show its title whole,
// the record's key code with it: the title in a bold title font and the bar's icon and
// three buttons, each about as wide as the bar is high.
TEST(CutRecordDialogRules, TheTitleShowsWholeAtTheFirstSize)
{
    Environment env;
    Window f;
    for (const QString code : {QStringLiteral("GC01E"), QStringLiteral("QUERCUS-ROBUR-0042")}) {
        SCOPED_TRACE(code.toStdString());
        f.o2->Keycode = code;
        TF_CutRecord dialog(&f.w, f.o2);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Cut record ") + code);
        QFont title = QApplication::font();
        title.setBold(true);
        const QFontMetrics metrics(title);
        const int bar = metrics.height() + 8;
        EXPECT_GE(dialog.width(), metrics.horizontalAdvance(dialog.windowTitle()) + 4 * bar);
        EXPECT_LE(dialog.width(), 1366);
        dialog.B_Cancel->click();
    }
}

// At its default size the monitoring window shows every column of its pairs whole: the two
// key codes and all the statistics, those painted bold where they pass the thresholds.
TEST(MonitoringWindow, ColumnsShowWholeAtTheDefaultSize)
{
    Environment env;
    Window f;
    f.o1->Keycode = QStringLiteral("UAKK0560");
    f.o2->Keycode = QStringLiteral("UAKK0571");
    // The same widths as o1: every statistic passes its threshold.
    TRecord *twin = f.add(f.tree.root(), series(QStringLiteral("UAKK0562"), 1900, 40));
    f.rm->refreshTree();
    TF_Monitoring monitor;
    env.shared.all.append(&monitor);
    monitor.show();
    ASSERT_EQ(monitor.size(), QSize(500, 400));
    ASSERT_TRUE(monitor.AddMonitoringPair(&f.w, twin, f.o1));
    ASSERT_TRUE(monitor.AddMonitoringPair(&f.w, f.o2, f.o1));
    QApplication::processEvents();
    QTreeWidget *list = monitor.VST_Monitor;
    const QHeaderView *header = list->header();
    const int last = header->logicalIndex(header->count() - 1);
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
              list->viewport()->width())
        << "the last column ends past the list's " << list->viewport()->width() << " px";
    const auto bold = [](const QModelIndex &index) {
        return index.data(Qt::FontRole).value<QFont>().bold();
    };
    ASSERT_TRUE(bold(list->model()->index(0, 1))) << "the twin's t-value passes";
    EXPECT_EQ(cutCells(list, bold).join(QLatin1Char('\n')).toStdString(), "");
    env.shared.all.removeAll(&monitor);
}

TEST(MonitoringWindow, PairUpdatesAfterAnEditAndGoesInvalidWithItsRecord)
{
    Environment env;
    Window f;
    TF_Monitoring monitor;
    env.shared.all.append(&monitor);
    f.select({f.node(f.o2)});
    ASSERT_TRUE(f.run("A_Sample"));
    f.select({f.node(f.o1)});
    ASSERT_TRUE(f.run("A_Reference"));
    ASSERT_TRUE(f.run("A_Monitor"));
    ASSERT_EQ(monitor.list().count(), 1);
    EXPECT_TRUE(monitor.isVisible());
    EXPECT_EQ(monitor.cellText(0, 0), QStringLiteral("o2\no1"));
    EXPECT_EQ(monitor.cellText(0, 9), QStringLiteral("30"));

    // The same pair again, the other way round: refused with the message.
    EXPECT_FALSE(monitor.AddMonitoringPair(&f.w, f.o1, f.o2));
    EXPECT_TRUE(env.questions.asked.last().contains(QStringLiteral("already exists!")));
    EXPECT_EQ(monitor.list().count(), 1);

    // Moving the sample shortens the overlap; the project window's update recomputes it.
    f.o2->DData()->Offset += 5;
    f.w.UpdateAll();
    EXPECT_EQ(monitor.cellText(0, 9), QStringLiteral("25"));

    // The sample is deleted: the pair shows invalid and stays until removed.
    f.select({f.node(f.o2)});
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_EQ(monitor.cellText(0, 0), QStringLiteral("Invalid"));
    EXPECT_FALSE(monitor.list().pairs().first().valid);
    env.shared.all.removeAll(&monitor);
}
