// A modal dialog stands in front of every window of the program, those that stay on top
// included, whatever the user clicks meanwhile.
#include "x11program.h"
#include "x11support.h"

#include "workspace/gridreportwindow.h"
#include "workspace/projectdatamanager.h"
#include "workspace/statreportwindow.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

bool framed(const QWidget *w)
{
    return w && w->isVisible() && w->windowHandle() && !w->windowHandle()->frameMargins().isNull();
}

// Clicks the window's title bar, as the window manager drew it.
bool clickTitleBar(const QWidget *window)
{
    const QMargins m = window->windowHandle()->frameMargins();
    const QRect client = window->geometry();
    const QPoint at(client.left() + 60, client.top() - m.top() / 2);
    return x11::xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Opens a report window of the main window's Assistants menu with its client area's corner
// at `corner`.
template <typename Window>
QPointer<Window> openReport(TF_DORVAMain &main, const char *action, QPoint corner)
{
    main.findChild<QAction *>(QLatin1String(action))->trigger();
    QPointer<Window> window = main.findChild<Window *>();
    if (!window || !x11::waitFor([&] { return framed(window); }))
        return nullptr;
    const QRect bounds(corner, window->size());
    window->setGeometry(bounds);
    if (!x11::waitFor([&] { return window->geometry() == bounds; }))
        return nullptr;
    return window;
}

} // namespace

// The statistics and the grid report stay on top; a modal dialog opened over the main window
// while they show, lying over them, stays in front of both through clicks on their title bars
// and on its own.
TEST(ModalDialogsX11, AModalDialogStaysInFrontOfTheWindowsThatStayOnTop)
{
    x11::Program program;
    TF_DORVAMain &main = program.main;
    main.setGeometry(40, 40, 1300, 900);
    ASSERT_TRUE(x11::showActive(&main));
    ASSERT_TRUE(program.projectWithRecords(3));
    const QPointer<TF_StatReport> stat =
        openReport<TF_StatReport>(main, "A_StatReport", QPoint(300, 250));
    ASSERT_TRUE(stat);
    const QPointer<TF_GridReport> grid =
        openReport<TF_GridReport>(main, "A_GridReport", QPoint(700, 120));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(grid, stat); }));

    struct Case
    {
        const char *name;
        std::function<void()> open; // may return once the window has closed
    };
    const Case cases[] = {
        {"Manage project data",
         [&] { main.findChild<QAction *>(QStringLiteral("A_RecComm"))->trigger(); }},
        {"a plain dialog over the main window",
         [&] {
             QDialog dialog(&main);
             dialog.resize(500, 300);
             dialog.exec();
         }},
        {"a modal import window",
         [&] { main.findChild<QAction *>(QStringLiteral("A_ImportCatras"))->trigger(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool checked = false;
        QTimer::singleShot(0, &main, [&] {
            QPointer<QWidget> dialog;
            x11::waitFor([&] {
                dialog = QApplication::activeModalWidget();
                return framed(dialog);
            });
            ASSERT_TRUE(dialog);
            const auto close = qScopeGuard([&] {
                if (dialog)
                    dialog->close();
            });
            // Over the lower right part of the statistics report, the title bars clear of
            // each other.
            const QRect bounds(550, 500, 600, 350);
            dialog->setGeometry(bounds);
            ASSERT_TRUE(x11::waitFor([&] { return dialog->geometry() == bounds; }));
            EXPECT_TRUE(x11::waitFor([&] {
                return x11::stackedAbove(dialog, stat) && x11::stackedAbove(dialog, grid);
            }));
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                // The statistics report comes above the grid report, not above the dialog.
                ASSERT_TRUE(clickTitleBar(stat));
                ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(stat, grid); }));
                EXPECT_TRUE(x11::stackedAbove(dialog, stat));
                ASSERT_TRUE(clickTitleBar(grid));
                ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(grid, stat); }));
                EXPECT_TRUE(x11::stackedAbove(dialog, grid));
                ASSERT_TRUE(clickTitleBar(dialog));
                EXPECT_TRUE(x11::waitFor([&] {
                    return x11::stackedAbove(dialog, stat) && x11::stackedAbove(dialog, grid);
                }));
            }
            checked = true;
        });
        c.open();
        EXPECT_TRUE(x11::waitFor([&] { return checked; }, 60000));
        x11::waitFor([&] { return !QApplication::activeModalWidget(); });
    }
    stat->close();
    grid->close();
}
