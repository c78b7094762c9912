/*
 * Builds the Import and Export menus of the main window. Windows open in one of three ways.
 * showOnce keeps one window per action in a shared QPointer slot, which empties when the window
 * deletes itself on close, so the next click builds a new window. showModalImport builds a new
 * application-modal window on every click. Some actions build a new non-modal window shown with
 * ShowActivated. Every action is marked as needing a project; each menu enables or disables the
 * marked actions from activeProject just before it opens, and the windows get activeProject to
 * find their target.
 */
#include "exchange/ui/exchangemenus.h"

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importitrdbwindow.h"
#include "exchange/ui/importqrvwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtellervowindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importvdaqwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "exchange/ui/multiimportwindow.h"
#include "widgets/toolwindowkeys.h"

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
    // The QPointer turns null once the window deletes itself on close, so a closed window is built
    // again here.
    if (!*slot) {
        auto *window = new Window(main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The setup runs only when a window is built; a window that is shown again keeps its
        // earlier setup.
        setup(window);
        *slot = window;
    }
    (*slot)->show();
    (*slot)->raise();
    (*slot)->activateWindow();
}

// A window made for one import, freed when closed; the user finishes with it first.
template <typename Window>
void showModalImport(QMainWindow *main, const std::function<IProjectWindow *()> &activeProject)
{
    auto *window = new Window(main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Application-modal: the rest of the program waits until this import window is closed.
    window->setWindowModality(Qt::ApplicationModal);
    window->setTargetSource(activeProject);
    window->show();
    window->raise();
    window->activateWindow();
}

// The imports and exports work on the active project: their actions carry this mark.
const char *const NeedsProject = "needsProject";

// Every action made here carries the NeedsProject mark, which the aboutToShow handler at the end
// reads.
QAction *addAction(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setProperty(NeedsProject, true);
    return action;
}

// Import windows kept once and shown without waiting.
template <typename Window>
void addImport(QMainWindow *main, QMenu *menu, const QString &name, const QString &caption,
               const std::function<IProjectWindow *()> &activeProject)
{
    // The slot is shared by the copies of the lambda and lives as long as the connection, so each
    // click sees the same window.
    auto slot = std::make_shared<QPointer<Window>>();
    QObject::connect(
        addAction(menu, name, caption), &QAction::triggered, main, [main, slot, activeProject] {
            showOnce(main, slot, [activeProject](Window *w) { w->setTargetSource(activeProject); });
        });
}

} // namespace

