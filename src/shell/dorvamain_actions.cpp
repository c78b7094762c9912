// The main window's remaining commands (window arrangement, the tool windows, MultiSync
// launchers, in-place editing, export of the project tree, about, reset), the order of the
// menus, and the enabling rules of every command.
#include "shell/dorvamain.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "shell/errorlog.h"
#include "shell/mditiling.h"
#include "shell/projectbrowser.h"
#include "shell/secretstore.h"
#include "shell/seriescalculationsdialog.h"
#include "shell/splash.h"
#include "shell/treeexport.h"
#include "storage/programsettings.h"
#include "widgets/filedialogs.h"
#include "widgets/ruleupdates.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "workspace/clipboardwindow.h"
#include "workspace/projectundo.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// Always leaves a command enabled. Project asks for an active project window. Unlocked asks for
// one whose project is not Locked, so with a locked project open, A_Print stays enabled while
// A_SaveProject is not.
enum class TMainRule { Always, Project, Unlocked };

// Enabling rules of the commands that follow the active project window; commands with
// rules of their own (in-place editing, transforming, the device launchers) are set by
// their own code.
const QHash<QString, TMainRule> &mainActionRules()
{
    // The table is built on the first call only, and later calls return the same object. Commands
    // it does not name keep whatever enabled state their own code gives them.
    static const QHash<QString, TMainRule> rules = [] {
        QHash<QString, TMainRule> r;
        // Every command listed here gets the Project rule.
        for (const char *name : {"A_StatReport",
                                 "A_Monitoring",
                                 "A_GridReport",
                                 "A_CreateRecord",
                                 "A_CreateEmptyRecord",
                                 "A_EditProject",
                                 "A_SearchReplace",
                                 "A_SearchRecords",
                                 "A_CutRecord",
                                 "A_CloseProject",
                                 "A_CGMV",
                                 "A_RecMan",
                                 "A_Print",
                                 "A_ExportTreeasText",
                                 "A_MultiImport",
                                 "A_MultiSync",
                                 "A_MSSingleProbe",
                                 "A_MSCheckPos",
                                 "A_ImportFH",
                                 "A_ImportTucson",
                                 "A_ITRDB",
                                 "A_ImportQRV",
                                 "A_ImportHemmenhofen",
                                 "A_ImportCatras",
                                 "A_ImportRaw",
                                 "A_ImportWinDendro",
                                 "A_ImportVIASDAQ",
                                 "A_ImportTridas",
                                 "A_ImportTellervo",
                                 "A_ImportExcel",
                                 "A_ExportTridas",
                                 "A_ExportFH",
                                 "A_ExportTucson",
                                 "A_ExportHemmenhofen",
                                 "A_ExportExcel",
                                 "A_DeriveEWLW",
                                 "A_RecComm",
                                 "A_EnableInPlaceEditing"})
            r.insert(QLatin1String(name), TMainRule::Project);
        // Saving needs a project that is not locked; every other listed command needs only an open
        // project.
        r.insert(QStringLiteral("A_SaveProject"), TMainRule::Unlocked);
        r.insert(QStringLiteral("A_SaveProjectAs"), TMainRule::Unlocked);
        return r;
    }();
    return rules;
}

// The menu bar's entries in their order (menus by object name, "A_Setup" its own entry).
const char *const MainMenuOrder[] = {"MI_File",     "MI_Edit",   "MI_Import",
                                     "MI_Export",   "MI_Window", "MI_Assistants",
                                     "MI_Projects", "A_Setup",   "MI_Help"};

