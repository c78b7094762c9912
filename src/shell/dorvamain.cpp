/*
 * Builds the main window around a project area whose sub-windows hold project windows. Project
 * files reach it from the command line, from a second start and by drag-and-drop. The first show
 * runs the start sequence once: settings, recent files, list files and the command-line file. Then
 * come the start questions, which wait for the splash: file association, an update offer once the
 * start's update check has answered, then version information. Closing asks every project before
 * any window closes, and only runs that loaded the settings store them.
 */
#include "shell/dorvamain.h"

#include "storage/fileassociation.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "devices/companionlink.h"
#include "exchange/ui/checkforupdateswindow.h"
#include "exchange/ui/exchangemenus.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/wincolor.h"
#include "shell/curtain.h"
#include "shell/projectsubwindow.h"
#include "shell/secretstore.h"
#include "shell/splash.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "storage/listfiles.h"
#include "storage/programsettings.h"
#include "storage/utilities.h"
#include "widgets/projectarea.h"
#include "widgets/sharedwindows.h"
#include "widgets/windowhelpers.h"
#include "workspace/editnotes.h"
#include "workspace/graphcontrols.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/reportactions.h"

#include <QPointer>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QToolButton>
#include <QUrl>

namespace dorvamain_detail {
// Looks up the one shared notes editor by object name. Every caller here checks for null, which is
// what comes back when no shared editor exists.
TF_EditNotes *notesEditor()
{
    return SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"));
}
} // namespace dorvamain_detail

TF_DORVAMain::TF_DORVAMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_DORVAMain"));
    setWindowTitle(QStringLiteral("DORVA 5"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/dorva5.svg")));
    setMinimumSize(800, 600);
    m_mdi = new TProjectArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_mdi);
    // The notes editor follows the project window the user turns to (the Projects menu, a
    // click on its frame), not only selections in its tree.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *sub) {
        // Qt passes null when no sub-window is active any more. Windows that hold no project do
        // not reach the notes editor either.
        auto *project = sub ? qobject_cast<TF_Project *>(sub->widget()) : nullptr;
        TF_EditNotes *notes = dorvamain_detail::notesEditor();
        if (project && notes)
            notes->projectActivated(project);
    });

    // The white curtain over the project windows while a project file loads.
    Panel1 = new TCurtain(m_mdi);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    // Menus that these calls add to the menu bar appear in call order. The exchange and report
    // menus get a function rather than a window, so each action works on whichever project is
    // active when it fires.
    createFileMenu();
    createEditMenu();
    createRecordActions();
    createSetupActions();
    AddExchangeMenus(this, [this]() -> IProjectWindow * { return ActiveProjectForm(); });
    createMeasuringActions();
    createWindowMenu();
    createAssistantsMenu();
    AddReportActions(this, m_mdi, [this] { return ActiveProjectForm(); });
    MI_Projects = menuBar()->addMenu(QStringLiteral("&Projects"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MI_Help"));
    QAction *checkUpdates = help->addAction(QStringLiteral("&Check for updates"));
    checkUpdates->setObjectName(QStringLiteral("A_CheckUpdates"));
    connect(checkUpdates, &QAction::triggered, this, &TF_DORVAMain::A_CheckUpdatesExecute);
    MI_Projects->setObjectName(QStringLiteral("MI_Projects"));
    createSetupMenuEntry();
    createMainActions();

    // FormShow takes the interval from the settings, and showEvent starts the timer only when that
    // interval is positive.
    T_Backup = new QTimer(this);
    T_Backup->setObjectName(QStringLiteral("T_Backup"));
    connect(T_Backup, &QTimer::timeout, this, &TF_DORVAMain::T_BackupTimer);
    T_QRVKeepAlive = new QTimer(this);
    T_QRVKeepAlive->setObjectName(QStringLiteral("T_QRVKeepAlive"));
    T_QRVKeepAlive->setInterval(1000);
    createCompanionLink();

    // These are application shortcuts, so Ctrl+Shift with Home or an arrow key reaches
    // ProjectShortcut from any active window of the program, not only while the main window has
    // focus.
    for (const int key : {Qt::Key_Home, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] { ProjectShortcut(key); });
    }

    createDataFolders();
    watchWindowReactions();
    setAcceptDrops(true);
    // x2 and y2 are the width and height that closeEvent stores from m_normalBounds.
    resize(Globals().Settings.x2, Globals().Settings.y2);
}