void AddExchangeMenus(QMainWindow *main, const std::function<IProjectWindow *()> &activeProject)
{
    QMenu *import = main->menuBar()->addMenu(QStringLiteral("&Import"));
    import->setObjectName(QStringLiteral("MI_Import"));
    QMenu *exportMenu = main->menuBar()->addMenu(QStringLiteral("E&xport"));
    exportMenu->setObjectName(QStringLiteral("MI_Export"));

    addImport<TF_ImportFH>(main, import, QStringLiteral("A_ImportFH"),
                           QStringLiteral("&Format Heidelberg"), activeProject);
    addImport<TF_ImportTucson>(main, import, QStringLiteral("A_ImportTucson"),
                               QStringLiteral("&Tucson"), activeProject);
    // A new data-bank window each time, shown without waiting, with the keyboard.
    QObject::connect(addAction(import, QStringLiteral("A_ITRDB"), QStringLiteral("&ITRDB")),
                     &QAction::triggered, main, [main, activeProject] {
                         // Not modal, and a new window for each click, so several data-bank
                         // windows can be open at once.
                         auto *window = new TF_ImportITRDB(main);
                         window->setAttribute(Qt::WA_DeleteOnClose);
                         window->setTargetSource(activeProject);
                         ShowActivated(window);
                     });

    // The companion program's files; the multi-file import also opens from the single one
    // on a folder.
    const auto openMultiImport = [main, activeProject](const QString &folder) {
        // With no active project, or no activeProject function at all, nothing opens and no
        // message is shown.
        IProjectWindow *target = activeProject ? activeProject() : nullptr;
        if (!target)
            return;
        auto *window = new TF_MultiImport(main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        window->setTarget(target);
        // A non-empty folder is preset; the menu entry passes an empty one, so the user chooses
        // the folder.
        if (!folder.isEmpty())
            window->presetFolder(folder);
        window->show();
    };
    QObject::connect(addAction(import, QStringLiteral("A_ImportQRV"),
                               QStringLiteral("&QRV measurement files")),
                     &QAction::triggered, main, [main, activeProject, openMultiImport] {
                         auto *window = new TF_ImportQRV(main);
                         window->setAttribute(Qt::WA_DeleteOnClose);
                         window->setWindowModality(Qt::ApplicationModal);
                         window->setTargetSource(activeProject);
                         // The QRV window gets the same opener, so it can hand a folder on to the
                         // multi-file import.
                         window->OpenMultiImport = openMultiImport;
                         window->show();
                     });
    QObject::connect(addAction(import, QStringLiteral("A_MultiImport"),
                               QStringLiteral("M&ulti Import")),
                     &QAction::triggered, main,
                     [openMultiImport] { openMultiImport(QString()); });

    addImport<TF_ImportHemmenhofen>(main, import, QStringLiteral("A_ImportHemmenhofen"),
                                    QStringLiteral("&Hemmenhofen file format"), activeProject);
    QObject::connect(
        addAction(import, QStringLiteral("A_ImportCatras"), QStringLiteral("&Catras file format")),
        &QAction::triggered, main,
        [main, activeProject] { showModalImport<TF_ImportCatras>(main, activeProject); });
    addImport<TF_ImportRaw>(main, import, QStringLiteral("A_ImportRaw"),
                            QStringLiteral("&Raw ASCII Data"), activeProject);
    QObject::connect(addAction(import, QStringLiteral("A_ImportWinDendro"),
                               QStringLiteral("&WinDendro file format")),
                     &QAction::triggered, main, [main, activeProject] {
                         showModalImport<TF_ImportWinDendro>(main, activeProject);
                     });
    QObject::connect(
        addAction(import, QStringLiteral("A_ImportVIASDAQ"), QStringLiteral("&VIASDAQ files")),
        &QAction::triggered, main,
        [main, activeProject] { showModalImport<TF_ImportVDAQ>(main, activeProject); });

    QObject::connect(
        addAction(import, QStringLiteral("A_ImportTridas"), QStringLiteral("Tri&DaS data")),
        &QAction::triggered, main,
        [main, activeProject] { showModalImport<TF_ImportTridas>(main, activeProject); });
    // A new Tellervo window each time, modal, freed when closed.
    QObject::connect(addAction(import, QStringLiteral("A_ImportTellervo"),
                               QStringLiteral("T&ellervo web service data")),
                     &QAction::triggered, main, [main, activeProject] {
                         showModalImport<TF_ImportTellervo>(main, activeProject);
                     });

    QObject::connect(addAction(import, QStringLiteral("A_ImportExcel"),
                               QStringLiteral("M&S Excel worksheet data")),
                     &QAction::triggered, main, [main, activeProject] {
                         showModalImport<TF_ImportExcel>(main, activeProject);
                     });

    // A new TRiDaS export window each time, shown without waiting, with the keyboard.
    QObject::connect(addAction(exportMenu, QStringLiteral("A_ExportTridas"),
                               QStringLiteral("T&ridas file format")),
                     &QAction::triggered, main, [main, activeProject] {
                         // TRiDaS export windows are built new for each click, unlike the other
                         // exports, which are kept once.
                         auto *window = new TF_ExportTridas(main);
                         window->setAttribute(Qt::WA_DeleteOnClose);
                         window->setProjectSource(activeProject);
                         ShowActivated(window);
                     });
    // Each of the other exports has a slot of its own, so one window of each kind is kept.
    auto exportFH = std::make_shared<QPointer<TF_ExportFH>>();
    QObject::connect(
        addAction(exportMenu, QStringLiteral("A_ExportFH"), QStringLiteral("&Format Heidelberg")),
        &QAction::triggered, main, [main, exportFH, activeProject] {
            showOnce(main, exportFH,
                     [activeProject](TF_ExportFH *w) { w->setProjectSource(activeProject); });
        });
    auto exportTucson = std::make_shared<QPointer<TF_ExportTucson>>();
    QObject::connect(addAction(exportMenu, QStringLiteral("A_ExportTucson"),
                               QStringLiteral("&Tucson file format")),
                     &QAction::triggered, main, [main, exportTucson, activeProject] {
                         showOnce(main, exportTucson, [activeProject](TF_ExportTucson *w) {
                             w->setProjectSource(activeProject);
                         });
                     });
    auto exportHemmenhofen = std::make_shared<QPointer<TF_ExportHemmenhofen>>();
    QObject::connect(addAction(exportMenu, QStringLiteral("A_ExportHemmenhofen"),
                               QStringLiteral("&Hemmenhofen file format")),
                     &QAction::triggered, main, [main, exportHemmenhofen, activeProject] {
                         showOnce(main, exportHemmenhofen,
                                  [activeProject](TF_ExportHemmenhofen *w) {
                                      w->setProjectSource(activeProject);
                                  });
                     });
    auto exportExcel = std::make_shared<QPointer<TF_ExportExcel>>();
    QObject::connect(
        addAction(exportMenu, QStringLiteral("A_ExportExcel"), QStringLiteral("&MS Excel")),
        &QAction::triggered, main, [main, exportExcel, activeProject] {
            showOnce(main, exportExcel,
                     [activeProject](TF_ExportExcel *w) { w->setProjectSource(activeProject); });
        });

    // Without an active project the imports and exports are disabled.
    for (QMenu *menu : {import, exportMenu}) {
        // Recomputed every time the menu opens, because the active project can change between
        // openings.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, activeProject] {
            // An empty activeProject function counts as no project.
            const bool project = activeProject && activeProject() != nullptr;
            for (QAction *action : menu->actions()) {
                // Only marked actions change; any action added to these menus without the mark
                // stays enabled.
                if (action->property(NeedsProject).toBool())
                    action->setEnabled(project);
            }
        });
    }
}