// Puts a menu's entries into the given order ("-" a separator); entries the list does not
// name follow in the order they had.
void orderMenuEntries(QMenu *menu, std::initializer_list<const char *> order)
{
    // Every entry is taken off the menu first. Separators the menu made itself are deleted, and
    // any other separator is only detached, so separators come back only where the order names
    // "-".
    QList<QAction *> entries;
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        if (!a->isSeparator())
            entries.append(a);
        else if (a->parent() == menu)
            delete a;
    }
    // Each "-" adds a separator, even when the commands around it are absent.
    for (const char *name : order) {
        if (qstrcmp(name, "-") == 0) {
            menu->addSeparator();
            continue;
        }
        // Only the first entry with that object name is placed; a name that matches no entry is
        // skipped.
        for (QAction *a : entries) {
            if (a->objectName() == QLatin1String(name)) {
                menu->addAction(a);
                entries.removeOne(a);
                break;
            }
        }
    }
    // For example, the menu [X, A_CutRecord, A_SearchRecords] with the order {A_SearchRecords,
    // A_CutRecord} becomes A_SearchRecords, A_CutRecord, X.
    menu->addActions(entries);
}

// A menu bar entry that opens a menu is matched by the menu's object name, because the entry's own
// action does not carry it.
QString menuEntryName(const QAction *entry)
{
    return entry->menu() ? entry->menu()->objectName() : entry->objectName();
}

} // namespace

