// The X server and window manager the other window tests rely on.
#include "x11support.h"

#include <QGuiApplication>
#include <QPushButton>

TEST(X11Session, RunsOnXcbAndAClickThroughTheServerReachesAButton)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.resize(300, 200);
    auto *button = new QPushButton(QStringLiteral("Press"), &window);
    button->setGeometry(50, 50, 120, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(x11::showActive(&window));
    ASSERT_TRUE(x11::clickCentre(button));
    EXPECT_TRUE(x11::waitFor([&] { return clicks == 1; }));
}
