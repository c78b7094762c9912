// The main window opens where the settings say and keeps the place the user gives it; a
// first start opens it at 1024 x 768 in the middle of the screen.
#include "x11freshstart.h"
#include "x11support.h"

#include "base/questions.h"
#include "model/globals.h"
#include "shell/dorvamain.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"

#include <QScreen>
#include <QTemporaryDir>

namespace {

using x11::FreshStart;

void storeIntegers(std::initializer_list<std::pair<const char *, int>> values)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    for (const auto &[name, value] : values)
        store.WriteInteger(QLatin1String(name), value);
    store.CloseKey();
    ASSERT_TRUE(store.Flush());
}

int storedInteger(const char *name)
{
    TExtRegistry store;
    store.OpenKey(QString(), false);
    return store.ReadInteger(QLatin1String(name), -12345);
}

} // namespace

TEST(X11MainWindowBounds, OpensAtTheStoredPlaceAndStoresTheNewOneAtClose)
{
    FreshStart fresh;
    storeIntegers({{"x1", 140}, {"y1", 110}, {"x2", 900}, {"y2", 640}});
    {
        TF_DORVAMain window;
        ASSERT_TRUE(x11::showActive(&window));
        EXPECT_TRUE(x11::waitFor([&] {
            return window.frameGeometry().topLeft() == QPoint(140, 110) &&
                   window.size() == QSize(900, 640);
        })) << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.width() << "x" << window.height();

        // The user moves and sizes it.
        window.setGeometry(QRect(QPoint(320, 210) + (window.geometry().topLeft() -
                                                    window.frameGeometry().topLeft()),
                                 QSize(1000, 700)));
        ASSERT_TRUE(x11::waitFor([&] {
            return window.frameGeometry().topLeft() == QPoint(320, 210) &&
                   window.size() == QSize(1000, 700);
        }));
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(storedInteger("x1"), 320);
    EXPECT_EQ(storedInteger("y1"), 210);
    EXPECT_EQ(storedInteger("x2"), 1000);
    EXPECT_EQ(storedInteger("y2"), 700);
}

TEST(X11MainWindowBounds, FirstStartIs1024By768InTheMiddleOfTheScreen)
{
    FreshStart fresh;
    TF_DORVAMain window;
    ASSERT_TRUE(x11::showActive(&window));
    EXPECT_TRUE(x11::waitFor([&] { return window.size() == QSize(1024, 768); }))
        << window.width() << "x" << window.height();
    const QRect screen = window.screen()->geometry();
    const QPoint centre = window.frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - screen.center().x()), 20);
    EXPECT_LE(std::abs(centre.y() - screen.center().y()), 40);
    EXPECT_TRUE(window.close());
}

// A place off the screen (a monitor that is gone) is brought back onto it.
TEST(X11MainWindowBounds, AStoredPlaceOffTheScreenIsBroughtBack)
{
    FreshStart fresh;
    storeIntegers({{"x1", 5000}, {"y1", 3000}});
    TF_DORVAMain window;
    ASSERT_TRUE(x11::showActive(&window));
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(x11::waitFor([&] { return screen.contains(window.frameGeometry()); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    EXPECT_TRUE(window.close());
}