// A command with no menu is owned by the window and added to it, so its key still works.
QAction *TF_DORVAMain::addMainAction(QMenu *menu, const char *name, const QString &caption,
                                     const QKeySequence &key, std::function<void()> run)
{
    // QMenu::addAction gives the new action to the menu, which owns it.
    QAction *a = menu ? menu->addAction(caption) : new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // ApplicationShortcut lets the key fire while any window of the program has the focus,
        // including floating tool windows.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (!menu)
        addAction(a);
    // The window is the context of the connection, so the command stops running once the window is
    // gone. run takes no arguments, and the checked flag of triggered is dropped.
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

// This returns the existing menu of that object name when there is one, so callers can ask for a
// menu in any order without making a second one.
QMenu *TF_DORVAMain::mainMenu(const char *name, const QString &caption)
{
    // findChild searches the menu bar's descendants recursively, so a submenu with that name is
    // found as well.
    if (auto *menu = menuBar()->findChild<QMenu *>(QLatin1String(name)))
        return menu;
    QMenu *menu = menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    // A new menu checks the enabling rules each time it opens.
    connect(menu, &QMenu::aboutToShow, this, &TF_DORVAMain::AM_MainUpdate);
    return menu;
}

// This is called once the other builders have made their menus. It reorders their entries and,
// near its end, hooks up the rule updates.
void TF_DORVAMain::createMainActions()
{
    // Tests set QuitNow beforehand, and only an empty one gets the default, which exits with code
    // 0.
    if (!QuitNow)
        QuitNow = [] { QCoreApplication::exit(0); };
    // This gives the active project window's record manager, or null when no project is open, so
    // each command using it does nothing then.
    const auto activeRecMan = [this]() -> TF_RecordManager * {
        TF_Project *p = ActiveProjectForm();
        return p ? p->RecMan : nullptr;
    };

    // Edit
    QAction *inPlace = addMainAction(MI_Edit, "A_EnableInPlaceEditing",
                                     QStringLiteral("I&n Place editing"), {}, [] {});
    // The checked state is forwarded to the record manager's edit switch. applyMainActionRules
    // reads that state back, so the menu tick follows the switch.
    inPlace->setCheckable(true);
    MI_Edit->insertSeparator(inPlace);
    connect(inPlace, &QAction::triggered, this, [activeRecMan](bool on) {
        if (TF_RecordManager *r = activeRecMan())
            r->SB_Edit->setChecked(on);
    });

    // Export
    addMainAction(mainMenu("MI_Export", QStringLiteral("E&xport")), "A_ExportTreeasText",
                  QStringLiteral("&Export Project structure"), {},
                  [this] { A_ExportTreeasTextExecute(); });

    // Window
    QMenu *window = mainMenu("MI_Window", QStringLiteral("&Window"));
    // F11 flips FullScreen, and the rules then set the tick from that flag, not from the window's
    // state.
    QAction *full = addMainAction(window, "A_FullScreen", QStringLiteral("&Full Screen"),
                                  QKeySequence(Qt::Key_F11), [this] {
                                      FullScreen = !FullScreen;
                                      if (FullScreen)
                                          showFullScreen();
                                      else
                                          showNormal();
                                  });
    full->setCheckable(true);
    // The window is set to the union of every screen's rectangle. Two 1920×1080 screens side by
    // side give (0, 0, 3840×1080).
    addMainAction(window, "A_FullMaximize", QStringLiteral("&Maximize across multiple monitors"),
                  {}, [this] {
                      // A maximized window is first returned to normal before the new geometry is
                      // set.
                      if (isMaximized())
                          showNormal();
                      QRect desktop;
                      for (const QScreen *s : QGuiApplication::screens())
                          desktop |= s->geometry();
                      setGeometry(desktop);
                  });
    window->addSeparator();
    addMainAction(window, "A_Cascade", QStringLiteral("&Cascade"), {},
                  [this] { m_mdi->cascadeSubWindows(); });
    addMainAction(window, "A_TileHorizontally", QStringLiteral("Tile &Horizontally"), {},
                  [this] { TileSubWindows(m_mdi, Qt::Vertical); });
    addMainAction(window, "A_TileVertically", QStringLiteral("&Tile Vertically"), {},
                  [this] { TileSubWindows(m_mdi, Qt::Horizontal); });
    // This toggles the active project's record manager. Its tick comes from that manager's
    // visibility in applyMainActionRules.
    addMainAction(window, "A_RecMan", QStringLiteral("&Record manager"), {}, [activeRecMan] {
        if (TF_RecordManager *r = activeRecMan())
            r->setVisible(!r->isVisible());
    })->setCheckable(true);
    // Shown, the window has the keyboard, as every tool window a command opens.
    const auto toggleShared = [](const char *name) {
        // SharedWindows() may be null; then the command does nothing.
        QWidget *w = SharedWindows() ? SharedWindows()->find(QLatin1String(name)) : nullptr;
        if (w && w->isVisible())
            w->hide();
        else if (w)
            ShowActivated(w);
    };
    // The project data manager's and the notes editor's entries, made with their windows,
    // take their places between the record manager and the clipboard.
    for (const char *name : {"A_RecComm", "A_Notes"}) {
        // These entries exist only if their windows already made them. Moving each one to the end
        // of the Window menu puts them after the record manager.
        if (QAction *a = findChild<QAction *>(QLatin1String(name))) {
            window->removeAction(a);
            window->addAction(a);
        }
    }
    addMainAction(window, "A_Clipboard", QStringLiteral("C&lipboard"), {}, [toggleShared] {
        toggleShared("F_Clipboard");
    })->setCheckable(true);
    addMainAction(window, "A_ErrorLog", QStringLiteral("&System messages"), {}, [toggleShared] {
        toggleShared("F_ErrorLog");
    })->setCheckable(true);

    // Assistants: the record manager's MultiSync in its three kinds.
    QMenu *assistants = MI_Assistants;
    // This is null when the menu is empty, and the insertions below then append.
    QAction *first = assistants->actions().value(0);
    const std::tuple<const char *, QString, int> multiSync[] = {
        {"A_MultiSync", QStringLiteral("&Multisync [n : n]"), 1},
        {"A_MSSingleProbe", QStringLiteral("M&ultisync [1 : n]"), 2},
        {"A_MSCheckPos", QStringLiteral("&Check current positions"), 3}};
    // The tag, 1, 2 or 3, chooses the kind of MultiSync in A_MultiSyncExecute.
    for (const auto &[name, caption, tag] : multiSync) {
        // The init-capture copies tag, because a structured binding cannot be captured directly
        // before C++20.
        QAction *a = addMainAction(nullptr, name, caption, {}, [activeRecMan, tag = tag] {
            if (TF_RecordManager *r = activeRecMan())
                r->A_MultiSyncExecute(tag);
        });
        // The action was added to the window by addMainAction. Here it is moved to the menu,
        // before the first entry that was there, so the three keep their listed order.
        removeAction(a);
        assistants->insertAction(first, a);
    }

    // Help
    QMenu *help = mainMenu("MI_Help", QStringLiteral("&Help"));
    createHelpAction(help);
    // The splash window lives on the stack and is shown modally with the About tag.
    addMainAction(help, "A_About", QStringLiteral("&About this program"), {}, [this] {
        TF_Splash about(this);
        about.Tag = TF_Splash::AboutTag;
        ExecDialog(&about);
    });
    help->addSeparator();
    addMainAction(help, "A_ResetAllSettings",
                  QStringLiteral("R&eset all settings to default values"), {},
                  [this] { A_ResetAllSettingsExecute(); });

    // Without a menu: "Undo" (Ctrl+Z; a text field with the focus takes the key first and
    // undoes its own typing) and the series calculations.
    addMainAction(nullptr, "A_Undo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                  [this] {
                      // With no project open, Ctrl+Z does nothing; applyMainActionRules also
                      // disables it then.
                      if (TF_Project *p = ActiveProjectForm())
                          UndoProject(*p);
                  });
    addMainAction(nullptr, "A_SeriesCalculations", QStringLiteral("Series calculations"), {},
                  [this] { A_SeriesCalculationsExecute(); });

    // Without a menu: the records of a project file, without their groups, in a new project
    // window.
    addMainAction(nullptr, "A_ImportDORVAProject", QStringLiteral("DORVA project data"), {},
                  [this] {
                      // The browser opens in records-only mode, but the user can change that.
                      // LoadProject gets the mode the browser reports, not a fixed true.
                      TF_LoadProject browser(this);
                      browser.setRecordsOnly(true);
                      // A cancelled dialog or an empty file name loads nothing.
                      if (ExecDialog(&browser) == QDialog::Accepted && !browser.FileName.isEmpty())
                          LoadProject(browser.FileName, browser.recordsOnly());
                  });

    // Entries made by the windows' own code, in the menus' order.
    orderMenuEntries(mainMenu("MI_Edit", QStringLiteral("&Edit")),
                     {"A_SearchRecords", "A_SearchReplace", "A_CutRecord", "A_TransformRecords",
                      "A_EditProject", "A_EditLocation", "A_EditSpecies", "A_EditKeyList",
                      "A_EditHeaderTemplates", "A_CreateRecord", "A_CreateEmptyRecord", "-",
                      "A_EnableInPlaceEditing"});
    // The MultiSync entries inserted above are moved again here into this order.
    orderMenuEntries(MI_Assistants,
                     {"A_MultiSync", "A_MSSingleProbe", "A_MSCheckPos", "A_CGMV", "A_QualAss",
                      "A_EditMissingRings", "A_DeriveEWLW", "-", "A_GridReport", "A_StatReport",
                      "A_Monitoring"});
    orderMenuEntries(help, {"A_Help", "A_About", "A_CheckUpdates", "-", "A_ResetAllSettings"});
    orderMenuEntries(mainMenu("MI_Import", QStringLiteral("&Import")),
                     {"A_ImportFH", "A_ImportTucson", "A_ITRDB", "A_Vantrel", "A_ImportQRV",
                      "A_MultiImport", "A_ImportHemmenhofen", "A_ImportCatras", "A_ImportRaw",
                      "A_ImportWinDendro", "A_ImportVIASDAQ", "A_ImportTridas",
                      "A_ImportTellervo", "A_ImportExcel", "-", "A_Mitutoyo", "A_QuadraCheck"});
    orderMenuEntries(mainMenu("MI_Export", QStringLiteral("E&xport")),
                     {"A_ExportTridas", "A_ExportFH", "A_ExportTucson", "A_ExportHemmenhofen",
                      "A_ExportExcel", "A_ExportTreeasText"});

    // The tool bar must come after the menus, since it takes its commands from them by object
    // name.
    createToolBar();

    // The menu bar in its order.
    QList<QAction *> entries = menuBar()->actions();
    // Each named entry is moved to the end in the list's order. Unnamed entries stay in front:
    // [MI_Help, MI_File, X] becomes X, MI_File, MI_Help.
    for (const char *name : MainMenuOrder) {
        for (QAction *entry : entries) {
            if (menuEntryName(entry) == QLatin1String(name)) {
                menuBar()->removeAction(entry);
                menuBar()->addAction(entry);
            }
        }
    }
    // The rules follow every change the user or the program makes, and are checked again
    // whenever a menu opens (once: a menu made later by mainMenu() is connected there).
    m_ruleActions = {};
    FollowRules(this, [this] { AM_MainUpdate(); });
    QList<QMenu *> menus;
    for (QAction *entry : menuBar()->actions())
        if (entry->menu())
            menus.append(entry->menu());
    // This walks the menus and their submenus breadth-first, so nested menus also check the rules
    // when they open.
    while (!menus.isEmpty()) {
        QMenu *menu = menus.takeFirst();
        // UniqueConnection keeps menus from mainMenu(), which are already connected, from updating
        // twice per opening.
        connect(menu, &QMenu::aboutToShow, this, &TF_DORVAMain::AM_MainUpdate,
                Qt::UniqueConnection);
        for (QAction *a : menu->actions())
            if (a->menu())
                menus.append(a->menu());
    }
}

