// The program's asker with a check box in its message box ("Show warning again?", "Move to
// group" and the update question): the answer carries the state the user left the box in,
// read while the message box is still there.
#include "widgets/widgetquestions.h"
#include "widgets/yesnodadialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Asked { Warning, YesNo };

struct CheckBoxCase
{
    const char *name;
    Asked asked;
    bool untick;
    QMessageBox::StandardButton press;
    TModalResult result;
    bool checked;
};

// Once the message box is up: sets its check box and presses a button.
void answerWhenShown(bool untick, QMessageBox::StandardButton press, QString *seenCheckText)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        auto *check = box->findChild<QCheckBox *>(QStringLiteral("CB_Check"));
        ASSERT_NE(check, nullptr);
        *seenCheckText = check->text();
        EXPECT_TRUE(check->isChecked()); // ticked when it opens
        if (untick)
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QTest::mouseClick(box->button(press), Qt::LeftButton);
    });
    poll->start(0);
}

} // namespace

TEST(WidgetQuestions, TheCheckBoxIsReadWhileItsBoxIsThere)
{
    TF_YesNoDa yesNoDa;
    TWidgetQuestions questions(&yesNoDa);
    const CheckBoxCase cases[] = {
        {"warning left ticked", Asked::Warning, false, QMessageBox::Ok, TModalResult::Ok, true},
        {"warning unticked", Asked::Warning, true, QMessageBox::Ok, TModalResult::Ok, false},
        {"yes, unticked", Asked::YesNo, true, QMessageBox::Yes, TModalResult::Yes, false},
        {"no, left ticked", Asked::YesNo, false, QMessageBox::No, TModalResult::No, true},
        {"no, unticked", Asked::YesNo, true, QMessageBox::No, TModalResult::No, false},
    };
    // Asked over and over in one run, as "Move to group" is.
    for (int round = 0; round < 3; ++round) {
        for (const CheckBoxCase &c : cases) {
            SCOPED_TRACE(c.name);
            QString checkText;
            answerWhenShown(c.untick, c.press, &checkText);
            const TCheckedAnswer answer =
                c.asked == Asked::Warning
                    ? questions.warningWithCheckBox(QStringLiteral("Sample"),
                                                    QStringLiteral("The sample is dated."),
                                                    QStringLiteral("Show warning again?"))
                    : questions.askYesNoWithCheckBox(QStringLiteral("Move records"),
                                                     QStringLiteral("Move 2 records?"),
                                                     QStringLiteral("Ask again"));
            EXPECT_EQ(checkText, c.asked == Asked::Warning ? QStringLiteral("Show warning again?")
                                                           : QStringLiteral("Ask again"));
            EXPECT_EQ(answer.result, c.result);
            EXPECT_EQ(answer.checked, c.checked);
        }
    }
}
