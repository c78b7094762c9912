#include "base/questions.h"
#include "widgets/filedialogs.h"
#include "widgets/textviewer.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "model/globals.h"
#include "scriptedanswersui.h"
#include "wheelevents.h"

using testsupport::ctrlWheel;

TEST(TextViewer, TabStopsFollowTheTrackBar)
{
    TF_Report viewer;
    viewer.show();
    QList<qreal> stops = viewer.tabStops();
    ASSERT_EQ(stops.size(), 15);
    EXPECT_EQ(stops[0], 80);
    EXPECT_EQ(stops[14], 80 * 15);
    viewer.TB_TabSize->setValue(0);
    EXPECT_EQ(viewer.TabSize, 0);
    for (qreal s : viewer.tabStops())
        EXPECT_EQ(s, 0);
    viewer.TB_TabSize->setValue(120);
    EXPECT_EQ(viewer.tabStops()[2], 360);
}

TEST(TextViewer, CtrlWheelSizeStaysInRange)
{
    TF_Report viewer;
    QFont f = viewer.M_Info->font();
    f.setPointSize(127);
    viewer.M_Info->setFont(f);
    ctrlWheel(viewer.M_Info->viewport(), {120});
    EXPECT_EQ(viewer.M_Info->font().pointSize(), 127);
    ctrlWheel(viewer.M_Info->viewport(), {-120});
    EXPECT_EQ(viewer.M_Info->font().pointSize(), 126);
    f.setPointSize(6);
    viewer.M_Info->setFont(f);
    ctrlWheel(viewer.M_Info->viewport(), {-120});
    EXPECT_EQ(viewer.M_Info->font().pointSize(), 6);
}

// A touchpad's small steps add up to notches: one point for every 120, none before.
TEST(TextViewer, CtrlWheelCountsATouchpadsSmallStepsAsNotches)
{
    TF_Report viewer;
    QWidget *area = viewer.M_Info->viewport();
    QFont f = viewer.M_Info->font();
    f.setPointSize(10);
    viewer.M_Info->setFont(f);
    const struct
    {
        std::initializer_list<int> steps;
        int size; // after the steps, from the size before
    } cases[] = {
        {{120}, 11},
        {{30, 30, 30}, 11},     // three quarters of a notch: nothing yet
        {{30}, 12},             // the fourth quarter makes it whole
        {{40, 40, 40, 40}, 13}, // a notch and a third
        {{-40}, 13},            // turning back starts afresh: a third back
        {{-40, -40}, 12},
        {{-240}, 10},
    };
    for (const auto &c : cases) {
        ctrlWheel(area, c.steps);
        EXPECT_EQ(viewer.M_Info->font().pointSize(), c.size) << *c.steps.begin();
    }
}

// The text is in the record tree's font when it is installed.
TEST(TextViewer, TextInTheRecordTreesFont)
{
    Globals().reset();
    Globals().Settings.RecManFontname = QStringLiteral("DejaVu Serif");
    {
        TF_Report viewer;
        EXPECT_EQ(viewer.M_Info->font().family(), QStringLiteral("DejaVu Serif"));
    }
    Globals().Settings.RecManFontname = QStringLiteral("No Such Typeface");
    {
        TF_Report viewer;
        EXPECT_EQ(viewer.M_Info->font().family(), QStringLiteral("Lucida Console"));
    }
    Globals().reset();
}

TEST(TextViewer, OpenSaveClearAndClose)
{
    testsupport::ScriptedAnswers answers;
    TScriptedQuestions &questions = answers.questions;
    TScriptedFileDialogs &files = answers.files;
    QTemporaryDir tmp;

    const QString in = tmp.path() + QStringLiteral("/in.txt");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\tb\r\nc\td\r\n");
    }
    TF_Report viewer;
    files.answers.push_back(in);
    viewer.OpenFile();
    EXPECT_EQ(viewer.M_Info->toPlainText(), QStringLiteral("a\tb\nc\td\n"));

    viewer.FilePath = in;
    const QString out = tmp.path() + QStringLiteral("/out.txt");
    files.answers.push_back(out);
    viewer.SaveAs();
    EXPECT_EQ(files.asked.back().start, in); // starts at the shown file
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("a\tb\r\nc\td\r\n"));

    // A folder that cannot be written is told, and nothing is written.
    files.answers.push_back(tmp.path() + QStringLiteral("/missing/out.txt"));
    viewer.SaveAs();
    EXPECT_TRUE(questions.asked.last().startsWith(QStringLiteral("An error occured while saving to")));

    questions.push(TModalResult::No);
    viewer.ClearWithQuestion();
    EXPECT_FALSE(viewer.M_Info->toPlainText().isEmpty());
    questions.push(TModalResult::Yes);
    viewer.ClearWithQuestion();
    EXPECT_TRUE(viewer.M_Info->toPlainText().isEmpty());
    EXPECT_EQ(questions.asked.last(), QStringLiteral("Delete text?"));

    viewer.show();
    viewer.AskBeforeClose = true;
    questions.push(TModalResult::No);
    EXPECT_FALSE(viewer.close());
    EXPECT_TRUE(viewer.isVisible());
    questions.push(TModalResult::Yes);
    EXPECT_TRUE(viewer.close());
    EXPECT_EQ(questions.asked.last(), QStringLiteral("Close form?"));
}