// Each command is the same action as its menu entry, so enabling and ticks match in both places.
void TF_DORVAMain::createToolBar()
{
    // The imports and exports of the menus, as icons; the bar stays under the menu bar.
    ATB = new QToolBar(QStringLiteral("ATB"), this);
    ATB->setObjectName(QStringLiteral("ATB"));
    ATB->setMovable(false);
    ATB->setFloatable(false);
    ATB->setAllowedAreas(Qt::TopToolBarArea);
    ATB->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ATB->setIconSize(QSize(24, 24));
    ATB->setContextMenuPolicy(Qt::PreventContextMenu);
    // The bar cannot be hidden: its toggle action is hidden, and the context menu is turned off
    // above.
    ATB->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ATB);
    const std::pair<const char *, const char *> entries[] = {
        {"A_ImportTellervo", "import-tellervo"},
        {"A_ImportTridas", "import-tridas"},
        {"A_ImportFH", "import-heidelberg"},
        {"A_ImportTucson", "import-tucson"},
        {"A_ImportCatras", "import-catras"},
        {"A_ImportHemmenhofen", "import-hemmenhofen"},
        {"A_ImportRaw", "import-raw"},
        {"A_ImportWinDendro", "import-windendro"},
        {"A_ImportExcel", "import-excel"},
        {"A_ITRDB", "import-itrdb"},
        {"A_ImportQRV", "import-qrv"},
        {"A_Vantrel", "import-vantrel"},
        {"-", nullptr},
        {"A_ExportTridas", "export-tridas"},
        {"A_ExportFH", "export-heidelberg"},
        {"A_ExportHemmenhofen", "export-hemmenhofen"},
        {"A_ExportTucson", "export-tucson"},
        {"A_ExportExcel", "export-excel"},
    };
    // A null icon marks the separator, which is added even when no command on either side exists.
    for (const auto &[name, icon] : entries) {
        if (!icon) {
            ATB->addSeparator();
            continue;
        }
        // A command that was not made, such as one a build lacks, is left off the bar.
        QAction *a = findChild<QAction *>(QLatin1String(name));
        if (!a)
            continue;
        // The icon is loaded from the resource path ":/icons/<name>.svg".
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        ATB->addAction(a);
    }
}

