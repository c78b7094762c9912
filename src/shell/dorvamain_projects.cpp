// Opening, saving and backing up projects: the road between the main window, the project
// windows and the project file.
#include "shell/dorvamain.h"

#include "shell/curtain.h"
#include "shell/projectbrowser.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/project.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "storage/projectfileplacement.h"
#include "storage/projectfilereader.h"
#include "storage/projectfilewriter.h"
#include "widgets/filedialogs.h"
#include "widgets/progresswindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>

namespace {

QString loadFailureText(int result, const QString &path)
{
    if (result == projectfileresult::Cancelled)
        return QStringLiteral("Loading project\r\n") + path + QStringLiteral("\r\ncancelled by user!");
    if (result == projectfileresult::Incomplete)
        return QStringLiteral("Error loading file\r\n") + path +
               QStringLiteral("!\r\n\r\nThis is not a valid project file!");
    return QStringLiteral("Error loading file\r\n") + path +
           QStringLiteral("!\r\n\r\nMake sure you have read permissions for this file and \r\n"
                          "the file is not accessed by other programs.");
}

const QString SaveErrorText = QStringLiteral(
    "An error occured while saving the project file!\r\n\r\nPlease make sure you have write "
    "permissions for this file.");

} // namespace

IProgress &TF_DORVAMain::progress()
{
    return ProgressOrShared(nullptr);
}

void TF_DORVAMain::createFileMenu()
{
    MI_File = menuBar()->addMenu(QStringLiteral("&File"));
    MI_File->setObjectName(QStringLiteral("MI_File"));
    const auto add = [this](const QString &name, const QString &caption, const QKeySequence &key,
                            auto slot) {
        QAction *a = MI_File->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("A_NewProject"), QStringLiteral("&New Project"),
        QKeySequence(Qt::CTRL | Qt::Key_N), [this] { A_NewProjectExecute(); });
    add(QStringLiteral("A_LoadProject"), QStringLiteral("&Open project"),
        QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openProjectFromDialog(); });
    add(QStringLiteral("A_SaveProject"), QStringLiteral("&Save project"),
        QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
            if (TF_Project *p = ActiveProjectForm(); p && !p->Project()->Locked)
                SaveProject(p);
        });
    add(QStringLiteral("A_SaveProjectAs"), QStringLiteral("S&ave project as..."), QKeySequence(),
        [this] {
            if (TF_Project *p = ActiveProjectForm(); p && !p->Project()->Locked)
                SaveProjectAs(p);
        });
    MI_File->addSeparator();
    add(QStringLiteral("A_Print"), QStringLiteral("&Print"), QKeySequence(),
        [this] { ShowPrintWindow(this, [this] { return ActiveProjectForm(); }); })
        ->setEnabled(false);
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, &TF_DORVAMain::AM_MainUpdate);
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, &TF_DORVAMain::tickActiveProject);
    MI_File->addSeparator();
    // Ctrl+X is the cut of text fields; closing a window takes the usual Ctrl+W.
    add(QStringLiteral("A_CloseProject"), QStringLiteral("&Close Project"),
        QKeySequence(Qt::CTRL | Qt::Key_W), [this] {
            if (QMdiSubWindow *w = mdiArea()->activeSubWindow())
                w->close();
        });
    MI_File->addSeparator();
    add(QStringLiteral("A_Quit"), QStringLiteral("&Exit program"), QKeySequence(),
        [this] { close(); });
    MI_File->addSeparator();
}

void TF_DORVAMain::A_NewProjectExecute()
{
    // Only the command opens the editor; the empty project at start goes without it.
    NewProjectWindow()->showProjectEditor();
}

void TF_DORVAMain::showCurtain(bool on)
{
    if (on)
        Panel1->cover();
    else
        Panel1->slideAway();
}

