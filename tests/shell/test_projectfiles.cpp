#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/projectbrowser.h"
#include "storage/datafolder.h"
#include "storage/projectfilewriter.h"
#include "storage/recordcolumns.h"
#include "widgets/filedialogs.h"
#include "shellenv.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shelltest::Env;

TEST(ProjectFiles, LoadingAFileOpensAWindowAndLogsIt)
{
    Env env;
    const QString path = env.project(QStringLiteral("site.d4p"));
    TF_Project *w = env.main.LoadProject(path, false);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Loading);
    EXPECT_EQ(w->Project()->Filename, path);
    EXPECT_EQ(w->Project()->Tree().CountRecords(), 1);
    EXPECT_EQ(env.main.FindProjectByFilename(path), w);
    ASSERT_FALSE(env.log.isEmpty());
    EXPECT_EQ(env.log.last().second, QStringLiteral("Project ") + path +
                                         QStringLiteral(" loaded successfully"));
    EXPECT_EQ(env.main.RecentFiles.entries().first(), path);
    // A start-up backup copy lies in the backup folder.
    EXPECT_EQ(QDir(Globals().DataFolderPath + QStringLiteral("/Backup"))
                  .entryList({QStringLiteral("site.d4p_*.d4p")}, QDir::Files)
                  .size(),
              1);

    // Records only: no log entry of a whole project.
    const auto entries = env.log.size();
    TF_Project *recs = env.main.LoadProject(path, true);
    ASSERT_TRUE(recs);
    EXPECT_EQ(env.log.size(), entries);
}

TEST(ProjectFiles, FailedLoadsSayWhyAndLeaveNoWindow)
{
    Env env;
    const QString garbage = env.tmp.path() + QStringLiteral("/garbage.d4p");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<notaproject/>");
    }
    EXPECT_EQ(env.main.LoadProject(garbage, false), nullptr);
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Error loading file\r\n") + garbage +
                  QStringLiteral("!\r\n\r\nThis is not a valid project file!"));
    EXPECT_EQ(env.log.last().first, TLogType::Error);
    const QString missing = env.tmp.path() + QStringLiteral("/missing.d4p");
    EXPECT_EQ(env.main.LoadProject(missing, false), nullptr);
    EXPECT_TRUE(env.questions.asked.last().endsWith(
        QStringLiteral("the file is not accessed by other programs.")));
    EXPECT_TRUE(env.main.projectWindows().isEmpty());
    EXPECT_TRUE(env.main.RecentFiles.entries().isEmpty());
}

