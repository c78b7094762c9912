#include "stats/ui/indexdialog.h"
#include "test_recordmanager_window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace recwin;

namespace {

// Runs `answer` on the index dialog once it is shown modally.
void whenIndexDialogShows(const std::function<void(TF_Index &)> &answer)
{
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<TF_Index *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

std::vector<double> dataOf(const TRecord *r)
{
    return r->DData()->Data.values();
}

} // namespace

// "Select Index function" on a mean value: its members form the edit list, the dialog's
// "Ok" indexes them and the mean follows.
TEST(RecordManagerIndex, MeanValueStandsForItsMembers)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    const std::vector<double> o1Raw = dataOf(f.o1);
    const double meanFirst = f.oak->MeanValue->DData()->Data[0];
    f.select({f.oak->Node});
    QList<TRecord *> editList;
    bool equality = false;
    whenIndexDialogShows([&](TF_Index &d) {
        editList = d.EditList;
        equality = d.FilterEquality;
        d.CB_IndexFunction->setCurrentIndex(d.CB_IndexFunction->findData(14));
        d.findChild<QDoubleSpinBox *>(QStringLiteral("FE_Mul"))->setValue(2);
        QTest::mouseClick(d.B_Close, Qt::LeftButton);
    });
    ASSERT_TRUE(f.run("A_Index"));
    EXPECT_EQ(editList, (QList<TRecord *>{f.o1, f.o2}));
    EXPECT_TRUE(equality);
    EXPECT_DOUBLE_EQ(dataOf(f.o1)[0], 2 * o1Raw[0]);
    EXPECT_EQ(f.o2->DData()->Filters.FilterIndex, 14);
    EXPECT_FALSE(f.o3->DData()->HasFilter);
    EXPECT_NEAR(f.oak->MeanValue->DData()->Data[0], 2 * meanFirst, 1e-3);

    // "Reset index function" on the mean value resets the members, and the mean follows.
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_ResetIndexFunction"));
    EXPECT_EQ(dataOf(f.o1), o1Raw);
    EXPECT_FALSE(f.o2->DData()->HasFilter);
    EXPECT_NEAR(f.oak->MeanValue->DData()->Data[0], meanFirst, 1e-3);
}

// Records with different functions: asked first; Yes opens the dialog on "no function",
// and its Cancel changes nothing. An open editor stops before any question.
TEST(RecordManagerIndex, DifferentFunctionsAndOpenEditors)
{
    Environment env;
    Window f;
    f.o1->DData()->HasFilter = true;
    f.o1->DData()->Filters.FilterIndex = 6;
    f.select({f.node(f.o1), f.node(f.o3)});

    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_Index"));
    EXPECT_TRUE(env.questions.asked.last().startsWith(
        QStringLiteral("The selected records have different index functions!")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    env.questions.push(TModalResult::Yes);
    int opened = -2;
    whenIndexDialogShows([&](TF_Index &d) {
        opened = d.chosenFunction();
        QTest::mouseClick(d.B_Cancel, Qt::LeftButton);
    });
    ASSERT_TRUE(f.run("A_Index"));
    EXPECT_EQ(opened, -1);
    EXPECT_EQ(f.o1->DData()->Filters.FilterIndex, 6);
    EXPECT_TRUE(f.o1->DData()->HasFilter);

    QObject editor;
    f.o3->Editor = &editor;
    const qsizetype asked = env.questions.asked.size();
    ASSERT_TRUE(f.run("A_Index"));
    ASSERT_EQ(env.questions.asked.size(), asked + 1);
    EXPECT_TRUE(env.questions.asked.last().startsWith(
        QStringLiteral("One or more of the selected records is currently being edited.")));
}
