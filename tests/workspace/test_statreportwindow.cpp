// The descriptive statistics report window: its text follows the list and the ticked
// columns, is saved as a text file, and the columns and folder are kept.
#include "test_reportwindows_fixture.h"

#include "stats/statreport.h"
#include "storage/extregistry.h"
#include "workspace/statreportwindow.h"

#include "textcolumns.h"
#include "wheelevents.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace reports;

TEST(StatReportWindow, TextFollowsTheListAndTheColumns)
{
    QLocale::setDefault(QLocale::c());
    Environment env;
    Project p;
    TF_StatReport w;
    w.show();
    const TStatReportColumns all = w.checkedColumns();
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](bool on) { return on; }));
    EXPECT_EQ(w.M_StatReport->toPlainText(), CreateStatLine(nullptr, all, true));
    EXPECT_TRUE(w.B_Save->isEnabled());

    ASSERT_TRUE(dropRecords(p, w.VST_Records, {p.records[1]}));
    ASSERT_TRUE(dropRecords(p, w.VST_Records, {p.records[0]}));
    const QStringList lines = w.M_StatReport->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("B\t10\t1903\t1912\t41.00\t72.00\t")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("A\t10\t1900\t1909\t")));

    // Without the key code every line begins with a tab.
    w.CLB_Cols->item(0)->setCheckState(Qt::Unchecked);
    for (const QString &line : w.M_StatReport->toPlainText().split(QLatin1Char('\n')))
        EXPECT_TRUE(line.startsWith(QLatin1Char('\t'))) << line.toStdString();

    // Sorting the list reorders the lines; no column at all leaves empty lines.
    w.CLB_Cols->item(0)->setCheckState(Qt::Checked);
    w.VST_Records->ToggleSortColumn(RecordColumn::Object);
    w.VST_Records->ToggleSortColumn(RecordColumn::Object);
    EXPECT_TRUE(w.M_StatReport->toPlainText().split('\n')[1].startsWith(QStringLiteral("A\t")));
    for (int i = 0; i < w.CLB_Cols->count(); ++i)
        w.CLB_Cols->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w.M_StatReport->toPlainText(), QStringLiteral("\n\n"));
}

// The list has the active project's record-tree columns; sorting by one orders the lines.
TEST(StatReportWindow, ListShowsTheRecordTreeColumnsAndItsOrderOrdersTheLines)
{
    QLocale::setDefault(QLocale::c());
    Environment env;
    Project p;
    arrangeTreeColumns(p);
    TF_StatReport w;
    w.setActiveProjectSource([&p] { return &p.w; });
    w.show();
    expectTreeColumns(w.VST_Records, p.w.RecMan->VST_Records);
    ASSERT_TRUE(dropRecords(p, w.VST_Records, p.records));
    const auto firstFields = [&w] {
        QStringList codes;
        for (const QString &line : w.M_StatReport->toPlainText().split('\n').mid(1))
            codes << line.section(QLatin1Char('\t'), 0, 0);
        return codes;
    };
    EXPECT_EQ(firstFields(), (QStringList{"A", "B", "C"}));
    // Mean ring widths: A 107, B 55.7, C 252.5; the first click sorts downwards.
    clickHeader(w.VST_Records, RecordColumn::Mean);
    EXPECT_EQ(firstFields(), (QStringList{"C", "A", "B"}));
    clickHeader(w.VST_Records, RecordColumn::Mean);
    EXPECT_EQ(firstFields(), (QStringList{"B", "A", "C"}));
}

