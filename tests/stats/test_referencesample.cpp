/*
 * Tests the project's sample and reference selection, both set on one TProject. A FakeWindow
 * counts or records each call made to it, and TScriptedQuestions gives queued answers to prompts
 * and keeps the prompt texts in order. The fixture gives both records ten rings of 100, dates a at
 * 1900 and b at 1950, and gives a the keycode "A", which the date prompt quotes.
 */
#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "stats/referencesample.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// moveRecordTo sets the date at once. isCheckedMember answers from the checked set. Project and
// recordManager return null, so the code under test gets neither object from the window.
struct FakeWindow : IProjectWindow
{
    int updates = 0;
    int notices = 0;
    int shownDate = 0;
    // followSample returns this flag. ExchangeSwapsThePair sets it and expects MakeVisible to be
    // called for the new sample.
    bool follow = false;
    QList<TRecord *> madeVisible;
    QSet<const TRecord *> checked;
    void UpdateAll() override { ++updates; }
    void MakeVisible(TRecord *r) override { madeVisible.append(r); }
    bool followSample() const override { return follow; }
    void showSampleDate(int y) override { shownDate = y; }
    void syncClearSample() override {}
    void syncClearReference() override {}
    void sendRefSamNotice() override { ++notices; }
    void moveRecordTo(TRecord *r, int date) override { r->DData()->SetDate(date); }
    bool isCheckedMember(const TRecord *r) const override { return checked.contains(r); }
    TProject *Project() const override { return nullptr; }
    IRecordManager *recordManager() const override { return nullptr; }
    void Draw() override {}
    int changes = 0;
    void projectChanged(const TProjectChange &) override { ++changes; }
    TTreeNode *AddItem(TTreeNode *, std::unique_ptr<TRecord>, bool) override { return nullptr; }
    void announceTreeChange() override {}
};

struct ReferenceSample : ::testing::Test
{
    TProject project;
    FakeWindow window;
    TScriptedQuestions questions;
    TRecord a, b;
    void SetUp() override
    {
        // Settings such as WarnOnDatedSelected and AskForSampleDate are changed by the tests.
        // Resetting in SetUp and in TearDown keeps one test's settings from reaching the next.
        Globals().reset();
        // Routes prompts to the scripted answers. TearDown clears it so no pointer to this fixture
        // member is left behind.
        SetQuestions(&questions);
        for (TRecord *r : {&a, &b}) {
            for (int i = 0; i < 10; ++i)
                r->AddYear(100, 1, 0, 0, QString(), false);
        }
        a.Keycode = QStringLiteral("A");
        a.DData()->SetDate(1900);
        b.DData()->SetDate(1950);
    }
    void TearDown() override
    {
        SetQuestions(nullptr);
        Globals().reset();
    }
};

} // namespace

TEST_F(ReferenceSample, SelectingTogglesAndNeverPairsARecordWithItself)
{
    SetProjectSample(project, window, &a);
    EXPECT_EQ(project.Sample, &a);
    EXPECT_EQ(a.DData()->OriginalDate, 1900);
    EXPECT_EQ(window.shownDate, 1900);
    SetProjectSample(project, window, &a); // again: off
    EXPECT_EQ(project.Sample, nullptr);

    SetProjectReference(project, window, &b);
    SetProjectSample(project, window, &b); // the reference becomes the sample
    EXPECT_EQ(project.Sample, &b);
    EXPECT_EQ(project.Reference, nullptr);
    // Making the current sample the reference clears the sample, so one record never holds both
    // roles.
    SetProjectReference(project, window, &b);
    EXPECT_EQ(project.Reference, &b);
    EXPECT_EQ(project.Sample, nullptr);
    SetProjectReference(project, window, &b);
    EXPECT_EQ(project.Reference, nullptr);
    EXPECT_GT(window.notices, 0);
    // Neither record is dated or checked, so no warning is asked.
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST_F(ReferenceSample, WarningsCanBeSwitchedOff)
{
    a.DData()->Dated = true;
    // The answer is Ok, with the "show again" box left unticked.
    questions.push(TModalResult::Ok, false); // untick "Show warning again?"
    SetProjectSample(project, window, &a);
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("This record is dated and cannot be moved!")});
    EXPECT_FALSE(Globals().Settings.WarnOnDatedSelected);
    EXPECT_EQ(project.Sample, &a); // the warning does not stop the selection
    ClearProjectSample(project, window, false);
    // With the warning off, selecting the dated record again asks nothing, so only one prompt is
    // recorded.
    SetProjectSample(project, window, &a);
    EXPECT_EQ(questions.asked.size(), 1);

    // A checked record gets the dynamic-mean warning. The box stays ticked here, so the setting
    // stays on.
    window.checked.insert(&b);
    questions.push(TModalResult::Ok, true);
    SetProjectSample(project, window, &b);
    EXPECT_EQ(questions.asked.last(),
              QStringLiteral("This record is member of a dynamic mean value and cannot be moved!"));
    EXPECT_TRUE(Globals().Settings.WarnOnCheckedSelected);
}

