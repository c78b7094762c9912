/*
 * Exercises how a project's sample record is shifted along the years. The tests use the record
 * manager's left and right buttons (clicked or held), its date field, MoveRecord and moveRecordTo,
 * the main window's ProjectShortcut keys, and clearing the sample after the date question. Each
 * test builds a graphmouse::Window fixture or a TF_DORVAMain and sets Project()->Sample. It then
 * acts, and reads the sample's date through DData() together with the state of the buttons, field
 * and timer. Settings go into Globals() before the action that reads them, for example the repeat
 * interval before the press.
 */
#include "test_graphmouse_fixture.h"

#include "model/group.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "stats/referencesample.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

using graphmouse::Window;

TEST(SampleButtons, HoldingAButtonRepeatsUntilItIsReleased)
{
    Window f;
    // The interval is set before the press, so the timer that the press starts runs at 20 ms, as
    // the check on interval() confirms.
    Globals().Settings.RepeatSampleScrollInterval = 20;
    TRecord *sample = f.add(QStringLiteral("s"), 1900);
    f.w.Project()->Sample = sample;
    TF_RecordManager *rm = f.w.RecMan;
    // The manager's widgets are refreshed for the sample that was just set, as the enabled()
    // helper further down does too.
    rm->AM_RecManUpdate();
    const int date = sample->DData()->Date();

    // A press on its own steps once straight away, sets AutoShiftRight and starts T_AutoShift.
    // Only the release stops them.
    QTest::mousePress(rm->BB_Right, Qt::LeftButton);
    EXPECT_EQ(sample->DData()->Date(), date + 1) << "one step at once";
    EXPECT_TRUE(rm->AutoShiftRight);
    EXPECT_TRUE(rm->T_AutoShift->isActive());
    EXPECT_EQ(rm->T_AutoShift->interval(), 20);
    // However slow the machine, the held button steps on until it is released.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sample->DData()->Date() > date + 2; }, 10000));
    QTest::mouseRelease(rm->BB_Right, Qt::LeftButton);
    // The date after the release is the reference for the next checks. The field must show it and
    // nothing may move it afterwards.
    const int after = sample->DData()->Date();
    EXPECT_GT(after, date + 2) << "the timer repeated the step";
    EXPECT_FALSE(rm->T_AutoShift->isActive());
    EXPECT_FALSE(rm->AutoShiftRight);
    EXPECT_EQ(rm->FE_Sample->text(), QString::number(after));
    // 60 ms is three intervals of 20 ms, so a timer still running after the release would have
    // moved the date.
    QTest::qWait(60);
    EXPECT_EQ(sample->DData()->Date(), after) << "nothing moves after the release";

    // A click is a press followed by a release, so it steps exactly once and the date goes back by
    // one.
    QTest::mouseClick(rm->BB_Left, Qt::LeftButton);
    EXPECT_EQ(sample->DData()->Date(), after - 1);
}

TEST(SampleButtons, DatedOrCheckedSamplesRefuseEveryWayOfMoving)
{
    Window f;
    auto group = std::make_unique<TGroup>();
    TTreeNode *gn = f.w.AddItem(nullptr, std::move(group));
    TRecord *sample = GetNodeObjectAs<TRecord>(f.w.AddItem(gn, graphmouse::series("s", 1900)));
    f.w.Project()->Sample = sample;
    TF_RecordManager *rm = f.w.RecMan;
    const int date = sample->DData()->Date();
    // tryAll tries every route: both buttons, the date field with Return, MoveRecord and
    // moveRecordTo. Afterwards the date, the field and the stopped timer must show that none of
    // them moved the sample.
    const auto tryAll = [&] {
        QTest::mouseClick(rm->BB_Left, Qt::LeftButton);
        QTest::mouseClick(rm->BB_Right, Qt::LeftButton);
        EXPECT_FALSE(rm->T_AutoShift->isActive());
        // 1700 is two hundred years from 1900, so an accepted entry could not go unnoticed.
        rm->FE_Sample->setText(QStringLiteral("1700"));
        QTest::keyClick(rm->FE_Sample, Qt::Key_Return);
        EXPECT_EQ(rm->FE_Sample->text(), QString::number(date)) << "the field shows the date";
        rm->MoveRecord(sample, 3, 0);
        f.w.moveRecordTo(sample, 1750); // the Sync window's way
        EXPECT_EQ(sample->DData()->Date(), date);
    };
    // The sample is refused first for its Dated flag, then with Dated cleared for its checked node
    // alone.
    sample->DData()->Dated = true;
    tryAll();
    sample->DData()->Dated = false;
    sample->Node->checked = true;
    tryAll();

    // Free again: the date field moves it, also to a year before 0 without year zero.
    sample->Node->checked = false;
    // A year before 0 is taken as typed: the date becomes -5 and the field keeps "-5".
    rm->FE_Sample->setText(QStringLiteral("-5"));
    QTest::keyClick(rm->FE_Sample, Qt::Key_Return);
    EXPECT_EQ(sample->DData()->Date(), -5);
    EXPECT_EQ(rm->FE_Sample->text(), QStringLiteral("-5"));
    // Text that is not a number leaves both the date and the field at -5.
    rm->FE_Sample->setText(QStringLiteral("no year"));
    QTest::keyClick(rm->FE_Sample, Qt::Key_Return);
    EXPECT_EQ(sample->DData()->Date(), -5);
    EXPECT_EQ(rm->FE_Sample->text(), QStringLiteral("-5"));
}

