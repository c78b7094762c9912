#include "groupwindows_fixture.h"
#include "stats/meanrefresh.h"

#include "base/questions.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/segmentedtablemodel.h"
#include "widgets/filedialogs.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using groupwin::Fixture;

namespace {

// Opens the window as the record manager does, for the group's mean value.
TF_QualAss *openFor(Fixture &f)
{
    f.w->RecMan->selectNodes({f.tree().GetNode(f.group->MeanValue.get())}, false);
    if (!f.w->RecMan->trigger(QStringLiteral("A_QualAss")))
        return nullptr;
    TF_QualAss *w = f.w->SegCor;
    if (w)
        w->setProgress(&f.progress);
    return w;
}

} // namespace

// The members' table: a row per member and "Mean", a column per segment; the member with
// a stretch a year late shows the better shift in that segment, in blue with its hint.
TEST(SegmentedCorrelationWindow, ShowsEachMemberBySegment)
{
    Fixture f(6, 200);
    // Member 2: the rings of 1560-1609 are those of the years before.
    std::vector<double> &v = f.members[2]->DData()->Data.values();
    const int offset = f.members[2]->DData()->Offset;
    for (int y = 1609; y >= 1560; --y)
        v[size_t(y - offset)] = v[size_t(y - offset - 1)];
    RecalcStatistics(f.members[2]);
    RefreshMeanvalue(f.w->Project()->Tree(), f.group);
    f.w->RecMan->refreshTree();

    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(f.w->RecMan->action(QStringLiteral("A_QualAss"))->isEnabled());
    w->waitForRun();
    TSegmentedTableModel *t = w->table();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Segmented correlation [%1]")
                                    .arg(f.group->MeanValue->Keycode));
    ASSERT_EQ(t->rowCount(), 7);
    EXPECT_EQ(t->cellText(6, TSegmentedTableModel::Series), QStringLiteral("Mean"));
    EXPECT_EQ(t->cellText(0, TSegmentedTableModel::Seq), QStringLiteral("1"));
    EXPECT_EQ(t->cellText(6, TSegmentedTableModel::Seq), QString());
    // 1500 .. 1724: columns from 1500 every 25 years.
    EXPECT_EQ(t->segmentCount(), 9);
    EXPECT_EQ(t->headerData(TSegmentedTableModel::FixedColumns + 2, Qt::Horizontal).toString(),
              QStringLiteral("1550\n1599"));
    const int column = TSegmentedTableModel::FixedColumns + 2;
    const TSegment s = t->rowAt(2)->result.segment(2);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.OtherPosPearson, 1);
    EXPECT_EQ(t->data(t->index(2, column), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(t->data(t->index(2, column), Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("Possible better correlation at position +1\n")));
    EXPECT_EQ(t->data(t->index(0, column), Qt::ToolTipRole), QVariant());

    // A click on a segment column marks its years in the panes; the fixed columns clear.
    w->markColumn(column);
    EXPECT_EQ(f.w->CatrasMinimum, 1550);
    EXPECT_EQ(f.w->CatrasMaximum, 1599);
    w->markColumn(TSegmentedTableModel::Series);
    EXPECT_EQ(f.w->CatrasMinimum, -100000);

    // Sorting by MV CC keeps "Mean" last; a new segment length refills the table.
    t->sortByColumn(TSegmentedTableModel::MVCC);
    EXPECT_EQ(t->cellText(6, TSegmentedTableModel::Series), QStringLiteral("Mean"));
    w->SE_SegmentLength->setValue(40);
    w->waitForRun();
    EXPECT_EQ(w->SegmentLag(), 20);
    EXPECT_EQ(w->table()->headerData(TSegmentedTableModel::FixedColumns, Qt::Horizontal),
              QStringLiteral("1500\n1539"));
}

// "Segment size" moves by its arrows in steps of 2, from 10 to 100; what is typed into it
// changes nothing, so the size stays even and the lag its half.
TEST(SegmentedCorrelationWindow, TheSegmentSizeMovesOnlyByItsArrows)
{
    Fixture f(4, 120);
    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    w->waitForRun();
    QSpinBox *size = w->SE_SegmentLength;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    size->setFocus();
    const auto typed = [&](const QString &text) {
        QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(size, Qt::Key_Backspace);
        QTest::keyClicks(size, text);
        QTest::keyClick(size, Qt::Key_Return);
        w->waitForRun();
    };
    typed(QStringLiteral("25"));
    EXPECT_EQ(size->value(), 50);
    EXPECT_EQ(size->text(), QStringLiteral("50"));
    EXPECT_EQ(w->SegmentLag(), 25);
    QTest::keyClick(size, Qt::Key_Up);
    w->waitForRun();
    EXPECT_EQ(size->value(), 52);
    EXPECT_EQ(w->SegmentLag(), 26);
    QTest::keyClick(size, Qt::Key_Down);
    QTest::keyClick(size, Qt::Key_Down);
    w->waitForRun();
    EXPECT_EQ(size->value(), 48);
    EXPECT_EQ(w->SegmentLag(), 24);
    // At the ends the arrows stop.
    size->setValue(10);
    QTest::keyClick(size, Qt::Key_Down);
    EXPECT_EQ(size->value(), 10);
    size->setValue(100);
    QTest::keyClick(size, Qt::Key_Up);
    EXPECT_EQ(size->value(), 100);
    w->waitForRun();
}

// Saved under a name without extension, the table is written as the type picked.
TEST(SegmentedCorrelationWindow, SaveWritesTheTypeThePickedFilterGives)
{
    Fixture f(4, 120);
    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    w->waitForRun();
    TScriptedFileDialogs files;
    SetFileDialogs(&files);
    QTemporaryDir dir;
    struct Case
    {
        const char *filter;
        const char *written;
        const char *start;
    };
    const Case cases[] = {{"Rich Text Format (*.rtf)", "seg.rtf", "{\\rtf"},
                          {"HTML format (*.html)", "seg.html", "<"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        files.answers.push_back(dir.filePath(QStringLiteral("seg")));
        files.chosenFilters.push_back(QLatin1String(c.filter));
        w->findChild<QAction *>(QStringLiteral("A_SaveAs"))->trigger();
        QFile file(dir.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().trimmed().startsWith(c.start));
    }
    SetFileDialogs(nullptr);
}

// Closing while the workers run stops and waits for them; the project forgets the window
// and the marked years.
TEST(SegmentedCorrelationWindow, ClosingWhileTheWorkersRunWaitsForThem)
{
    Fixture f(80, 800, -1, 3);
    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(w->Calculating());
    f.w->CatrasMinimum = 1600;
    w->close();
    EXPECT_FALSE(w->Calculating());
    EXPECT_EQ(f.w->CatrasMinimum, -100000);
    // The window frees itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.w->SegCor.isNull(); }, 5000));
    f.w->RecMan->AM_RecManUpdate();
    EXPECT_TRUE(f.w->RecMan->action(QStringLiteral("A_QualAss"))->isEnabled());
}

// The progress window's cancel stops the run; the rows computed so far stay.
TEST(SegmentedCorrelationWindow, CancelStopsTheRun)
{
    Fixture f(40, 600, -1, 0);
    f.answers.questions.push(TModalResult::Yes);
    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    w->show();
    f.progress.cancel();
    w->waitForRun();
    EXPECT_TRUE(f.answers.questions.asked.contains(QStringLiteral("Cancel segmented correlation?")));
    EXPECT_EQ(w->table()->rowCount(), 41);
    w->close();
}

// A project window that closes takes its window along.
TEST(SegmentedCorrelationWindow, ClosesWithItsProject)
{
    Fixture f(5, 100);
    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    w->show();
    w->waitForRun();
    QPointer<TF_QualAss> watched(w);
    f.w->Changed = false;
    f.w->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
}

TEST(SegmentedCorrelationWindow, CopiesAndSavesTheTable)
{
    Fixture f(4, 100);
    TF_QualAss *w = openFor(f);
    ASSERT_NE(w, nullptr);
    w->show();
    w->waitForRun();
    const QStringList lines = w->table()->tableText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Seq\tSeries\tStart\tEnd\tMV CC\t1500-1549")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("\tMean\t")));

    QTemporaryDir dir;
    TScriptedFileDialogs dialogs;
    SetFileDialogs(&dialogs);
    dialogs.answers.push_back(dir.filePath(QStringLiteral("table.html")));
    w->A_SaveAs->trigger();
    SetFileDialogs(nullptr);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked.front().caption, QStringLiteral("Save segmented correlation results"));
    QFile html(dir.filePath(QStringLiteral("table.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<td>Mean</td>")));
    ASSERT_TRUE(w->saveTable(dir.filePath(QStringLiteral("t.rtf")), 1));
    QFile rtf(dir.filePath(QStringLiteral("t.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf1"));
}