TEST_F(ReferenceSample, KeepingOrRestoringAMovedSampleDate)
{
    // Undated: the new position stays silently.
    SetProjectSample(project, window, &a);
    a.DData()->SetDate(1910);
    ClearProjectSample(project, window, true);
    EXPECT_EQ(a.DData()->Date(), 1910);
    // Keeping the new position also moves OriginalDate, so later prompts compare against 1910.
    EXPECT_EQ(a.DData()->OriginalDate, 1910);
    EXPECT_TRUE(questions.asked.isEmpty());
    // The dates are saved with the project: a date kept or moved back is a change.
    EXPECT_EQ(window.changes, 1);
    SetProjectSample(project, window, &a);
    ClearProjectSample(project, window, true);
    EXPECT_EQ(window.changes, 1) << "a sample given up where it was changes nothing";

    // Dated: No moves it back.
    Globals().Settings.WarnOnDatedSelected = false;
    a.DData()->Dated = true;
    SetProjectSample(project, window, &a);
    a.DData()->SetDate(1920);
    questions.push(TModalResult::No);
    // No puts the date back to the OriginalDate of 1910, which is also a project change (changes
    // goes from 1 to 2).
    ClearProjectSample(project, window, true);
    EXPECT_EQ(a.DData()->Date(), 1910);
    EXPECT_EQ(window.changes, 2);
    EXPECT_EQ(questions.asked.last(), QStringLiteral("The date of record A was changed!\nOriginal "
                                                     "Date: 1910\nNew Date: 1920\n\nKeep new date?"));
    // Yes keeps it.
    SetProjectSample(project, window, &a);
    a.DData()->SetDate(1930);
    // Yes keeps 1930 and makes it the new OriginalDate.
    questions.push(TModalResult::Yes);
    ClearProjectSample(project, window, true);
    EXPECT_EQ(a.DData()->Date(), 1930);
    EXPECT_EQ(a.DData()->OriginalDate, 1930);
    EXPECT_EQ(window.changes, 3);

    // Not asked: with the setting off, or when the caller only rearranges the pair.
    Globals().Settings.AskForSampleDate = false;
    SetProjectSample(project, window, &a);
    a.DData()->SetDate(1940);
    const int asked = int(questions.asked.size());
    ClearProjectSample(project, window, true);
    EXPECT_EQ(a.DData()->Date(), 1940);
    // The prompt count does not change, so no question was asked.
    EXPECT_EQ(questions.asked.size(), asked);
}

TEST_F(ReferenceSample, ExchangeSwapsThePair)
{
    window.follow = true;
    SetProjectReference(project, window, &a);
    SetProjectSample(project, window, &b);
    ExchangeReferenceAndSample(project, window);
    EXPECT_EQ(project.Sample, &a);
    EXPECT_EQ(project.Reference, &b);
    EXPECT_EQ(window.madeVisible.last(), &a);
    ClearProjectSample(project, window, false);
    ExchangeReferenceAndSample(project, window); // only a reference: it becomes the sample
    EXPECT_EQ(project.Sample, &b);
    EXPECT_EQ(project.Reference, nullptr);
    // With only a sample, exchanging makes it the reference.
    ExchangeReferenceAndSample(project, window);
    EXPECT_EQ(project.Reference, &b);
    EXPECT_EQ(project.Sample, nullptr);
}
