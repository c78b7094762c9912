/*
 * Drives the main window's project loading and saving end to end through a shelltest::Env. The Env
 * supplies a temporary folder, prepared project files, a message log, and scripted answers for
 * questions and file dialogs. Each test builds a fresh Env and calls LoadProject, SaveProject,
 * SaveProjectAs or a menu action on env.main. It then checks the resulting windows, the files on
 * disk, the log, the recent-file list and the backup folder. Layout tests read a saved file back
 * through LoadProjectFile, in savedLayout, to compare the stored record-manager place and pane
 * heights with what the window showed. The curtain test records every geometry the curtain takes
 * during a load.
 */
#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/projectbrowser.h"
#include "storage/datafolder.h"
#include "storage/projectfileoptions.h"
#include "storage/projectfilereader.h"
#include "storage/projectfilewriter.h"
#include "storage/recordcolumns.h"
#include "widgets/filedialogs.h"
#include "shellenv.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using shelltest::Env;

TEST(ProjectFiles, LoadingAFileOpensAWindowAndLogsIt)
{
    Env env;
    const QString path = env.project(QStringLiteral("site.d4p"));
    // The second argument false asks for the whole project; the call returns the new project
    // window, and the next test shows it returns null on failure.
    TF_Project *w = env.main.LoadProject(path, false);
    ASSERT_TRUE(w);
    // Once LoadProject has returned, the window must no longer report that it is loading.
    EXPECT_FALSE(w->Loading);
    EXPECT_EQ(w->Project()->Filename, path);
    // The file made by env.project holds exactly one record, so the tree counts one.
    EXPECT_EQ(w->Project()->Tree().CountRecords(), 1);
    EXPECT_EQ(env.main.FindProjectByFilename(path), w);
    ASSERT_FALSE(env.log.isEmpty());
    // Each log entry is a pair of type and text; only the text of the newest entry is compared
    // here.
    EXPECT_EQ(env.log.last().second, QStringLiteral("Project ") + path +
                                         QStringLiteral(" loaded successfully"));
    // The loaded path must be at the head of the recent-file list.
    EXPECT_EQ(env.main.RecentFiles.entries().first(), path);
    // A start-up backup copy lies in the backup folder.
    EXPECT_EQ(QDir(Globals().DataFolderPath + QStringLiteral("/Backup"))
                  .entryList({QStringLiteral("site.d4p_*.d4p")}, QDir::Files)
                  .size(),
              1);

    // Records only: no log entry of a whole project.
    const auto entries = env.log.size();
    // The same file is loaded again with the records-only flag; a window still comes back.
    TF_Project *recs = env.main.LoadProject(path, true);
    ASSERT_TRUE(recs);
    EXPECT_EQ(env.log.size(), entries);
}

TEST(ProjectFiles, FailedLoadsSayWhyAndLeaveNoWindow)
{
    Env env;
    // The file is readable but its content is no project, so the load takes the invalid-file
    // branch, not the missing-file one.
    const QString garbage = env.tmp.path() + QStringLiteral("/garbage.d4p");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<notaproject/>");
    }
    // A failed load returns null and reports its reason through the questions service, whose texts
    // env.questions keeps in asked.
    EXPECT_EQ(env.main.LoadProject(garbage, false), nullptr);
    // The message is compared exactly, including its CRLF line breaks.
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Error loading file\r\n") + garbage +
                  QStringLiteral("!\r\n\r\nThis is not a valid project file!"));
    EXPECT_EQ(env.log.last().first, TLogType::Error);
    const QString missing = env.tmp.path() + QStringLiteral("/missing.d4p");
    // A path that was never written takes a different message; only its ending is checked.
    EXPECT_EQ(env.main.LoadProject(missing, false), nullptr);
    EXPECT_TRUE(env.questions.asked.last().endsWith(
        QStringLiteral("the file is not accessed by other programs.")));
    // Neither failure leaves a project window or a recent-file entry behind.
    EXPECT_TRUE(env.main.projectWindows().isEmpty());
    EXPECT_TRUE(env.main.RecentFiles.entries().isEmpty());
}