// The area is a child that Qt deletes after this body, when only the QMainWindow part of the
// object is left.
TF_DORVAMain::~TF_DORVAMain()
{
    // The area tells of its windows while it goes; this window is no longer there to hear.
    disconnect(m_mdi, nullptr, this, nullptr);
}

// This gives every command named in the rules table its enabled state, then sets the ticks of the
// checkable commands and the state of Undo.
void TF_DORVAMain::applyMainActionRules()
{
    TF_Project *p = ActiveProjectForm();
    // Unlocked is false with no project, so the Unlocked rule also needs an open project.
    const bool unlocked = p && !p->Project()->Locked;
    const QHash<QString, TMainRule> &rules = mainActionRules();
    for (QAction *a : ruleActions().all) {
        const auto it = rules.find(a->objectName());
        if (it == rules.end())
            continue;
        // For example, with no project open, only rules of kind Always enable a command; every
        // Project and Unlocked command is disabled.
        a->setEnabled(it.value() == TMainRule::Always ||
                      (it.value() == TMainRule::Project ? p != nullptr : unlocked));
    }
    const auto check = [this](const QString &name, bool on) {
        if (QAction *a = ruleAction(name))
            a->setChecked(on);
    };
    const QWidget *log =
        SharedWindows() ? SharedWindows()->find(QStringLiteral("F_ErrorLog")) : nullptr;
    const QWidget *clip =
        SharedWindows() ? SharedWindows()->find(QStringLiteral("F_Clipboard")) : nullptr;
    check(QStringLiteral("A_ErrorLog"), log && log->isVisible());
    check(QStringLiteral("A_Clipboard"), clip && clip->isVisible());
    // With no project or no record manager, the entry is unticked.
    check(QStringLiteral("A_RecMan"), p && p->RecMan && p->RecMan->isVisible());
    check(QStringLiteral("A_EnableInPlaceEditing"),
          p && p->RecMan && p->RecMan->SB_Edit->isChecked());
    check(QStringLiteral("A_FullScreen"), FullScreen);
    // Undo is not in the rules table, so its state is set here from the project's undo history.
    if (QAction *undo = ruleAction(QStringLiteral("A_Undo")))
        undo->setEnabled(p && CanUndo(*p));
}