void TF_DORVAMain::createWindowMenu()
{
    MI_Window = menuBar()->addMenu(QStringLiteral("&Window"));
    MI_Window->setObjectName(QStringLiteral("MI_Window"));
    A_Notes = MI_Window->addAction(QStringLiteral("&Notes"));
    A_Notes->setObjectName(QStringLiteral("A_Notes"));
    A_Notes->setShortcut(QKeySequence(Qt::Key_F9));
    A_Notes->setShortcutContext(Qt::ApplicationShortcut);
    A_Notes->setCheckable(true);
    // The check mark follows the editor, which its own close button can hide too: the
    // action shows it when it is hidden and hides it when it is shown.
    connect(A_Notes, &QAction::triggered, this, [this] {
        TF_EditNotes *notes = dorvamain_detail::notesEditor();
        // A missing editor counts as hidden, so the action asks for it to be shown; A_NotesExecute
        // then returns without doing anything.
        A_NotesExecute(!notes || !notes->isVisible());
    });
    // The check mark shows whether the notes editor is visible.
    connect(MI_Window, &QMenu::aboutToShow, this, [this] {
        TF_EditNotes *notes = dorvamain_detail::notesEditor();
        A_Notes->setChecked(notes && notes->isVisible());
    });
}

void TF_DORVAMain::A_NotesExecute(bool show)
{
    TF_EditNotes *notes = dorvamain_detail::notesEditor();
    if (!notes)
        return;
    if (show) {
        notes->setDocked(true);
        notes->show();
        // Shown to be typed into.
        notes->takeKeyboard();
    } else {
        notes->setDocked(false);
        notes->hide();
    }
    // The tick follows the editor's actual visibility after the call, not the requested state.
    A_Notes->setChecked(notes->isVisible());
}

void TF_DORVAMain::createDataFolders()
{
    // The path is stored in the globals first, because loadListFiles reads it from there. Each
    // folder that EnsureDataFolders returns gets its own message.
    Globals().DataFolderPath = GetDataFolder();
    for (const QString &folder : EnsureDataFolders(Globals().DataFolderPath))
        Questions().information(QStringLiteral("Error creating directory ") +
                                QDir::toNativeSeparators(folder));
}

QString TF_DORVAMain::joinedCommandLine(const QStringList &parameters)
{
    // Nothing goes between the parts: ["a", "b.d4p"] gives "ab.d4p", and an empty list gives an
    // empty string.
    return parameters.join(QString());
}

void TF_DORVAMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent comes again each time the window is shown after being hidden or minimized; the
    // start sequence runs only on the first.
    if (m_shown)
        return;
    m_shown = true;
    // An exception from the start sequence is only logged, so the steps below still run.
    try {
        FormShow();
    } catch (const std::exception &e) {
        AddLogEntry(TLogType::Error, QString::fromUtf8(e.what()));
    }
    // Whatever happened above: show the project windows, let the splash go, start timers.
    for (QMdiSubWindow *w : m_mdi->subWindowList())
        w->show();
    if (Splash)
        Splash->startFade();
    m_keepAliveDue = true;
    followCompanionConnections();
    // Without loaded settings, FormShow never sets the interval. It stays at Qt's default of 0,
    // and the timer is not started.
    if (T_Backup->interval() > 0)
        T_Backup->start();
}