TEST(ProjectFiles, SaveAsProposesTheNameAndSaveWritesAgain)
{
    Env env;
    TF_Project *w = env.main.NewProjectWindow();
    w->AddItem(nullptr, std::make_unique<TRecord>());
    const QString target = env.tmp.path() + QStringLiteral("/new.d4p");
    // Queues the path the file dialog will return when the save asks for one.
    env.files.answers.push_back(target);
    EXPECT_TRUE(env.main.SaveProject(w)); // never saved: goes through Save as
    // The proposed start path is the data folder joined with the window's default name "New
    // Project 1" and the .d4p extension.
    EXPECT_EQ(env.files.asked.back().start,
              Globals().DataFolderPath + QStringLiteral("/New Project 1.d4p"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(w->Project()->Filename, target);
    // A successful write must set Saved.
    EXPECT_TRUE(w->Project()->Saved);
    EXPECT_EQ(env.log.last().second,
              QStringLiteral("Project ") + target + QStringLiteral(" saved successfully"));

    // Saving again writes without asking; a cancelled Save as leaves it unsaved.
    EXPECT_TRUE(env.main.SaveProject(w));
    EXPECT_EQ(env.files.asked.size(), 1u);
    // No answer is queued for this request, so the dialog has no file name to give.
    EXPECT_FALSE(env.main.SaveProjectAs(w));
    EXPECT_FALSE(w->Project()->Saved);

    // With SaveAlwaysAsk on, an existing file goes through the dialog again.
    Globals().Settings.SaveAlwaysAsk = true;
    env.files.answers.push_back(target);
    EXPECT_TRUE(env.main.SaveProject(w));
    // Three requests: the first Save as, the cancelled one, and this one forced by SaveAlwaysAsk
    // although the file exists.
    EXPECT_EQ(env.files.asked.size(), 3u);
    // Saving to the same path several times leaves it in the recent list just once.
    EXPECT_EQ(env.main.RecentFiles.entries(), QStringList{target});
}

TEST(ProjectFiles, FailedSaveIsReported)
{
    Env env;
    TF_Project *w = env.main.NewProjectWindow();
    // The folder in this path does not exist, so writing the file fails.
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
    // This path is never written, so the menu must leave it out although it was added as a recent
    // file.
    env.main.AddRecentFile(env.tmp.path() + QStringLiteral("/gone.d4p"));
    QStringList shown;
    // Recent-file actions are told apart from the other File menu actions by their object name,
    // and their text is the full path.
    for (QAction *act : env.main.MI_File->actions()) {
        if (act->objectName() == QLatin1String("A_LoadProjectByName"))
            shown.append(act->text());
    }
    EXPECT_EQ(shown, QStringList{a});
    for (QAction *act : env.main.MI_File->actions()) {
        if (act->text() == a)
            act->trigger();
    }
    // The triggered entry loaded the file into one project window.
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
    // StartedAt is fixed so the backup names can be predicted; it becomes the suffix after the
    // project name and an underscore.
    env.main.StartedAt = QStringLiteral("20260101-000000");
    TF_Project *a = env.main.NewProjectWindow();
    TF_Project *b = env.main.NewProjectWindow();
    // Both untitled projects get a record, so each has content to back up.
    a->AddItem(nullptr, std::make_unique<TRecord>());
    b->AddItem(nullptr, std::make_unique<TRecord>());
    // Calling the timer slot directly writes one backup for each project window.
    env.main.T_BackupTimer();
    const QStringList files = QDir(Globals().DataFolderPath + QStringLiteral("/Backup"))
                                  .entryList(QDir::Files, QDir::Name);
    // Both windows share a default name, so the second gets " (2)"; in name order it comes first
    // because a space sorts before an underscore.
    EXPECT_EQ(files, (QStringList{"New project (2)_20260101-000000.d4p",
                                  "New project_20260101-000000.d4p"}));
    // A backup keeps the project's own state.
    EXPECT_TRUE(a->Project()->Filename.isEmpty());
    EXPECT_FALSE(a->Project()->Saved);
}

TEST(ProjectFiles, SaveAsRenamesTheWindowAsTheTreeShowsIt)
{
    Env env;
    // The main window is shown so the child window's title can reach the main window's title.
    env.main.show();
    TF_Project *w = env.main.LoadProject(env.project(QStringLiteral("old.d4p")), false);
    ASSERT_TRUE(w);
    // The project window sits inside an MDI sub window, whose title is checked as well.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    // Maximized, so the main window's title carries the child's title, which the last two checks
    // rely on.
    sub->showMaximized();
    const QString target = env.tmp.path() + QStringLiteral("/new.d4p");
    env.files.answers.push_back(target);
    ASSERT_TRUE(env.main.SaveProjectAs(w));
    // The text of the project's own node in the Object column, as the record tree draws it.
    const QString tree = RecordTreeGetText(
        TRecordColumnContext::fromSettings(w->Project(), &w->Project()->Tree(), nullptr),
        w->Project()->Node,
                                           RecordColumn::Object);
    // The tree shows only the new file name, while the window title adds " - " and the full path.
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
    // The whole scenario runs twice, each time in a fresh Env, once for each loading mode.
    for (const bool recordsOnly : {false, true}) {
        SCOPED_TRACE(recordsOnly ? "records only" : "entire project");
        Env env;
        const QString path = env.project(QStringLiteral("site.d4p"));
        TF_Project *open = env.main.LoadProject(path, false);
        ASSERT_TRUE(open);
        // A new second window becomes active, so that bringing the open file's window to the front
        // can be seen.
        TF_Project *other = env.main.NewProjectWindow();
        ASSERT_EQ(env.main.ActiveProjectForm(), other);
        // ExecDialog replaces running the modal dialog; the hook fills in the project browser as a
        // user would and accepts it.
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
        // No third window is made; the window already holding the file is made active instead.
        EXPECT_EQ(env.main.projectWindows().size(), 2);
        EXPECT_EQ(env.main.ActiveProjectForm(), open);
    }
}

namespace {

// Puts the record manager at `dockedAt` and gives the project panes of these heights.
std::function<void(TProject &)> layout(int dockedAt, const QList<int> &heights)
{
    // The returned function sets DockedAt and one graph-settings entry per height, so {150, 250,
    // 130} gives three panes with those GraphHeight values.
    return [dockedAt, heights](TProject &p) {
        p.DockedAt = dockedAt;
        p.Graphs.resize(size_t(heights.size()));
        for (qsizetype i = 0; i < heights.size(); ++i)
            p.Graphs[size_t(i)].GraphHeight = heights[i];
    };
}

// The geometries a widget takes, in order.
struct GeometrySpy : QObject
{
    // The filter is installed on the watched widget itself, so only its own events are seen.
    explicit GeometrySpy(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every resize or move appends the widget's geometry at that moment, including the final
        // empty one.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            seen.append(m_widget->geometry());
        // Returning false lets the event continue to the widget.
        return false;
    }
    QList<QRect> seen;
    QWidget *m_widget;
};

// The record manager's place and the pane heights as the file holds them.
struct SavedLayout
{
    // -9 is only a default; savedLayout always replaces it with the DockedAt it loads.
    int dockedAt = -9;
    QList<int> heights;
};

SavedLayout savedLayout(const QString &path)
{
    // The file is loaded into a fresh TProject with silent progress and no window, so only what
    // the file holds is read.
    TProject p;
    TLoadedProject loaded;
    TSilentProgress quiet;
    // A return of 0 is treated as a successful load.
    EXPECT_EQ(LoadProjectFile(p, path, loaded, quiet, ProjectFileOptionsFromGlobals()), 0);
    SavedLayout layout{p.DockedAt, {}};
    // The heights are taken in the order the graph settings are stored.
    for (const TGraphSettings &g : p.Graphs)
        layout.heights.append(g.GraphHeight);
    return layout;
}

} // namespace

// The record manager opens where the file says, and is saved where it stands.
TEST(ProjectFiles, TheRecordManagerOpensDockedWhereTheFileSays)
{
    // Each case gives the DockedAt value stored in the file, the dock area expected on opening,
    // and the value written back by an unchanged save.
    const struct
    {
        int stored;
        Qt::DockWidgetArea area;
        int saved;
    } cases[] = {
        {0, Qt::LeftDockWidgetArea, 0},
        {1, Qt::TopDockWidgetArea, 1},
        {2, Qt::RightDockWidgetArea, 2},
        {3, Qt::LeftDockWidgetArea, 0}, // no such place: where a new window has it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        Env env;
        // One pane of height 150 is enough here; only the dock place varies.
        const QString path = env.project(QStringLiteral("docked.d4p"), 0, layout(c.stored, {150}));
        TF_Project *w = env.main.LoadProject(path, false);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->dockWidgetArea(w->RecMan), c.area);
        EXPECT_FALSE(w->RecMan->isFloating());
        ASSERT_TRUE(env.main.SaveProject(w));
        // Saved before any move, a known place is kept, and the unknown value 3 comes back as 0
        // because the window opened on the left.
        EXPECT_EQ(savedLayout(path).dockedAt, c.saved);

        // Moved by the user, it is saved at its new place.
        w->addDockWidget(Qt::TopDockWidgetArea, w->RecMan);
        ASSERT_TRUE(env.main.SaveProject(w));
        EXPECT_EQ(savedLayout(path).dockedAt, 1);
        // Floated, from either side, it is saved floating.
        for (const Qt::DockWidgetArea from : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
            // It is docked on each side first, so that setFloating starts from a docked state.
            w->addDockWidget(from, w->RecMan);
            w->RecMan->setFloating(true);
            ASSERT_TRUE(env.main.SaveProject(w));
            // Floating is stored as -1 whichever side it left.
            EXPECT_EQ(savedLayout(path).dockedAt, -1) << "floated from " << from;
        }
    }
}

// A project saved with its record manager floating opens with it floating (where it
// floated is kept by the program, not the file).
TEST(ProjectFiles, AFloatingRecordManagerOpensFloating)
{
    Env env;
    env.main.show();
    // Waits until the main window is on screen, so isVisible on the floating record manager can be
    // checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    const QString path = env.project(QStringLiteral("floating.d4p"), 0, layout(-1, {150}));
    TF_Project *w = env.main.LoadProject(path, false);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->RecMan->isFloating());
    EXPECT_TRUE(w->RecMan->isVisible());
    // The window's own DockedAt mirrors the value from the file.
    EXPECT_EQ(w->DockedAt, -1);
    ASSERT_TRUE(env.main.SaveProject(w));
    EXPECT_EQ(savedLayout(path).dockedAt, -1);
    // Docked again by the user (a double click on its title), it is saved docked.
    w->RecMan->setFloating(false);
    ASSERT_TRUE(env.main.SaveProject(w));
    // Docked again it returns to the left area, which is stored as 0.
    EXPECT_EQ(savedLayout(path).dockedAt, 0);
}