TEST(StatReportWindow, SavesTheTextAndKeepsColumnsAndFolder)
{
    QLocale::setDefault(QLocale::c());
    Environment env;
    Project p;
    QTemporaryDir dir;
    {
        TF_StatReport w;
        w.show();
        ASSERT_TRUE(dropRecords(p, w.VST_Records, {p.records[0]}));
        w.CLB_Cols->item(3)->setCheckState(Qt::Unchecked);
        // Hand edits are saved as they stand, lines ending in CR LF, UTF-8.
        w.M_StatReport->setPlainText(w.M_StatReport->toPlainText() +
                                     QStringLiteral("\nEiche \u00e4"));
        const QString path = dir.filePath(QStringLiteral("report.txt"));
        // A file that cannot be written is told about and nothing is saved.
        env.answers.files.answers.push_back(dir.filePath(QStringLiteral("no/such/folder.txt")));
        EXPECT_FALSE(w.Save());
        EXPECT_FALSE(env.answers.questions.asked.isEmpty());
        env.answers.files.answers.push_back(path);
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(env.answers.files.asked.back().defaultSuffix, QStringLiteral("txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("Keycode\tLength\tStart\tMinVal\t"));
        EXPECT_TRUE(bytes.endsWith(QStringLiteral("\r\nEiche \u00e4\r\n").toUtf8()));
        EXPECT_EQ(w.lastDirectory(), QDir(dir.path()).absolutePath());
        w.close();
    }
    TF_StatReport again;
    again.show();
    EXPECT_EQ(again.lastDirectory(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(again.CLB_Cols->item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(again.CLB_Cols->item(2)->checkState(), Qt::Checked);
}

// The table's columns stand at fixed stops in dialog units: 500 divided by the horizontal
// dialog base unit for the key code, then 800, 1200 ... 3600 so divided; four dialog units
// make an average character of the memo's font, so the stops grow with it.
TEST(StatReportWindow, ColumnsStandAtTabStopsInDialogUnits)
{
    QLocale::setDefault(QLocale::c());
    Environment env;
    Project p;
    TF_StatReport w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(dropRecords(p, w.VST_Records, p.records));
    w.M_StatReport->setFocus();
    const int base = QFontMetrics(QApplication::font()).averageCharWidth();
    ASSERT_GT(base, 0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) { // six notches back: a larger font
            testsupport::ctrlWheel(w.M_StatReport->viewport(), {-720});
            ASSERT_EQ(w.M_StatReport->font().pointSize(), 16);
        }
        QApplication::processEvents();
        const qreal unit = QFontMetricsF(w.M_StatReport->font()).averageCharWidth() / 4;
        QList<qreal> expected;
        for (int units = 500; units <= 3600; units = units == 500 ? 800 : units + 400)
            expected << qreal(units / base) * unit;
        const qreal spacing = qreal(400 / base) * unit;
        const QList<QList<qreal>> lines = testsupport::fieldStarts(w.M_StatReport);
        ASSERT_EQ(lines.size(), 4);
        for (const QList<qreal> &starts : lines) {
            ASSERT_EQ(starts.size(), 10);
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(starts[i], expected[i], unit + 0.5) << "column " << i + 1;
            // The last column, past the last stop, keeps to the spacing.
            EXPECT_GT(starts[9], starts[8] + spacing / 2);
            EXPECT_LE(starts[9], starts[8] + spacing + unit);
        }
    }
}

// Ctrl with the wheel over the focused memo: one point a notch, smaller forward, within 6 to
// 24; a touchpad's small steps add up to notches.
TEST(StatReportWindow, CtrlWheelChangesTheFontANotchAtATime)
{
    Environment env;
    TF_StatReport w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.M_StatReport->setFocus();
    ASSERT_TRUE(w.M_StatReport->hasFocus());
    QFont font = w.M_StatReport->font();
    font.setPointSize(12);
    w.M_StatReport->setFont(font);
    const struct
    {
        std::initializer_list<int> steps;
        int size;
    } cases[] = {
        {{120}, 11},
        {{-120, -120}, 13},
        {{30, 30, 30}, 13}, // three quarters of a notch: nothing yet
        {{30}, 12},
        {{-50, -50}, 12},   // turning back drops the forward rest
        {{-20}, 13},
        {{-1200}, 23},
        {{-240}, 24},       // no larger than 24
        {{120 * 20}, 6},    // no smaller than 6
    };
    QWidget *area = w.M_StatReport->viewport();
    for (const auto &c : cases) {
        testsupport::ctrlWheel(area, c.steps);
        EXPECT_EQ(w.M_StatReport->font().pointSize(), c.size) << *c.steps.begin();
    }
}