void TF_DORVAMain::FormShow()
{
    StartedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    AddLogEntry(TLogType::Information, QStringLiteral("DORVA5 started"));
    // An empty working directory means the current one. With no command line the name is empty.
    const QString fileName = absoluteCommandLineFile(CommandLine, QString());
    if (LoadSettingsOnShow) {
        readSettingsOnce();
        // The keyring may answer later; a link open to other machines then takes the token.
        LoadPasswords(SecretStore(), Globals().Settings, [window = QPointer(this)] {
            if (window && Globals().Settings.QRVRewire_AllowAnyIP)
                window->restartCompanionLink();
        });
        T_Backup->setInterval(Globals().Settings.backupIntervalMs());
        if (TF_EditNotes *notes = dorvamain_detail::notesEditor())
            notes->applySettings();
    }
    restartCompanionLink();
    m_mdi->setBackground(
        wincolor::toQColor(Globals().ProgramColors[ColorRole::MainWindowBackground]));
    if (LoadSettingsOnShow) {
        TExtRegistry store;
        RecentFiles.load(store);
    }
    if (Globals().Settings.CreateProjectOnStartup)
        NewProjectWindow();
    UpdateRecentFiles();
    loadListFiles();
    // A name that is not an existing file is passed over here without a message.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
        LoadProject(fileName, false);
    checkForUpdatesOnStart();
    // The questions of the start wait until the main window is on the screen and the
    // splash has gone.
    if (LoadSettingsOnShow) {
        const auto ask = [this] { askStartQuestions(); };
        // The single-shot connection is dropped after the splash's first finished signal. Without
        // a visible splash, a zero timer still holds the questions back until control returns to
        // the event loop.
        if (Splash && Splash->isVisible())
            connect(Splash, &QDialog::finished, this, ask, Qt::SingleShotConnection);
        else
            QTimer::singleShot(0, this, ask);
    }
}

void TF_DORVAMain::askStartQuestions()
{
    if (CheckAssociationOnShow)
        offerFileAssociation(TFileAssociation());
    // This method and the update check's answer both call askUpdateThenVersionQuestions, and only
    // the later of the two goes on. If the check answers first, its call returns because this flag
    // is still false, and the call below then proceeds. If the questions come first, the call
    // below returns while the check is running, and the check's answer proceeds.
    m_updateQuestionsDue = true;
    askUpdateThenVersionQuestions();
}

void TF_DORVAMain::askUpdateThenVersionQuestions()
{
    // Only after the file association's question, and once the update check has answered.
    if (!m_updateQuestionsDue || m_startUpdateCheckRunning)
        return;
    // The flag is cleared before asking, so a later call cannot ask a second time.
    m_updateQuestionsDue = false;
    if (m_startUpdateAvailable)
        offerUpdate();
    askForVersionInformation();
}

void TF_DORVAMain::askForVersionInformation()
{
    // The settings store this build as the last run's when the program ends.
    const TGlobals &g = Globals();
    // Asked only when this build is newer than the one the settings hold from the last run.
    if (g.Settings.LastRunBuild >= g.ProgramBuild)
        return;
    if (Questions().confirm(QStringLiteral(
            "Do you want to connect to the QUILMET homepage and display version information?")))
        OpenInWebBrowser(g.Settings.UpdateServer);
}

