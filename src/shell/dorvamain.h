#pragma once

#include <QMainWindow>
#include <QStringList>

class QMdiArea;
class QMenu;
class QTimer;
class QMimeData;
class TF_Splash;
class TF_Project;

// The main window: the frame of every project window, with the program-wide reactions
// (dropped files, a second start, shortcuts, timers) and the orderly shutdown.
class TF_DORVAMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_DORVAMain(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdi; }

    // The moment of the first showing, "yyyymmdd-hhmmss"; backup names use it.
    QString StartedAt;
    bool FullScreen = false;
    // The program's command-line parameters (without the program itself).
    QStringList CommandLine;
    TF_Splash *Splash = nullptr;
    // The program reads its settings at the first showing and writes them at the end;
    // window tests that bring their own settings switch this off.
    bool LoadSettingsOnShow = true;

    QWidget *Panel1 = nullptr;
    QMenu *MI_Projects = nullptr;
    QTimer *T_Backup = nullptr;
    QTimer *T_QRVKeepAlive = nullptr;

    // The active project window, or null when no project is open.
    TF_Project *ActiveProjectForm() const;
    QList<TF_Project *> projectWindows() const;
    // The open project window of a file (exact, case-sensitive); the last one when several.
    TF_Project *FindProjectByFilename(const QString &fileName) const;
    // A new, empty project window.
    TF_Project *NewProjectWindow();
    // Rebuilds the "&Projects" menu from the open project windows.
    void UpdateProjectList();

    // Opens a project file (the caller made sure it exists).
    void LoadProject(const QString &fileName, bool recsOnly);
    // Files dropped on the window: project files load, anything else is refused.
    void AcceptFiles(const QStringList &paths);
    // A second start's arguments: an open project comes to the front, a closed one loads,
    // anything that is no existing file is refused with a message.
    void OINewInstanceLoad(const QStringList &arguments);
    // The local files of a drop, in the order the desktop gave them.
    void AcceptDrop(const QMimeData *mime);

    // The command-line parameters joined without separator, as one file name.
    static QString joinedCommandLine(const QStringList &parameters);

signals:
    // A project file is to be opened (until the project windows stand, this is where a
    // request ends).
    void projectFileRequested(const QString &fileName, bool recsOnly);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormShow();
    void createDataFolders();
    void loadListFiles();
    QMdiArea *m_mdi = nullptr;
    bool m_shown = false;
};