// QPointer turns null when its action is deleted; that is how a command that went is noticed.
const TF_DORVAMain::RuleActions &TF_DORVAMain::ruleActions()
{
    // The rules run after every click and key: the commands are gathered once, not searched
    // for among all the windows' objects each time. The menus are complete once the window
    // is built; a command that went makes them gathered again.
    const bool stale = m_ruleActions.all.isEmpty() ||
                       std::any_of(m_ruleActions.all.cbegin(), m_ruleActions.all.cend(),
                                   [](const QPointer<QAction> &a) { return a.isNull(); });
    // An empty list also counts as stale, so it is gathered again on the next call.
    if (stale) {
        m_ruleActions = {};
        for (QAction *a : mainActions()) {
            m_ruleActions.all.append(a);
            // The first action of a name wins. The window's own actions come first in mainActions,
            // before the menus.
            if (!m_ruleActions.byName.contains(a->objectName()))
                m_ruleActions.byName.insert(a->objectName(), a);
        }
    }
    return m_ruleActions;
}

// The lookup goes through ruleActions, so a stale list is gathered again first.
QAction *TF_DORVAMain::ruleAction(const QString &name)
{
    return ruleActions().byName.value(name);
}

void TF_DORVAMain::A_SeriesCalculationsExecute()
{
    TF_Project *p = ActiveProjectForm();
    if (!p)
        return;
    // The dialog frees itself when it is closed.
    ExecDialog(new TF_SeriesCalculations(p, this));
}