void TF_DORVAMain::offerFileAssociation(const TFileAssociation &association)
{
    if (association.IsFileAssociationSet())
        return;
    TExtRegistry store;
    // A missing value reads as true, so the question keeps coming until "Do not ask again" has
    // been stored.
    if (!store.ReadBool(AskFileAssociationValue, true))
        return;
    TYesNoDaRequest request;
    request.message = QStringLiteral("Files with the extension .d4p are currently not "
                                     "associated with DORVA5\r\nDo you want to change "
                                     "the file association now?");
    request.b1Caption = QStringLiteral("&Yes");
    request.b2Caption = QStringLiteral("&No");
    request.checkCaption = QStringLiteral("Do not ask again");
    const TCheckedAnswer answer = Questions().yesNoDa(request);
    // The check box is stored only with an answer other than Yes. After Yes nothing is written,
    // and the question can come again in a later run.
    if (answer.result != TModalResult::Yes) {
        if (answer.checked)
            store.WriteBool(AskFileAssociationValue, false);
        return;
    }
    QString error;
    // When there is an error text, it follows the message on a new line.
    if (!association.RegisterFileAssociation(&error))
        Questions().error(QStringLiteral("Error setting file association!") +
                          (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
}

void TF_DORVAMain::checkForUpdatesOnStart()
{
    // The shared update window asks. Runs that bring their own settings or build no shared
    // windows (tests) never go out.
    auto *updates = SharedWindow<TF_CheckForUpdates>(QStringLiteral("F_CheckForUpdates"));
    // When the check is skipped here, the running flag is not set, so the start questions do not
    // wait for an answer.
    if (!LoadSettingsOnShow || !Globals().Settings.AutoCheckUpdates || !updates)
        return;
    // The flag is set before the request, so start questions that come meanwhile wait for the
    // answer. The single-shot connection handles only the first checked signal.
    m_startUpdateCheckRunning = true;
    connect(
        updates, &TF_CheckForUpdates::checked, this,
        [this](bool available) {
            m_startUpdateCheckRunning = false;
            m_startUpdateAvailable = available;
            askUpdateThenVersionQuestions();
        },
        Qt::SingleShotConnection);
    updates->IsUpdateAvailable();
}

void TF_DORVAMain::offerUpdate()
{
    auto *updates = SharedWindow<TF_CheckForUpdates>(QStringLiteral("F_CheckForUpdates"));
    if (!updates)
        return;
    const TCheckedAnswer answer = Questions().askYesNoWithCheckBox(
        QStringLiteral("Search for updates"),
        QStringLiteral("An update for this program is available for downloading!\r\n"
                       "Do you want to open its information page now?"),
        QStringLiteral("Search for updates upon program start"));
    // The check box replaces the automatic-check setting, whatever the answer.
    Globals().Settings.AutoCheckUpdates = answer.checked;
    if (answer.result == TModalResult::Yes)
        updates->openInfoPage();
}

void TF_DORVAMain::A_CheckUpdatesExecute()
{
    for (TF_Project *p : projectWindows()) {
        if (!p->IsPrintProject) {
            Questions().warning(QStringLiteral("Please close all projects before proceeding!"));
            return;
        }
    }
    auto *updates = SharedWindow<TF_CheckForUpdates>(QStringLiteral("F_CheckForUpdates"));
    // With no shared window, a new one is made for this request and deleted when it closes.
    if (!updates) {
        updates = new TF_CheckForUpdates(this);
        updates->setAttribute(Qt::WA_DeleteOnClose);
    }
    updates->open();
    FitFormToDesktop(this);
}

void TF_DORVAMain::loadListFiles()
{
    // The lists the settings name by default live in the data folder; a first start puts the
    // shipped ones there. A list file that the settings name but that is missing is said in
    // the log (its settings page says it too); a broken one is logged and leaves its list as
    // it was.
    const TGlobalSettings &s = Globals().Settings;
    const QStringList shipped = ShippedDataFolders();
    const auto load = [&shipped](const QString &path, int (*loader)(const QString &, QString *),
                                 const QString &listName) {
        if (path.isEmpty())
            return;
        QString problem;
        // A failure without a problem text is not logged; the file check below still decides.
        if (!ProvideShippedFile(path, Globals().DataFolderPath, shipped, &problem) &&
            !problem.isEmpty())
            AddLogEntry(TLogType::Notice, problem);
        if (!QFileInfo(path).isFile()) {
            AddLogEntry(TLogType::Notice, MissingListFileMessage(listName, path));
            return;
        }
        QString message;
        // A negative result means the list could not be loaded, and the loader's message is logged
        // as an error.
        if (loader(path, &message) < 0)
            AddLogEntry(TLogType::Error, message);
    };
    load(s.SpeciesList, &LoadSpeciesList, QStringLiteral("species list"));
    load(s.LocationList, &LoadLocationList, QStringLiteral("location list"));
    load(s.KeyfieldList, &LoadKeyfieldList, QStringLiteral("key field list"));
}

QList<TF_Project *> TF_DORVAMain::projectWindows() const
{
    // Kept in the area's order. Sub-windows whose widget is not a project window are skipped.
    QList<TF_Project *> out;
    for (QMdiSubWindow *w : m_mdi->subWindowList()) {
        if (auto *p = qobject_cast<TF_Project *>(w->widget()))
            out.append(p);
    }
    return out;
}

TF_Project *TF_DORVAMain::ActiveProjectForm() const
{
    QMdiSubWindow *w = m_mdi->activeSubWindow();
    // With no active sub-window, the most recently activated one stands in. The result is null
    // when that window holds no project.
    if (!w) {
        const auto list = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        w = list.isEmpty() ? nullptr : list.last();
    }
    return w ? qobject_cast<TF_Project *>(w->widget()) : nullptr;
}

TF_Project *TF_DORVAMain::FindProjectByFilename(const QString &fileName) const
{
    // The loop does not stop at a match, so when several windows hold one file, the last in the
    // area's order is returned.
    TF_Project *found = nullptr;
    for (TF_Project *p : projectWindows()) {
        if (p->Project()->Filename == fileName)
            found = p;
    }
    return found;
}

TF_Project *TF_DORVAMain::NewProjectWindow()
{
    // The number is the count of open project windows plus one: with two open, the new one gets 3.
    auto *project = new TF_Project(int(projectWindows().size()) + 1);
    project->setAttribute(Qt::WA_DeleteOnClose);
    showProjectWindow(project);
    UpdateProjectList();
    if (TF_EditNotes *notes = dorvamain_detail::notesEditor())
        notes->EditObject(project);
    return project;
}

void TF_DORVAMain::showProjectWindow(TF_Project *project)
{
    auto *frame = new TProjectSubWindow;
    frame->setWidget(project);
    // Tab goes round the project window and on to the notes docked below it.
    frame->leave = [](bool forward) {
        TF_EditNotes *notes = dorvamain_detail::notesEditor();
        return notes && notes->takeTabFrom(forward);
    };
    QMdiSubWindow *sub = m_mdi->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+W is "Close Project" (with its question); the frame's own close keeps Ctrl+F4,
    // as two actions on one key would leave the key doing nothing.
    if (QMenu *menu = sub->systemMenu()) {
        const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
        for (QAction *a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            // removeAll returns how many entries it took out, so only actions that carried Ctrl+W
            // get their shortcuts set again.
            if (keys.removeAll(closeKey) > 0)
                a->setShortcuts(keys);
        }
    }
    connect(project, &TF_Project::projectListChanged, this, &TF_DORVAMain::UpdateProjectList);
    project->SaveProject = [this](TF_Project *w) { return SaveProject(w); };
    // The Projects menu is rebuilt from a zero timer, on a later turn of the event loop, rather
    // than inside the destroyed signal.
    connect(project, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &TF_DORVAMain::UpdateProjectList); });
    if (Globals().Settings.OpenProjectsMaximized)
        sub->showMaximized();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    // The keyboard goes there too: when the main window becomes active, the area brings
    // the window holding the focus to the front, which would be an earlier one.
    if (project->RecMan && project->RecMan->VST_Records)
        project->RecMan->VST_Records->setFocus(Qt::OtherFocusReason);
    else
        sub->setFocus(Qt::OtherFocusReason);
}