TEST(ProjectFiles, SaveAsProposesTheNameAndSaveWritesAgain)
{
    Env env;
    TF_Project *w = env.main.NewProjectWindow();
    w->AddItem(nullptr, std::make_unique<TRecord>());
    const QString target = env.tmp.path() + QStringLiteral("/new.d4p");
    env.files.answers.push_back(target);
    EXPECT_TRUE(env.main.SaveProject(w)); // never saved: goes through Save as
    EXPECT_EQ(env.files.asked.back().start,
              Globals().DataFolderPath + QStringLiteral("/New Project 1.d4p"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(w->Project()->Filename, target);
    EXPECT_TRUE(w->Project()->Saved);
    EXPECT_EQ(env.log.last().second,
              QStringLiteral("Project ") + target + QStringLiteral(" saved successfully"));

    // Saving again writes without asking; a cancelled Save as leaves it unsaved.
    EXPECT_TRUE(env.main.SaveProject(w));
    EXPECT_EQ(env.files.asked.size(), 1u);
    EXPECT_FALSE(env.main.SaveProjectAs(w));
    EXPECT_FALSE(w->Project()->Saved);

    // With SaveAlwaysAsk on, an existing file goes through the dialog again.
    Globals().Settings.SaveAlwaysAsk = true;
    env.files.answers.push_back(target);
    EXPECT_TRUE(env.main.SaveProject(w));
    EXPECT_EQ(env.files.asked.size(), 3u);
    EXPECT_EQ(env.main.RecentFiles.entries(), QStringList{target});
}

TEST(ProjectFiles, FailedSaveIsReported)
{
    Env env;
    TF_Project *w = env.main.NewProjectWindow();
    env.files.answers.push_back(env.tmp.path() + QStringLiteral("/no/folder/x.d4p"));
    EXPECT_FALSE(env.main.SaveProjectAs(w));
    EXPECT_TRUE(env.questions.asked.last().startsWith(
        QStringLiteral("An error occured while saving the project file!")));
    EXPECT_FALSE(w->Project()->Saved);
}

TEST(ProjectFiles, RecentFilesMenuShowsExistingFiles)
{
    Env env;
    const QString a = env.project(QStringLiteral("a.d4p"));
    env.main.AddRecentFile(a);
    env.main.AddRecentFile(env.tmp.path() + QStringLiteral("/gone.d4p"));
    QStringList shown;
    for (QAction *act : env.main.MI_File->actions()) {
        if (act->objectName() == QLatin1String("A_LoadProjectByName"))
            shown.append(act->text());
    }
    EXPECT_EQ(shown, QStringList{a});
    for (QAction *act : env.main.MI_File->actions()) {
        if (act->text() == a)
            act->trigger();
    }
    EXPECT_EQ(env.main.projectWindows().size(), 1);
    for (QAction *act : env.main.MI_File->actions()) {
        if (act->text() == a)
            act->trigger(); // open already: it only comes to the front
    }
    EXPECT_EQ(env.main.projectWindows().size(), 1);
}

TEST(ProjectFiles, BackupTimerKeepsEveryProjectApart)
{
    Env env;
    env.main.StartedAt = QStringLiteral("20260101-000000");
    TF_Project *a = env.main.NewProjectWindow();
    TF_Project *b = env.main.NewProjectWindow();
    a->AddItem(nullptr, std::make_unique<TRecord>());
    b->AddItem(nullptr, std::make_unique<TRecord>());
    env.main.T_BackupTimer();
    const QStringList files = QDir(Globals().DataFolderPath + QStringLiteral("/Backup"))
                                  .entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"New project (2)_20260101-000000.d4p",
                                  "New project_20260101-000000.d4p"}));
    // A backup keeps the project's own state.
    EXPECT_TRUE(a->Project()->Filename.isEmpty());
    EXPECT_FALSE(a->Project()->Saved);
}

TEST(ProjectFiles, SaveAsRenamesTheWindowAsTheTreeShowsIt)
{
    Env env;
    env.main.show();
    TF_Project *w = env.main.LoadProject(env.project(QStringLiteral("old.d4p")), false);
    ASSERT_TRUE(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    sub->showMaximized();
    const QString target = env.tmp.path() + QStringLiteral("/new.d4p");
    env.files.answers.push_back(target);
    ASSERT_TRUE(env.main.SaveProjectAs(w));
    const QString tree = RecordTreeGetText(
        TRecordColumnContext::fromSettings(w->Project(), &w->Project()->Tree(), nullptr),
        w->Project()->Node,
                                           RecordColumn::Object);
    EXPECT_EQ(tree, QStringLiteral("new.d4p"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("new.d4p - ") + target);
    EXPECT_EQ(sub->windowTitle(), w->windowTitle());
    EXPECT_TRUE(env.main.windowTitle().contains(w->windowTitle()));
    EXPECT_FALSE(env.main.windowTitle().contains(QStringLiteral("old.d4p")));
}

// "Open project" on a file that is open already brings its window to the front, whichever
// way of loading the browser offered.
TEST(ProjectFiles, OpeningAnOpenFileBringsItsWindowToTheFront)
{
    for (const bool recordsOnly : {false, true}) {
        SCOPED_TRACE(recordsOnly ? "records only" : "entire project");
        Env env;
        const QString path = env.project(QStringLiteral("site.d4p"));
        TF_Project *open = env.main.LoadProject(path, false);
        ASSERT_TRUE(open);
        TF_Project *other = env.main.NewProjectWindow();
        ASSERT_EQ(env.main.ActiveProjectForm(), other);
        env.main.ExecDialog = [&](QDialog *dialog) {
            auto *browser = qobject_cast<TF_LoadProject *>(dialog);
            EXPECT_TRUE(browser);
            if (!browser)
                return int(QDialog::Rejected);
            browser->FileName = path;
            browser->setRecordsOnly(recordsOnly);
            return int(QDialog::Accepted);
        };
        env.main.findChild<QAction *>(QStringLiteral("A_LoadProject"))->trigger();
        EXPECT_EQ(env.main.projectWindows().size(), 2);
        EXPECT_EQ(env.main.ActiveProjectForm(), open);
    }
}
