#include "workspace/reportactions.h"

#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/statreportwindow.h"

#include "widgets/ruleupdates.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {

QMenu *assistantsMenu(QMainWindow *main)
{
    if (auto *menu = main->menuBar()->findChild<QMenu *>(QStringLiteral("MI_Assistants")))
        return menu;
    QMenu *menu = main->menuBar()->addMenu(QStringLiteral("&Assistants"));
    menu->setObjectName(QStringLiteral("MI_Assistants"));
    return menu;
}

QAction *reportAction(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

template <typename Window>
void showWindow(Window *window, const std::function<TF_Project *()> &activeProject)
{
    window->setActiveProjectSource(activeProject);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void AddReportActions(QMainWindow *main, QMdiArea *mdi,
                      const std::function<TF_Project *()> &activeProject)
{
    QMenu *menu = assistantsMenu(main);
    if (!menu->isEmpty())
        menu->addSeparator();
    QAction *grid = reportAction(menu, "A_GridReport", QStringLiteral("&Grid report"));
    QAction *stat =
        reportAction(menu, "A_StatReport", QStringLiteral("&Descriptive statistics report"));
    stat->setCheckable(true);
    QAction *neighbours =
        reportAction(menu, "A_CheckNeighbours", QStringLiteral("Check &neighbours"));

    auto gridWindow = std::make_shared<QPointer<TF_GridReport>>();
    auto statWindow = std::make_shared<QPointer<TF_StatReport>>();
    const auto update = [grid, stat, statWindow, activeProject] {
        const bool project = activeProject() != nullptr;
        grid->setEnabled(project);
        stat->setEnabled(project);
        stat->setChecked(!statWindow->isNull());
    };
    QObject::connect(menu, &QMenu::aboutToShow, main, update);
    QObject::connect(mdi, &QMdiArea::subWindowActivated, main, update);
    // The report window comes and goes.
    FollowRules(main, update);

    QObject::connect(grid, &QAction::triggered, main, [main, gridWindow, activeProject] {
        if (!activeProject())
            return;
        if (gridWindow->isNull()) {
            auto *window = new TF_GridReport(main);
            window->setAttribute(Qt::WA_DeleteOnClose);
            *gridWindow = window;
        }
        showWindow(gridWindow->data(), activeProject);
    });
    QObject::connect(stat, &QAction::triggered, main, [main, statWindow, activeProject, update] {
        if (activeProject()) {
            if (statWindow->isNull()) {
                auto *window = new TF_StatReport(main);
                window->setAttribute(Qt::WA_DeleteOnClose);
                // The check mark follows once the window is gone.
                QObject::connect(window, &QObject::destroyed, main,
                                 [main, update] { QTimer::singleShot(0, main, update); });
                *statWindow = window;
            }
            showWindow(statWindow->data(), activeProject);
        }
        update();
    });
    QObject::connect(neighbours, &QAction::triggered, main, [main, activeProject] {
        auto *window = new TF_CheckNeighbour(main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        showWindow(window, activeProject);
    });
    update();
}