TF_Project *TF_DORVAMain::LoadProject(const QString &fileName, bool recsOnly)
{
    emit projectFileRequested(fileName, recsOnly);
    showCurtain(true);
    TF_Project *window = new TF_Project(int(projectWindows().size()) + 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Loading = true;
    UpdateProjectList();

    IProgress &p = progress();
    const int result = OpenProjectFile(*window->Project(), fileName, p,
                                       ProjectFileOptionsFromGlobals(), recsOnly);
    p.Finish();
    if (result != projectfileresult::Done) {
        const QString text = loadFailureText(result, fileName);
        AddLogEntry(TLogType::Error, text);
        Questions().error(text);
        delete window;
        showCurtain(false);
        UpdateProjectList();
        return nullptr;
    }
    if (!recsOnly)
        AddLogEntry(TLogType::Information,
                    QStringLiteral("Project ") + fileName + QStringLiteral(" loaded successfully"));
    AddRecentFile(fileName);
    if (Globals().Settings.EnableStartupBackupProject)
        BackupProjectFile(fileName);

    window->Loading = false;
    window->Changed = false;
    window->syncPanesToProject();
    showProjectWindow(window);
    if (auto *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes")))
        notes->EditObject(window);
    window->UpdateAll();
    showCurtain(false);
    UpdateProjectList();
    return window;
}

void TF_DORVAMain::openProjectFromDialog()
{
    TF_LoadProject browser(this);
    if (ExecDialog(&browser) != QDialog::Accepted || browser.FileName.isEmpty())
        return;
    // An open file comes to the front, also when its records alone were asked for.
    openOrActivate(browser.FileName, browser.recordsOnly());
}

void TF_DORVAMain::openOrActivate(const QString &fileName, bool recsOnly)
{
    if (TF_Project *open = FindProjectByFilename(fileName)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
            mdiArea()->setActiveSubWindow(sub);
        return;
    }
    LoadProject(fileName, recsOnly);
}

bool TF_DORVAMain::SaveProject(TF_Project *window)
{
    if (!window)
        return false;
    TProject *project = window->Project();
    if (project->Filename.isEmpty() ||
        (QFileInfo::exists(project->Filename) && Globals().Settings.SaveAlwaysAsk))
        return SaveProjectAs(window);
    window->syncProjectFromWindow();
    const int result = SaveProjectFile(*project, project->Filename, false, progress(),
                                       ProjectFileOptionsFromGlobals());
    progress().Finish();
    if (result != 0) {
        AddLogEntry(TLogType::Error, SaveErrorText);
        Questions().error(SaveErrorText);
        return false;
    }
    project->Saved = true;
    window->Changed = false;
    AddLogEntry(TLogType::Notice, QStringLiteral("Project ") + project->Filename +
                                      QStringLiteral(" saved successfully"));
    AddRecentFile(project->Filename);
    UpdateRecentFiles();
    UpdateProjectList();
    return true;
}

bool TF_DORVAMain::SaveProjectAs(TF_Project *window)
{
    if (!window)
        return false;
    TProject *project = window->Project();
    project->Saved = false;
    TFileDialogRequest request;
    request.caption = QStringLiteral("Save project as...");
    request.filter = QStringLiteral("DORVA project files (*.d4p)");
    request.defaultSuffix = QStringLiteral("d4p");
    request.start = project->Filename.isEmpty()
                        ? Globals().DataFolderPath + QLatin1Char('/') + project->Name +
                              QStringLiteral(".d4p")
                        : project->Filename;
    const QString path = FileDialogs().saveFile(this, request);
    if (path.isEmpty())
        return false;
    window->syncProjectFromWindow();
    int result = -2;
    try {
        result = SaveProjectFile(*project, path, false, progress(), ProjectFileOptionsFromGlobals());
    } catch (const std::exception &) {
        result = -2;
    }
    progress().Finish();
    if (result == -2) {
        const QString text = QStringLiteral(
            "An unknown error occured while saving the project file!\r\n\r\nPlease report how it "
            "happened, together with the system message log.");
        AddLogEntry(TLogType::Error, text);
        Questions().error(text);
        return false;
    }
    if (result != 0) {
        AddLogEntry(TLogType::Error, SaveErrorText);
        Questions().error(SaveErrorText);
        return false;
    }
    AddLogEntry(TLogType::Notice,
                QStringLiteral("Project ") + path + QStringLiteral(" saved successfully"));
    project->Saved = true;
    project->Filename = path;
    window->Changed = false;
    AddRecentFile(path);
    UpdateProjectList();
    window->UpdateAll();
    return true;
}

void TF_DORVAMain::AddRecentFile(const QString &fileName)
{
    if (!RecentFiles.add(fileName))
        return;
    if (LoadSettingsOnShow) {
        TExtRegistry store;
        RecentFiles.save(store);
    }
    UpdateRecentFiles();
}

void TF_DORVAMain::UpdateRecentFiles()
{
    // The menu's own entries stay; the recent files follow the last separator.
    const QList<QAction *> actions = MI_File->actions();
    int keep = 0;
    for (int i = 0; i < actions.size(); ++i) {
        if (actions[i]->objectName() == QLatin1String("A_Quit"))
            keep = i + 2; // the exit entry and the separator after it
    }
    for (int i = int(actions.size()) - 1; i >= keep; --i) {
        MI_File->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    for (const QString &file : RecentFiles.entries()) {
        if (!QFileInfo::exists(file))
            continue;
        QAction *a = MI_File->addAction(file);
        a->setObjectName(QStringLiteral("A_LoadProjectByName"));
        connect(a, &QAction::triggered, this, [this, file] { openRecentFile(file); });
    }
}

void TF_DORVAMain::openRecentFile(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        openOrActivate(fileName);
}

void TF_DORVAMain::T_BackupTimer()
{
    if (TSharedWindows *shared = SharedWindows(); shared && shared->progress &&
                                                  shared->progress->isVisible())
        return;
    T_Backup->stop();
    const QString stamp = Globals().Settings.BackupHistory
                              ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                              : StartedAt;
    QList<TF_Project *> windows;
    QStringList files;
    for (TF_Project *w : projectWindows()) {
        if (w->IsPrintProject)
            continue;
        windows.append(w);
        files.append(w->Project()->Filename);
    }
    const QStringList names = TimedBackupFileNames(Globals().DataFolderPath, files, stamp);
    TSilentProgress quiet;
    for (int i = 0; i < windows.size(); ++i) {
        try {
            TProject *project = windows[i]->Project();
            const bool saved = project->Saved;
            windows[i]->syncProjectFromWindow();
            SaveProjectFile(*project, names[i], true, quiet, ProjectFileOptionsFromGlobals());
            project->Saved = saved;
        } catch (const std::exception &e) {
            AddLogEntry(TLogType::Error, QString::fromUtf8(e.what()));
        }
    }
    if (T_Backup->interval() > 0)
        T_Backup->start();
}
