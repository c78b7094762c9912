#include "exchange/ui/exchangemenus.h"

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importvdaqwindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

namespace {

// Shows the window behind `slot`, creating it first when there is none.
template <typename Window, typename Setup>
void showOnce(QMainWindow *main, const std::shared_ptr<QPointer<Window>> &slot, Setup setup)
{
    if (!*slot) {
        auto *window = new Window(main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        setup(window);
        *slot = window;
    }
    (*slot)->show();
    (*slot)->raise();
    (*slot)->activateWindow();
}

QAction *addAction(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// Moves the action in front of the named one, where the menu has it (else it stays last).
void placeBefore(QMenu *menu, QAction *action, const QString &name)
{
    for (QAction *other : menu->actions()) {
        if (other->objectName() == name) {
            menu->insertAction(other, action);
            return;
        }
    }
}

// A new import window each time, modal, freed when closed.
template <typename Window>
void openImportWindow(QMainWindow *main, const std::function<IProjectWindow *()> &activeProject)
{
    auto *window = new Window(main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->setTargetSource(activeProject);
    window->show();
}

} // namespace

void AddExchangeMenus(QMainWindow *main, const std::function<IProjectWindow *()> &activeProject)
{
    QMenu *import = main->menuBar()->addMenu(QStringLiteral("&Import"));
    import->setObjectName(QStringLiteral("MI_Import"));
    QMenu *exportMenu = main->menuBar()->addMenu(QStringLiteral("E&xport"));
    exportMenu->setObjectName(QStringLiteral("MI_Export"));

    auto importFH = std::make_shared<QPointer<TF_ImportFH>>();
    QObject::connect(
        addAction(import, QStringLiteral("A_ImportFH"), QStringLiteral("&Format Heidelberg")),
        &QAction::triggered, main, [main, importFH, activeProject] {
            showOnce(main, importFH,
                     [activeProject](TF_ImportFH *w) { w->setTargetSource(activeProject); });
        });

    // A new TRiDaS import window each time, modal, freed when closed.
    QObject::connect(
        addAction(import, QStringLiteral("A_ImportTridas"), QStringLiteral("Tri&DaS data")),
        &QAction::triggered, main, [main, activeProject] {
            auto *window = new TF_ImportTridas(main);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowModality(Qt::ApplicationModal);
            window->setTargetSource(activeProject);
            window->show();
        });

    // A new TRiDaS export window each time, shown without waiting.
    QObject::connect(addAction(exportMenu, QStringLiteral("A_ExportTridas"),
                               QStringLiteral("T&ridas file format")),
                     &QAction::triggered, main, [main] {
                         auto *window = new TF_ExportTridas(main);
                         window->setAttribute(Qt::WA_DeleteOnClose);
                         window->show();
                     });
    auto exportFH = std::make_shared<QPointer<TF_ExportFH>>();
    QObject::connect(
        addAction(exportMenu, QStringLiteral("A_ExportFH"), QStringLiteral("&Format Heidelberg")),
        &QAction::triggered, main,
        [main, exportFH] { showOnce(main, exportFH, [](TF_ExportFH *) {}); });
    auto exportTucson = std::make_shared<QPointer<TF_ExportTucson>>();
    QObject::connect(addAction(exportMenu, QStringLiteral("A_ExportTucson"),
                               QStringLiteral("&Tucson file format")),
                     &QAction::triggered, main, [main, exportTucson] {
                         showOnce(main, exportTucson, [](TF_ExportTucson *) {});
                     });

    QAction *importVdaq =
        addAction(import, QStringLiteral("A_ImportVIASDAQ"), QStringLiteral("&VIASDAQ files"));
    placeBefore(import, importVdaq, QStringLiteral("A_ImportTridas"));
    QObject::connect(importVdaq, &QAction::triggered, main, [main, activeProject] {
        openImportWindow<TF_ImportVDAQ>(main, activeProject);
    });
    QAction *importExcel = addAction(import, QStringLiteral("A_ImportExcel"),
                                     QStringLiteral("M&S Excel worksheet data"));
    placeBefore(import, importExcel, QStringLiteral("A_Mitutoyo"));
    QObject::connect(importExcel, &QAction::triggered, main, [main, activeProject] {
        openImportWindow<TF_ImportExcel>(main, activeProject);
    });
    QAction *exportExcel =
        addAction(exportMenu, QStringLiteral("A_ExportExcel"), QStringLiteral("&MS Excel"));
    placeBefore(exportMenu, exportExcel, QStringLiteral("A_ExportTreeasText"));
    auto exportExcelWindow = std::make_shared<QPointer<TF_ExportExcel>>();
    QObject::connect(exportExcel, &QAction::triggered, main, [main, exportExcelWindow] {
        showOnce(main, exportExcelWindow, [](TF_ExportExcel *) {});
    });
}