// Returns true only for Home, Up and Down. Left and Right return false even after moving the
// sample, and the shortcuts that call this ignore the result.
bool TF_DORVAMain::ProjectShortcut(int key)
{
    TF_Project *project = ActiveProjectForm();
    if (!project || !project->RecMan)
        return false;
    TF_RecordManager *recMan = project->RecMan;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Home passes 0 and Up or Down pass their own key code. The reset button is enabled in
        // each case, Home included.
        recMan->ChangeVerticalShift(key == Qt::Key_Home ? 0 : key);
        project->FW_GraphControls->SB_ResetVerticalShift->setEnabled(true);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        TRecord *sample = project->Project()->Sample;
        // Moving with the arrows needs extended record scrolling in the settings and a sample
        // record.
        if (!Globals().Settings.ExtendedRecordScrolling || !sample)
            return false;
        // Left moves the sample by -1 and Right by +1. The date field then shows its new date, and
        // projectChanged takes the project's one change path.
        recMan->MoveRecord(sample, key == Qt::Key_Left ? -1 : 1, 0);
        recMan->showSampleDate(sample->DData()->Date());
        project->projectChanged();
        return false;
    }
    default:
        return false;
    }
}

void TF_DORVAMain::UpdateProjectList()
{
    MI_Projects->clear();
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    TF_Project *active = ActiveProjectForm();
    for (int i = 0; i < subs.size(); ++i) {
        auto *p = qobject_cast<TF_Project *>(subs[i]->widget());
        if (!p || p->IsPrintProject || p->Closing)
            continue;
        const TProject *data = p->Project();
        // Example: a project "Oak" without a file reads "Oak [not saved]"; with file p.d4p it
        // reads "Oak [p.d4p]".
        const QString caption =
            data->Name + (data->Filename.isEmpty() ? QStringLiteral(" [not saved]")
                                                   : QStringLiteral(" [") + data->Filename +
                                                         QStringLiteral("]"));
        QAction *a = MI_Projects->addAction(caption);
        a->setCheckable(true);
        a->setChecked(p == active);
        QMdiSubWindow *sub = subs[i];
        // tickActiveProject compares the active project's parent widget with the sub-window kept
        // in each action's data.
        a->setData(QVariant::fromValue<QObject *>(sub));
        connect(a, &QAction::triggered, this, [this, sub] {
            m_mdi->setActiveSubWindow(sub);
            tickActiveProject();
        });
    }
}