// The result holds the window's own actions, then the menu bar entries that are not menus (such as
// A_Setup), then the menus' entries breadth-first, without separators or submenu entries.
QList<QAction *> TF_DORVAMain::mainActions() const
{
    // These are the commands added without a menu, such as A_Undo.
    QList<QAction *> out = actions();
    QList<QMenu *> menus;
    // A menu bar entry without a menu is appended without the duplicate check that menu entries
    // get below.
    for (QAction *entry : menuBar()->actions()) {
        if (entry->menu())
            menus.append(entry->menu());
        else
            out.append(entry);
    }
    // A command on several menus is listed once, at its first place.
    while (!menus.isEmpty()) {
        QMenu *menu = menus.takeFirst();
        for (QAction *a : menu->actions()) {
            if (a->menu())
                menus.append(a->menu());
            else if (!a->isSeparator() && !out.contains(a))
                out.append(a);
        }
    }
    return out;
}

// This writes the record tree of the active project as shown: visible columns only, in their
// on-screen order.
void TF_DORVAMain::A_ExportTreeasTextExecute()
{
    TF_Project *p = ActiveProjectForm();
    if (!p || !p->RecMan)
        return;
    TFileDialogRequest request;
    request.caption = QStringLiteral("Export to HTML");
    request.filter =
        QStringLiteral("HTML files (*.html);;Ritch Text Format (*.rtf);;Comma separated (*.txt)");
    request.defaultSuffix = QStringLiteral("html");
    request.start = Globals().DataFolderPath;
    // An empty path means the user cancelled.
    const QString path = AskSaveFileOfType(this, request).path;
    if (path.isEmpty())
        return;
    QTreeView *tree = p->RecMan->VST_Records;
    QList<int> columns;
    const QHeaderView *header = tree->header();
    // Columns go in visual order and hidden ones are skipped. With logical columns 0, 1 and 2,
    // column 2 dragged to the front and column 1 hidden, the list is [2, 0].
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    // The format is chosen from the chosen path by TreeExport::formatOf.
    const QByteArray data = TreeExport::render(*tree->model(), columns, TreeExport::formatOf(path));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and the target is replaced only on commit. If opening
    // fails, nothing is written; after any failure, the existing file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        Questions().error(QStringLiteral("Error writing ") + path + QStringLiteral(": ") +
                          file.errorString());
}

// Unsaved projects are handled first, then the reset is confirmed. The settings are deleted, then
// the stored passwords, and only then does the program end.
void TF_DORVAMain::A_ResetAllSettingsExecute()
{
    // Projects with unsaved changes first: the program ends without its usual questions.
    for (TF_Project *p : projectWindows()) {
        // Only projects with unsaved changes are asked about.
        if (!p->Changed)
            continue;
        // Yes saves and goes on to the next project, No leaves the changes, and any other answer
        // ends the reset.
        switch (Questions().askYesNoCancel(QStringLiteral("The project ") + p->Project()->Name +
                                           QStringLiteral(" is not saved!\r\nSave now?"))) {
        case TModalResult::Yes:
            // A failed or cancelled save stops the reset before anything is deleted.
            if (!SaveProject(p))
                return;
            break;
        case TModalResult::No:
            break;
        default:
            return;
        }
    }
    if (!Questions().confirm(QStringLiteral("This will reset all program settings to default "
                                            "values and close the program.\r\nContinue?")))
        return;
    // This happens only after every question has been answered and the reset confirmed.
    DeleteAllSettings();
    // Nothing may write the settings back now.
    LoadSettingsOnShow = false;
    // The passwords and the link's token live in the keyring, which the next start would read
    // back; the program ends once the keyring has let them go.
    ForgetPasswords(SecretStore(), Globals().Settings, [window = QPointer(this)](bool) {
        // The QPointer guards against a window that has been destroyed by the time the keyring
        // answers. The flag the callback gets is ignored, so the program ends either way.
        if (window && window->QuitNow)
            window->QuitNow();
    });
}