// The panes below the first open at their saved heights (the first takes the rest), and
// a pane the user drags to another height is saved at that height.
TEST(ProjectFiles, PanesOpenAtTheirSavedHeightsAndAreSavedAsTheUserSetsThem)
{
    Env env;
    // Opening maximized in a 1200 by 1000 main window gives the splitter more than 600 pixels,
    // which the wait below requires.
    Globals().Settings.OpenProjectsMaximized = true;
    env.main.resize(1200, 1000);
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    const QString path = env.project(QStringLiteral("panes.d4p"), 0, layout(0, {150, 250, 130}));
    TF_Project *w = env.main.LoadProject(path, false);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->GList.size(), 3);
    // Waits until the splitter is visible and laid out taller than 600 pixels, so the pane heights
    // have settled before they are compared.
    ASSERT_TRUE(QTest::qWaitFor(
        [w] { return w->P_Graph->isVisible() && w->P_Graph->height() > 600; }, 10000));
    // The first pane's stored 150 is not used, since it takes the remaining space; only the second
    // and third panes are compared.
    const QList<int> stored{250, 130};
    EXPECT_TRUE(
        QTest::qWaitFor([w, &stored] { return w->P_Graph->sizes().mid(1) == stored; }, 5000))
        << "pane heights " << w->P_Graph->sizes()[1] << ", " << w->P_Graph->sizes()[2];
    EXPECT_GT(w->P_Graph->sizes().first(), 150);

    // The user drags the separator above the middle pane 40 pixels up.
    QSplitterHandle *handle = w->P_Graph->handle(1);
    ASSERT_TRUE(handle);
    const QPoint from = handle->rect().center();
    // Mouse events go straight to the handle with a matching global position, so no real mouse is
    // needed; press and move carry the held left button.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from - QPoint(0, 40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPoint(0, 40), Qt::NoButton);
    const QList<int> dragged = w->P_Graph->sizes();
    // Moving the separator up 40 pixels grows the middle pane from 250 to 290 and shrinks the
    // first pane by the same amount.
    ASSERT_EQ(dragged[1], 290);

    ASSERT_TRUE(env.main.SaveProject(w));
    // The save writes the first pane as it now stands, the dragged 290, and the untouched 130.
    EXPECT_EQ(savedLayout(path).heights, (QList<int>{dragged[0], 290, 130}));
}

