#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

#include "storage/recentfiles.h"

struct TFileAssociation;
class QAction;
class QDialog;
class QMdiArea;
class TRecord;
class QAction;
class QKeySequence;
class QMenu;
class QTimer;
class QToolBar;
class QMimeData;
class IProgress;
class TCompanionLink;
struct TCompanionRequest;
class TCurtain;
class TF_Splash;
class TF_Project;
class TF_Progress;
class THelp;

// The main window: the frame of every project window, with the program-wide reactions
// (dropped files, a second start, shortcuts, timers) and the orderly shutdown.
class TF_DORVAMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_DORVAMain(QWidget *parent = nullptr);
    ~TF_DORVAMain() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    // The manual (F1 and the Help menu).
    THelp *help() const { return m_help; }

    // The moment of the first showing, "yyyymmdd-hhmmss"; backup names use it.
    QString StartedAt;
    bool FullScreen = false;
    // The program's command-line parameters (without the program itself).
    QStringList CommandLine;
    TF_Splash *Splash = nullptr;
    // The program reads its settings at the first showing and writes them at the end;
    // window tests that bring their own settings switch this off.
    bool LoadSettingsOnShow = true;
    // Asked once the window shows (with the settings): offers to associate project files
    // with the program when they are not, until the user says not to ask again (kept
    // under AskFileAssociation). The program's start turns it on.
    bool CheckAssociationOnShow = false;
    static inline const QString AskFileAssociationValue = QStringLiteral("AskFileAssociation");
    void offerFileAssociation(const TFileAssociation &association);

    TCurtain *Panel1 = nullptr;
    QMenu *MI_Projects = nullptr;
    // The imports and exports as icons, below the menu bar.
    QToolBar *ATB = nullptr;
    QMenu *MI_Window = nullptr;
    // "&Notes" (F9): docks and shows the notes editor, or floats and hides it.
    QAction *A_Notes = nullptr;
    void A_NotesExecute(bool show);
    QTimer *T_Backup = nullptr;
    QTimer *T_QRVKeepAlive = nullptr;
    // The link with the companion image-measuring program (dorvamain_companion.cpp).
    TCompanionLink *ServerSocket = nullptr;
    // Closes the link and, when the settings have it on, opens it again with them (at the
    // first showing and when the settings change).
    void restartCompanionLink();
    // "REFSAM" with the project window's reference and sample, while the link is on.
    void SendRefSamNotice(TF_Project *window);
    // A block from the companion program.
    void ServerSocketClientRead(const TCompanionRequest &request);
    // Every second: the active project's reference and sample. It ticks from the first
    // showing on while the companion program is connected (a tick without it sends nothing,
    // and the program at rest need not wake for it).
    void T_QRVKeepAliveTimer();

    // The active project window, or null when no project is open.
    TF_Project *ActiveProjectForm() const;
    QList<TF_Project *> projectWindows() const;
    // The open project window of a file (exact, case-sensitive); the last one when several.
    TF_Project *FindProjectByFilename(const QString &fileName) const;
    // A new, empty project window.
    TF_Project *NewProjectWindow();
    // Rebuilds the "&Projects" menu from the open project windows.
    void UpdateProjectList();
    // Ticks the entry of the active project window in the "&Projects" menu.
    void tickActiveProject();
    // Ctrl+Shift with Home, Up, Down, Left or Right on the active project window: the
    // records' vertical shift and the sample's year. True when the key was used.
    bool ProjectShortcut(int key);

    // Opens a project file in a new project window; with recsOnly its records alone, at
    // the tree's root. Returns the window, or null when the file could not be read (the
    // user has been told why).
    TF_Project *LoadProject(const QString &fileName, bool recsOnly);
    // Save and Save as of a project window; true when the project was saved.
    bool SaveProject(TF_Project *window);
    bool SaveProjectAs(TF_Project *window);
    // The recent-files list and its entries in the "&File" menu.
    void AddRecentFile(const QString &fileName);
    void UpdateRecentFiles();
    TRecentFiles RecentFiles;
    // The timed backup of every open project.
    void T_BackupTimer();

    QMenu *MI_File = nullptr;
    QMenu *MI_Edit = nullptr;
    QMenu *MI_Assistants = nullptr;
    // The enabling rules of the main window's own actions.
    void AM_MainUpdate();
    // "Derive Early/Latewood series": the one earlywood/latewood window, for the active
    // project window.
    void A_DeriveEWLWExecute();
    // Shows the group-mean check for the active project's current group, or hides it.
    void A_CGMVExecute();
    // Opens the missing-ring editor for the records selected in the active project.
    void A_EditMissingRingsExecute();
    void A_SearchRecordsExecute();
    void A_SearchReplaceExecute();
    void A_CutRecordExecute();
    // Files dropped on the window: project files load, anything else is refused.
    void AcceptFiles(const QStringList &paths);
    // A second start's arguments, joined into one file name: an open project comes to the
    // front, a closed one loads, anything that is no existing file is refused with a
    // message. A relative name is taken in the second start's working folder.
    void OINewInstanceLoad(const QStringList &arguments,
                           const QString &workingDirectory = QString());
    // The local files of a drop, in the order the desktop gave them.
    void AcceptDrop(const QMimeData *mime);
    // "&Check for updates": the update window, modal, when no project is open.
    void A_CheckUpdatesExecute();
    // The check at start-up when AutoCheckUpdates is on; a newer build is offered among the
    // start's questions (askStartQuestions).
    void checkForUpdatesOnStart();
    // Once after each update (the last run's build is lower than this one's): offers the
    // maker's homepage with the version information.
    void askForVersionInformation();

    // Records and their headers on the "&Edit" menu (dorvamain_records.cpp).
    void A_CreateEmptyRecordExecute();
    void A_CreateRecordExecute();
    void A_EditHeaderTemplatesExecute();
    // The remaining commands, the menus' order and every command's enabling rule
    // (dorvamain_actions.cpp). mainActions(): every command on a menu or key.
    QList<QAction *> mainActions() const;
    void A_ExportTreeasTextExecute();
    // "Series calculations" for the active project, modal.
    void A_SeriesCalculationsExecute();
    // "&New Project": a new project window, and its project editor.
    void A_NewProjectExecute();
    void A_ResetAllSettingsExecute();
    // Ends the program at once after a reset (tests replace it).
    std::function<void()> QuitNow;
    // The settings dialog on a page (a TSetupPage), modal (dorvamain_setup.cpp).
    void ShowSetup(int page);
    // How the main window shows its modal dialogs; tests replace it and answer them.
    std::function<int(QDialog *dialog)> ExecDialog;

    // The measuring launchers on the "&Import" menu (dorvamain_devices.cpp): a new record
    // "New record" under the insertion point, its header in the record editor, then the
    // device's acquisition window; cancelling either takes the record out again.
    enum class TMeasuringDevice { Vantrel, Mitutoyo, QuadraCheck };
    void MeasureNewRecord(TMeasuringDevice device);

    // The command-line parameters joined without separator, as one file name.
    static QString joinedCommandLine(const QStringList &parameters);
    // That file name made absolute against the folder (the current one when empty), so
    // that it compares with the names of the open projects; empty without parameters.
    static QString absoluteCommandLineFile(const QStringList &parameters,
                                           const QString &workingDirectory);

