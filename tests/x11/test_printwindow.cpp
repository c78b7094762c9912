// The print window stays on top of the program: its questions come up over it.
#include "x11questions.h"

#include "model/globals.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

TEST(X11PrintWindow, TheCloseQuestionIsTheActiveWindowAboveIt)
{
    Globals().reset();
    QTemporaryDir dir;
    Globals().DataFolderPath = dir.path();
    x11::RealQuestions real;
    TF_Project project(1);
    project.setGeometry(100, 100, 900, 700);
    ASSERT_TRUE(x11::showActive(&project));
    TF_PrintEx *print = new TF_PrintEx(&project);
    print->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TF_PrintEx> guard(print);
    print->setGeometry(150, 150, 1000, 650);
    ASSERT_TRUE(x11::showActive(print));
    print->setGeometry(150, 150, 1000, 650);

    // The user works in the project window meanwhile; the print window is closed from
    // its menu, which asks first.
    ASSERT_TRUE(x11::showActive(&project));
    const x11::BoxOutcome outcome = x11::answerByClick([&] {
        QTimer::singleShot(0, print, [print] { print->action(QStringLiteral("A_Close"))->trigger(); });
    });
    EXPECT_EQ(outcome.parent, print);
    EXPECT_TRUE(outcome.active);
    EXPECT_TRUE(outcome.closedByClick);
    // The first button is Yes: the window went.
    EXPECT_TRUE(x11::waitFor([&] { return guard.isNull(); }));
    Globals().reset();
}

// The user scrolls the print window's panels with the wheel: the pointer passes over the
// spin boxes, which keep their values, until the user clicks into one.
TEST(X11PrintWindow, TheWheelScrollsThePanelsPastTheirSpinBoxes)
{
    Globals().reset();
    QTemporaryDir dir;
    Globals().DataFolderPath = dir.path();
    TF_PrintEx print;
    print.setGeometry(100, 100, 1000, 430);
    ASSERT_TRUE(x11::showActive(&print));
    auto *panels = print.findChild<QScrollArea *>(QStringLiteral("P_LeftScroll"));
    ASSERT_TRUE(panels);
    QScrollBar *scroll = panels->verticalScrollBar();
    ASSERT_TRUE(x11::waitFor([&] { return scroll->maximum() > 0; }));
    ASSERT_EQ(scroll->value(), 0);
    const auto values = [&] {
        return QList<double>{double(print.SE_HX->value()),
                             double(print.SE_VX->value()),
                             double(print.SE_VShift->value()),
                             double(print.SB_XPos->value()),
                             print.E_Left->value(),
                             print.E_Width->value()};
    };
    const QList<double> before = values();

    // Over the panel, on to a spin box, and the wheel turned down three notches.
    const auto wheelDownAt = [](QWidget *w) {
        const QPoint g = w->mapToGlobal(w->rect().center());
        return x11::xdotool({QStringLiteral("mousemove"), QString::number(g.x()),
                             QString::number(g.y() - 60)}) &&
               x11::xdotool(
                   {QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())}) &&
               x11::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"),
                             QStringLiteral("3"), QStringLiteral("5")});
    };
    ASSERT_TRUE(wheelDownAt(print.SE_VX));
    EXPECT_TRUE(x11::waitFor([&] { return scroll->value() > 0; }));
    // The pointer moved after the wheel arrives after its last notch: the spin boxes have
    // had them all by then.
    ASSERT_TRUE(x11::nudgePointer());
    EXPECT_EQ(values(), before);

    // Clicked into, the spin box takes the wheel and the panel stays.
    panels->ensureWidgetVisible(print.SE_VX, 0, 40);
    QCoreApplication::processEvents();
    ASSERT_TRUE(x11::clickCentre(print.SE_VX));
    ASSERT_TRUE(x11::waitFor([&] { return print.SE_VX->hasFocus(); }));
    const int scrolled = scroll->value();
    ASSERT_TRUE(x11::xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    EXPECT_TRUE(x11::waitFor([&] { return print.SE_VX->value() == int(before[1]) - 1; }));
    EXPECT_EQ(scroll->value(), scrolled);
    print.ForceClose = true;
    print.close();
    Globals().reset();
}