void TF_DORVAMain::tickActiveProject()
{
    // Only the ticks: the list itself is rebuilt when windows come and go, and an entry's
    // own click ends up here.
    TF_Project *active = ActiveProjectForm();
    QObject *activeSub = active ? active->parentWidget() : nullptr;
    for (QAction *a : MI_Projects->actions())
        a->setChecked(activeSub && a->data().value<QObject *>() == activeSub);
}


void TF_DORVAMain::AcceptFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // The suffix check ignores case, so "a.D4p" passes. A wrong file gets its error, and the
        // remaining paths are still loaded.
        if (QFileInfo(path).suffix().toUpper() != QLatin1String("D4P")) {
            Questions().error(QStringLiteral("This is not a DORVA project file!"));
            continue;
        }
        LoadProject(path, false);
    }
}

void TF_DORVAMain::OINewInstanceLoad(const QStringList &arguments,
                                     const QString &workingDirectory)
{
    // The arguments are one file name, joined as at the first start; a relative one
    // means a file in the folder the second start was made in.
    const QString path = absoluteCommandLineFile(arguments, workingDirectory);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Questions().information(QStringLiteral("Error loading file\r\n") + path +
                                QStringLiteral("\r\nPlease load this file using \"File/"
                                               "Open project\" from the main menu!"));
        return;
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    openOrActivate(path);
}

QString TF_DORVAMain::absoluteCommandLineFile(const QStringList &parameters,
                                              const QString &workingDirectory)
{
    const QString joined = joinedCommandLine(parameters);
    // An empty name stays empty. absoluteFilePath would otherwise turn it into the base folder
    // itself, and callers test for empty.
    if (joined.isEmpty())
        return joined;
    // Example: base "/w" and joined "a/../p.d4p" give "/w/p.d4p"; an absolute joined name ignores
    // the base.
    const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
    return QDir::cleanPath(base.absoluteFilePath(joined));
}

void TF_DORVAMain::closeEvent(QCloseEvent *event)
{
    // Every project is asked before any goes, so that a refusal keeps them all.
    const QList<TF_Project *> projects = projectWindows();
    for (TF_Project *p : projects) {
        if (!p->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    for (TF_Project *p : projects)
        p->CloseQueryDone = true;
    for (QMdiSubWindow *w : m_mdi->subWindowList()) {
        // A sub-window may still refuse. The flag is then cleared again on the projects still
        // open, windows closed so far stay closed, and the program goes on.
        if (!w->close()) {
            for (TF_Project *p : projectWindows())
                p->CloseQueryDone = false;
            event->ignore();
            return;
        }
    }
    // The print window goes without asking; closing saves its templates.
    if (TF_PrintEx *print = PrintWindow()) {
        print->ForceClose = true;
        print->close();
    }
    T_Backup->stop();
    T_QRVKeepAlive->stop();
    ServerSocket->close();
    // Only runs that loaded the settings write the settings, the recent files and the notes
    // editor's state back.
    if (LoadSettingsOnShow) {
        if (TF_EditNotes *notes = dorvamain_detail::notesEditor())
            notes->storeSettings();
        TGlobalSettings &s = Globals().Settings;
        // x2 and y2 hold the width and height, which the constructor's resize reads back at the
        // next start.
        s.x1 = m_normalBounds.x();
        s.y1 = m_normalBounds.y();
        s.x2 = m_normalBounds.width();
        s.y2 = m_normalBounds.height();
        SaveProgramSettings();
        TExtRegistry store;
        RecentFiles.save(store);
    }
    setWindowOpacity(0.0);
    event->accept();
}

void TF_DORVAMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying URLs are accepted; what they point to is checked on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TF_DORVAMain::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    AcceptDrop(event->mimeData());
}

void TF_DORVAMain::AcceptDrop(const QMimeData *mime)
{
    QStringList paths;
    // Non-local URLs are dropped without a message. Local files go on to the suffix check in
    // AcceptFiles.
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    AcceptFiles(paths);
}