// The step buttons are there for a sample that can move: a member of a dynamic mean value
// never can. A dated sample keeps them and is refused when they are pressed.
TEST(SampleButtons, EnabledWithASampleThatIsNoMeanMember)
{
    Window f;
    auto group = std::make_unique<TGroup>();
    TTreeNode *gn = f.w.AddItem(nullptr, std::move(group));
    TRecord *sample = GetNodeObjectAs<TRecord>(f.w.AddItem(gn, graphmouse::series("s", 1900)));
    TF_RecordManager *rm = f.w.RecMan;
    // enabled() refreshes the manager, requires both buttons to agree and returns their shared
    // state.
    const auto enabled = [&] {
        rm->AM_RecManUpdate();
        EXPECT_EQ(rm->BB_Left->isEnabled(), rm->BB_Right->isEnabled());
        return rm->BB_Left->isEnabled();
    };
    EXPECT_FALSE(enabled()) << "no sample";
    f.w.Project()->Sample = sample;
    EXPECT_TRUE(enabled());
    sample->DData()->Dated = true;
    EXPECT_TRUE(enabled());
    sample->DData()->Dated = false;
    // The node gets a checkbox and a check. The buttons treat that as membership of the mean
    // value, and clearing the check enables them again.
    sample->Node->hasCheckBox = true;
    sample->Node->checked = true;
    EXPECT_FALSE(enabled()) << "a member of the mean value";
    sample->Node->checked = false;
    EXPECT_TRUE(enabled());
}

TEST(SampleButtons, CtrlShiftKeysOfTheMainWindow)
{
    // The fresh globals and the scripted answers are made outside the inner block, so they are
    // still in place when the main window is destroyed at its end.
    graphmouse::FreshGlobals fresh;
    testsupport::ScriptedQuestions answers;
    {
        TF_DORVAMain main;
        main.LoadSettingsOnShow = false;
        TF_Project *w = main.NewProjectWindow();
        TRecord *s = GetNodeObjectAs<TRecord>(w->AddItem(nullptr, graphmouse::series("s", 1900)));
        const int date = s->DData()->Date();

        // With no sample, ProjectShortcut returns false and the date stays.
        EXPECT_FALSE(main.ProjectShortcut(Qt::Key_Right)) << "no sample: nothing moves";
        EXPECT_EQ(s->DData()->Date(), date);
        w->Project()->Sample = s;
        main.ProjectShortcut(Qt::Key_Right);
        EXPECT_EQ(s->DData()->Date(), date + 1);
        EXPECT_EQ(w->RecMan->FE_Sample->text(), QString::number(date + 1));
        main.ProjectShortcut(Qt::Key_Left);
        EXPECT_EQ(s->DData()->Date(), date);
        // With ExtendedRecordScrolling off, Key_Left no longer moves the sample, so the date stays
        // where the previous Left left it.
        Globals().Settings.ExtendedRecordScrolling = false;
        main.ProjectShortcut(Qt::Key_Left);
        EXPECT_EQ(s->DData()->Date(), date);

        // Up and Down shift the selected records by 5 pixels; Home resets every record and
        // offers the reset button.
        s->Node->selected = true;
        // Each Down adds 5, so two give 10, and one Up brings the shift back to 5.
        EXPECT_TRUE(main.ProjectShortcut(Qt::Key_Down));
        EXPECT_TRUE(main.ProjectShortcut(Qt::Key_Down));
        EXPECT_EQ(s->DData()->VerticalShift, 10);
        main.ProjectShortcut(Qt::Key_Up);
        EXPECT_EQ(s->DData()->VerticalShift, 5);
        EXPECT_TRUE(main.ProjectShortcut(Qt::Key_Home));
        EXPECT_EQ(s->DData()->VerticalShift, 0);
        EXPECT_TRUE(w->FW_GraphControls->SB_ResetVerticalShift->isEnabled());
        s->Node->selected = true;
        main.ProjectShortcut(Qt::Key_Down);
        // The reset button zeroes the shift again after one more Down, and then disables itself.
        w->FW_GraphControls->SB_ResetVerticalShift->click();
        EXPECT_EQ(s->DData()->VerticalShift, 0);
        EXPECT_FALSE(w->FW_GraphControls->SB_ResetVerticalShift->isEnabled());
        w->Changed = false;
    }
}

TEST(SampleButtons, ADatedSampleStillGoesBackToItsOriginalDateOnNo)
{
    // Moving refuses dated samples; the answer No to "Keep new date?" must still restore.
    Window f;
    Globals().Settings.AskForSampleDate = true;
    TRecord *sample = f.add(QStringLiteral("s"), 1900);
    // SetProjectSample is used rather than a plain assignment, so the date read on the next line
    // is the one that clearing goes back to.
    SetProjectSample(*f.w.Project(), f.w, sample);
    const int original = sample->DData()->Date();
    sample->DData()->Dated = true;
    // The date is moved 12 years while Dated is set, so a restore is visible even though moving
    // refuses dated samples.
    sample->DData()->SetDate(original + 12); // changed by an editor, say
    f.questions.push(TModalResult::No);
    // The scripted No answers the question asked while clearing. The date returns to the original
    // and the project's sample becomes null.
    ClearProjectSample(*f.w.Project(), f.w, true);
    EXPECT_EQ(sample->DData()->Date(), original);
    EXPECT_EQ(f.w.Project()->Sample, nullptr);
}
