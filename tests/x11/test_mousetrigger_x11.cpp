// The measuring table's mouse trigger on a real X server: the pointer is confined to the
// trigger button while it is on, a click there adds a ring, and Esc frees the pointer.
#include "x11support.h"

#include "../devices/fakecounterchip.h"
#include "../devices/ui/acquisitiontestsupport.h"

#include "devices/ui/pointertrap.h"
#include "devices/ui/vantrelwindow.h"
#include "devices/usbpelmor.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>

namespace {

bool pointerAt(QPoint p)
{
    return x11::xdotool({QStringLiteral("mousemove"), QString::number(p.x()),
                         QString::number(p.y())});
}

} // namespace

TEST(X11MouseTrigger, ThePointerStaysOnTheButtonUntilEsc)
{
    acquisitiontest::Environment env;
    acquisitiontest::Project project;
    auto chip = std::make_shared<fakechip::State>();
    TF_Vantrel window(&project.window, project.record, nullptr,
                      std::make_unique<fakechip::Finder>(chip));
    window.USBPelmor->setWaitState(0);
    ASSERT_TRUE(TPointerTrap::supported());
    ASSERT_TRUE(x11::showActive(&window));
    ASSERT_TRUE(x11::waitFor([&] { return window.I_On->isVisible() && !window.WarmStart; }));
    ASSERT_TRUE(window.USBPelmor->waitForTurns(4, 10000));
    ASSERT_TRUE(x11::waitFor([&] { return window.RValue == window.LastValue; }));
    // A width of 1.00 mm on the table.
    chip->setCount(window.LastValue - 200);
    ASSERT_TRUE(x11::waitFor([&] { return window.MValue == 100.0f; }));

    // On its box: a check box takes clicks on its box and caption only.
    ASSERT_TRUE(x11::click(window.CB_MouseTrigger, {8, window.CB_MouseTrigger->height() / 2}));
    ASSERT_TRUE(x11::waitFor([&] { return window.BB_Mouse->isEnabled(); }));
    const QRect button(window.BB_Mouse->mapToGlobal(QPoint(0, 0)), window.BB_Mouse->size());
    // Pushed towards the screen's corner, the pointer stays on the button.
    ASSERT_TRUE(pointerAt({5, 5}));
    EXPECT_TRUE(x11::waitFor([&] { return button.contains(QCursor::pos()); }))
        << QCursor::pos().x() << "," << QCursor::pos().y();
    EXPECT_NE(QCursor::pos(), QPoint(5, 5));

    ASSERT_TRUE(x11::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(x11::waitFor([&] { return window.series().count() == 1; }));
    EXPECT_EQ(window.series().rings().front().RingWidth, 100);
    EXPECT_TRUE(window.CB_MouseTrigger->isChecked());

    ASSERT_TRUE(x11::key("Escape"));
    ASSERT_TRUE(x11::waitFor([&] { return !window.CB_MouseTrigger->isChecked(); }));
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(pointerAt({5, 5}));
    EXPECT_TRUE(x11::waitFor([&] { return QCursor::pos() == QPoint(5, 5); }));

    env.answers.questions.push(TModalResult::Yes);
    window.B_Cancel->click();
}