signals:
    // A project file is being opened (before it is read).
    void projectFileRequested(const QString &fileName, bool recsOnly);

public:
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormShow();
    // The place and size of the last run (x1, y1, x2, y2), kept on the desktop.
    void readSettingsOnce();
    // The right click on the free area and the double click on the menu bar.
    void watchWindowReactions();
    void placeFromSettings();
    // The rectangle moved and shrunk onto the screen it is on (or this window's).
    QRect onDesktop(const QRect &frame) const;
    // Once the window is framed: its frame at the place of the settings, on the desktop.
    void placeFrame();
    void framedOrMoved();
    void rememberNormalBounds();
    // The notes docked at the bottom leave the window at least 200 pixels: while they leave
    // less, they give up 10 at a time (no lower than they go).
    void leaveRoomAboveNotes();
    void createCompanionLink();
    // Runs the keep-alive while it is due and the companion program is connected.
    void followCompanionConnections();
    bool m_keepAliveDue = false;
    void createDataFolders();
    void createFileMenu();
    void createWindowMenu();
    void createEditMenu();
    void createRecordActions();
    void createMeasuringActions();
    void updateMeasuringActions();
    // The new record under the active project's insertion point, selected and shown; with
    // `edit` the record editor opens on it.
    void placeNewRecord(TF_Project *project, std::unique_ptr<TRecord> record, bool edit);
    void createAssistantsMenu();
    void createSetupActions();
    void createMainActions();
    void createToolBar();
    void applyMainActionRules();
    // The commands of the menus and keys, gathered for the enabling rules.
    struct RuleActions
    {
        QList<QPointer<QAction>> all;
        QHash<QString, QPointer<QAction>> byName;
    };
    const RuleActions &ruleActions();
    // The command of that name, null when there is none.
    QAction *ruleAction(const QString &name);
    RuleActions m_ruleActions;
    // "&Help" on the Help menu and F1 everywhere (dorvamain_help.cpp).
    void createHelpAction(QMenu *helpMenu);
    QAction *addMainAction(QMenu *menu, const char *name, const QString &caption,
                           const QKeySequence &key, std::function<void()> run);
    QMenu *mainMenu(const char *name, const QString &caption);
    void createSetupMenuEntry();
    void applySetup(const struct TSetupApplied &changes);
    // The group check, segmented correlation and missing-ring actions of that menu, and
    // their enabling rules.
    void addCheckAssistants();
    void updateCheckAssistants();
    // Record search, header replace, cut and monitoring (dorvamain_search.cpp).
    void addSearchActions(QMenu *edit);
    void addMonitoringAction(QMenu *assistants);
    void updateSearchActions();
    void openProjectFromDialog();
    void openRecentFile(const QString &fileName);
    // An open project of that file comes to the front; otherwise the file is loaded.
    void openOrActivate(const QString &fileName, bool recsOnly = false);
    // Puts a project window into the main window's area, wired to the main window.
    void showProjectWindow(TF_Project *project);
    void showCurtain(bool on);
    IProgress &progress();
    void loadListFiles();
    // The start's questions in their order, once the main window is on the screen: the file
    // association, a newer build that the update check found (waited for while it runs), then
    // the version information after a new build.
    void askStartQuestions();
    void askUpdateThenVersionQuestions();
    void offerUpdate();
    QMdiArea *m_mdi = nullptr;
    bool m_shown = false;
    // The start's update check is running / found a newer build; the questions after the
    // file association's wait for it.
    bool m_startUpdateCheckRunning = false;
    bool m_startUpdateAvailable = false;
    bool m_updateQuestionsDue = false;
    THelp *m_help = nullptr;
    // The frame's place and the window's size while it was last neither maximized nor full
    // screen; stored as x1, y1, x2, y2 when the program ends.
    QRect m_normalBounds;
    bool m_checkPlaceWhenFramed = false;
    bool m_settingsRead = false;
    // The settings page shown last (a TSetupPage); a right click on the free area opens it.
    int m_lastSetupPage = 0;
    QPoint m_placeWhenFramed;
};