// After a load, failed or not, the curtain over the project area stays a moment and then
// slides away towards its centre; it is gone after about half a second, never sooner.
TEST(ProjectFiles, TheCurtainSlidesAwayAfterALoad)
{
    Env env;
    env.main.resize(1000, 800);
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    const QString good = env.project(QStringLiteral("site.d4p"));
    const QString garbage = env.tmp.path() + QStringLiteral("/garbage.d4p");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<notaproject/>");
    }
    // The curtain is the widget named Panel1; its parent's rect is the area that every geometry it
    // takes must stay inside.
    QWidget *curtain = env.main.findChild<QWidget *>(QStringLiteral("Panel1"));
    ASSERT_TRUE(curtain);
    const QRect area = curtain->parentWidget()->rect();
    // The spy is attached before both loads and cleared at the start of each pass.
    GeometrySpy spy(curtain);

    for (const QString &path : {good, garbage}) {
        SCOPED_TRACE(path.toStdString());
        spy.seen.clear();
        QElapsedTimer clock;
        clock.start();
        env.main.LoadProject(path, false);
        // Right after LoadProject returns, the curtain still covers the area.
        EXPECT_TRUE(curtain->isVisible());
        // Waits up to 20 seconds for the curtain to be hidden.
        ASSERT_TRUE(QTest::qWaitFor([curtain] { return curtain->isHidden(); }, 20000));
        // The curtain must not be gone before 450 milliseconds.
        EXPECT_GE(clock.elapsed(), 450);
        ASSERT_FALSE(spy.seen.isEmpty());
        // The last geometry taken is empty, meaning the curtain shrank to nothing.
        EXPECT_TRUE(spy.seen.last().isEmpty());
        for (const QRect &r : std::as_const(spy.seen)) {
            EXPECT_TRUE(r.isEmpty() || area.contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            // Each rect's centre stays within 2 pixels of the area's centre, so the curtain
            // shrinks towards the middle.
            EXPECT_LE(std::abs(r.center().x() - area.center().x()), 2);
            EXPECT_LE(std::abs(r.center().y() - area.center().y()), 2);
        }
    }
}
