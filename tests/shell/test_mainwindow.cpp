/*
 * Tests of how the main window starts, shuts down and receives project files. Dropped files, and
 * files handed over by a second start through a local socket, reach projectFileRequested and open
 * project windows. A file already open is brought to the front instead of reopened. Other tests
 * cover the first show (timers and the fading splash), settings that survive a close, the order of
 * menu entries, the offer of a file association, the print and early/latewood windows, and a
 * shutdown that asks every unsaved project. The helpers write an empty file or a small saved
 * project into a temporary folder. Tests that change Globals() or the settings store reset them
 * themselves.
 */
#include "base/progress.h"
#include "base/questions.h"
#include "exchange/ui/exchangeglobals.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/errorlog.h"
#include "shell/singleinstance.h"
#include "shell/splash.h"
#include "shell/startupwindows.h"
#include "stats/ui/ewlwwindow.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/multisyncwindow.h"
#include "storage/extregistry.h"
#include "storage/fileassociation.h"
#include "storage/programsettings.h"
#include "storage/projectfilewriter.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {
using Answers = testsupport::ScriptedQuestions;

// The file is created, or truncated, empty. The result of open is not checked, and the QFile
// closes the file when it goes out of scope.
QString touch(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

// A small valid project file.
QString projectFile(const QTemporaryDir &dir, const QString &name)
{
    // The project file is written under the given name inside the temporary folder.
    const QString path = dir.path() + QLatin1Char('/') + name;
    TProject p;
    p.Name = QStringLiteral("Test");
    auto r = std::make_unique<TRecord>();
    r->Keycode = QStringLiteral("R1");
    // Ten AddYear calls give record R1 data, so the saved project is more than an empty shell.
    for (int i = 0; i < 10; ++i)
        r->AddYear(100, 1, 0, 0, QString(), false);
    p.Tree().AddItem(nullptr, std::move(r));
    TSilentProgress quiet;
    // SaveProjectFile must return 0. The path is returned even if the save fails, so the test that
    // uses it fails at load rather than here.
    EXPECT_EQ(SaveProjectFile(p, path, false, quiet), 0);
    return path;
}
// A menu's entries by object name, "-" for a separator.
QStringList menuEntries(const TF_DORVAMain &window, const char *menuName)
{
    QStringList names;
    // The menu is looked up by object name among the menu bar's children. A name that is not found
    // gives an empty list, which fails the comparison and shows the menu's name.
    if (auto *menu = window.menuBar()->findChild<QMenu *>(QLatin1String(menuName)))
        for (const QAction *a : menu->actions())
            names.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names;
}
} // namespace

// Of two files dropped together, the text file only draws a message. The project file is requested
// and opened.
TEST(MainWindow, DroppedFilesOnlyProjectFilesLoad)
{
    Answers answers;
    QTemporaryDir tmp;
    TF_DORVAMain window;
    QSignalSpy requested(&window, &TF_DORVAMain::projectFileRequested);
    window.LoadSettingsOnShow = false;
    const QString txt = touch(tmp, QStringLiteral("notes.txt"));
    const QString project = projectFile(tmp, QStringLiteral("site.D4P"));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(project)});
    window.AcceptDrop(&mime);

    EXPECT_EQ(answers.questions.asked,
              QStringList{QStringLiteral("This is not a DORVA project file!")});
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), project);
    // The second argument of the signal is false for a dropped file.
    EXPECT_FALSE(requested.at(0).at(1).toBool());

    EXPECT_EQ(window.projectWindows().size(), 1);
    // The same file dropped again opens again.
    window.AcceptFiles({project});
    EXPECT_EQ(requested.size(), 2);
    EXPECT_EQ(window.projectWindows().size(), 2);
}

TEST(MainWindow, SecondStartOverALocalSocket)
{
    Answers answers;
    QTemporaryDir tmp;
    const QString name = tmp.path() + QStringLiteral("/instance.sock");
    TF_DORVAMain window;
    TSingleInstance instance;
    // The socket name lies inside the temporary folder, so it cannot meet the socket of a program
    // that is really running.
    ASSERT_TRUE(instance.listen(name));
    QObject::connect(&instance, &TSingleInstance::argumentsReceived, &window,
                     &TF_DORVAMain::OINewInstanceLoad);
    QSignalSpy requested(&window, &TF_DORVAMain::projectFileRequested);

    // A second listener on the same name is refused: one program per user.
    TSingleInstance second;
    // While the first object listens, a second listen on the same name fails.
    EXPECT_FALSE(second.listen(name));

    window.LoadSettingsOnShow = false;
    const QString project = projectFile(tmp, QStringLiteral("with blank.d4p"));
    // The second start runs beside the receiving program, as a second process would; it
    // names the file relative to the folder it was started in.
    std::atomic<bool> taken{false};
    // handOver runs on its own thread because the receiving side needs the main thread's event
    // loop, which qWaitFor keeps turning. The thread is joined only after the request has arrived.
    std::thread secondStart([&] {
        // The relative name, including its blank, is joined with the start folder. The result must
        // equal the full path of the saved project.
        taken = TSingleInstance::handOver({QStringLiteral("with blank.d4p")}, name, tmp.path());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.size() == 1; }, 5000));
    secondStart.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(requested.at(0).at(0).toString(), project);
    EXPECT_TRUE(answers.questions.asked.isEmpty());

    // Without a listener, nobody takes the arguments: the start goes on by itself.
    EXPECT_FALSE(TSingleInstance::handOver({project}, tmp.path() + QStringLiteral("/none")));
}

TEST(MainWindow, SecondStartWithoutAFileSaysSo)
{
    Answers answers;
    TF_DORVAMain window;
    QSignalSpy requested(&window, &TF_DORVAMain::projectFileRequested);
    // Each of the three arguments gives exactly one message and no request: an empty list, a path
    // that does not exist, and a folder.
    window.OINewInstanceLoad({});
    window.OINewInstanceLoad({QStringLiteral("/no/such/file.d4p")});
    window.OINewInstanceLoad({QStringLiteral("/tmp")}); // a folder is no file
    EXPECT_EQ(requested.size(), 0);
    ASSERT_EQ(answers.questions.asked.size(), 3);
    // The second message names the missing file between CRLF line breaks and ends with advice on
    // how to load it instead.
    EXPECT_TRUE(answers.questions.asked[1].startsWith(
        QStringLiteral("Error loading file\r\n/no/such/file.d4p\r\n")));
    EXPECT_TRUE(answers.questions.asked[1].endsWith(
        QStringLiteral("Please load this file using \"File/Open project\" from the main menu!")));
}

TEST(MainWindow, SecondStartJoinsTheArgumentsAndBringsAnOpenProjectToTheFront)
{
    Answers answers;
    QTemporaryDir tmp;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    window.show();
    const QString first = projectFile(tmp, QStringLiteral("first.d4p"));
    const QString second = projectFile(tmp, QStringLiteral("second.d4p"));
    // Each load returns its project window. After the second load, the first window is no longer
    // the active one.
    TF_Project *a = window.LoadProject(first, false);
    ASSERT_TRUE(a);
    ASSERT_TRUE(window.LoadProject(second, false));
    ASSERT_NE(window.ActiveProjectForm(), a);
    const qsizetype open = window.projectWindows().size();
    QSignalSpy requested(&window, &TF_DORVAMain::projectFileRequested);

    // Split in two and relative to the second start's folder, it still names the open file.
    window.OINewInstanceLoad({QStringLiteral("first"), QStringLiteral(".d4p")}, tmp.path());
    EXPECT_EQ(requested.size(), 0);
    EXPECT_EQ(window.projectWindows().size(), open);
    EXPECT_EQ(window.ActiveProjectForm(), a);

    // A file that is not open yet loads under its full name.
    const QString third = projectFile(tmp, QStringLiteral("third.d4p"));
    // A file that is not open yet gives exactly one request, with its full path.
    window.OINewInstanceLoad({QStringLiteral("third.d4p")}, tmp.path());
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), third);
    EXPECT_EQ(window.projectWindows().size(), open + 1);
    EXPECT_TRUE(answers.questions.asked.isEmpty());
    // Asking for the same file again opens no further window, because the file is now open.
    window.OINewInstanceLoad({QStringLiteral("third.d4p")}, tmp.path());
    EXPECT_EQ(window.projectWindows().size(), open + 1);
    window.close();
}

TEST(MainWindow, CommandLineIsJoinedWithoutSeparator)
{
    // The parts are concatenated as they stand: "/tmp/my" and "site.d4p" give "/tmp/mysite.d4p".
    // An empty list gives an empty string.
    EXPECT_EQ(
        TF_DORVAMain::joinedCommandLine({QStringLiteral("/tmp/my"), QStringLiteral("site.d4p")}),
        QStringLiteral("/tmp/mysite.d4p"));
    EXPECT_TRUE(TF_DORVAMain::joinedCommandLine({}).isEmpty());
}

TEST(MainWindow, FirstShowLogsStartsTimersAndFadesSplash)
{
    Answers answers;
    TF_Splash splash;
    splash.show();
    TF_DORVAMain window;
    window.Splash = &splash;
    window.LoadSettingsOnShow = false;
    // The interval is set to one minute before the show. The show must then start the timer, which
    // was idle until now.
    window.T_Backup->setInterval(60000);
    EXPECT_FALSE(window.T_Backup->isActive());
    window.show();
    // StartedAt is filled at the first show. The test pins its length at 15 characters.
    EXPECT_EQ(window.StartedAt.size(), 15);
    EXPECT_TRUE(window.T_Backup->isActive());
    // The keep-alive waits for the companion program to connect.
    EXPECT_FALSE(window.T_QRVKeepAlive->isActive());
    // The splash given to the window must fade and hide within three seconds of the show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 3000));
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, SettingsAreReadAtFirstShowAndWrittenAtClose)
{
    Answers answers;
    Globals().reset();
    Globals().Settings.BackupTimer = 5;
    // BackupTimer 5 is written to the store, and the reset then clears memory, so the show must
    // read the value back.
    ASSERT_TRUE(SaveProgramSettings());
    Globals().reset();
    {
        TF_DORVAMain window;
        window.show();
        EXPECT_EQ(Globals().Settings.BackupTimer, 5);
        // The timer's interval is in milliseconds: 5 minutes times 60000 gives 300000.
        EXPECT_EQ(window.T_Backup->interval(), 5 * 60000);
        EXPECT_TRUE(window.T_Backup->isActive());
        // The changed value must be written at close, which the LoadProgramSettings call below
        // reads back as 7.
        Globals().Settings.BackupTimer = 7;
        EXPECT_TRUE(window.close());
    }
    Globals().reset();
    LoadProgramSettings();
    EXPECT_EQ(Globals().Settings.BackupTimer, 7);
    // The store is emptied, so later tests do not start with a BackupTimer of 7.
    DeleteAllSettings();
    Globals().reset();
}

TEST(SharedWindowsTest, CreatedInOrderWithNineteenSplashSteps)
{
    QWidget owner;
    TSharedWindows shared;
    int steps = 0;
    // The callback counts splash steps. It is called 19 times while 22 windows are created, so not
    // every window advances the splash.
    CreateSharedWindows(shared, &owner, [&steps] { ++steps; });
    EXPECT_EQ(steps, 19);
    ASSERT_EQ(shared.all.size(), 22);
    for (int i = 0; i < shared.all.size(); ++i) {
        // The windows must be created in exactly the order creationOrder lists.
        EXPECT_EQ(shared.all[i]->objectName(), TSharedWindows::creationOrder()[i]);
    }
    EXPECT_NE(shared.find<TF_ErrorLog>(QStringLiteral("F_ErrorLog")), nullptr);
    EXPECT_NE(shared.find<TF_CGMV>(QStringLiteral("F_CGMV")), nullptr);
    EXPECT_NE(shared.find<TF_MissingRings>(QStringLiteral("F_MissingRings")), nullptr);
    EXPECT_NE(shared.find<TF_EditNotes>(QStringLiteral("F_EditNotes")), nullptr);
    // F_Progress is the twentieth window created, index 19. Looking it up by name must return that
    // same widget, and an unknown name gives nullptr.
    EXPECT_EQ(shared.find(QStringLiteral("F_Progress")), static_cast<QWidget *>(shared.all[19]));
    EXPECT_EQ(shared.find(QStringLiteral("F_Nothing")), nullptr);
}

TEST(SplashTest, AboutBoxAndStartupSplash)
{
    TF_Splash splash;
    splash.show();
    // At start-up the splash shows its progress bar and no Close button. With AboutTag it is the
    // other way round.
    EXPECT_TRUE(splash.PB->isVisible());
    EXPECT_FALSE(splash.B_Close->isVisible());
    // Only the major version is pinned.
    EXPECT_TRUE(splash.L_Version->text().startsWith(QStringLiteral("Version 5.")));
    splash.hide();

    splash.Tag = TF_Splash::AboutTag;
    splash.show();
    EXPECT_FALSE(splash.PB->isVisible());
    EXPECT_TRUE(splash.B_Close->isVisible());
    QTest::mouseClick(splash.B_Close, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 3000));
    // Closing fades the splash to alpha 0 before it hides.
    EXPECT_EQ(splash.alpha(), 0);
    // Each showing starts opaque again.
    splash.show();
    EXPECT_EQ(splash.alpha(), 255);
    EXPECT_TRUE(splash.isVisible());
}

TEST(MainWindow, PrintNeedsAProjectAndShutdownClosesThePrintWindow)
{
    Answers answers;
    QTemporaryDir tmp;
    Globals().reset();
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    // With the data folder set to the temporary folder, the print templates file checked at the
    // end is written there and not to the user's folder.
    Globals().DataFolderPath = tmp.path();
    // No start-up project is created, so the only project window is the one made below.
    Globals().Settings.CreateProjectOnStartup = false;
    window.show();
    QAction *print = window.findChild<QAction *>(QStringLiteral("A_Print"));
    ASSERT_TRUE(print);
    EXPECT_TRUE(window.MI_File->actions().contains(print));
    EXPECT_FALSE(print->isEnabled());
    TF_Project *project = window.NewProjectWindow();
    EXPECT_TRUE(print->isEnabled());

    print->trigger();
    QPointer<TF_PrintEx> printWindow = PrintWindow();
    ASSERT_TRUE(printWindow);
    EXPECT_TRUE(printWindow->isVisible());
    // The hidden project window of the print window is no project of the main window.
    EXPECT_EQ(window.projectWindows(), QList<TF_Project *>{project});
    print->trigger(); // the same window again
    // A second trigger reuses the existing print window. The QPointer becomes null once that
    // window is deleted, which the test waits for after the close.
    EXPECT_EQ(PrintWindow(), printWindow.data());

    // The shutdown asks the print window nothing and leaves its templates in the file.
    answers.questions.answers.clear();
    // The project is marked unchanged, so closing it asks nothing either.
    project->Changed = false;
    EXPECT_TRUE(window.close());
    // The print window goes away after the main window closes. QTRY keeps processing events for up
    // to three seconds while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(printWindow.isNull(), 3000);
    EXPECT_FALSE(answers.questions.asked.contains(QStringLiteral("Close print preview?")));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("PrintTemplates.xml"))));
    Globals().reset();
}

// "Transform records" follows the record manager's index action; "Derive Early/Latewood
// series" needs a project window without a MultiSync window and opens one window only.
TEST(MainWindow, TransformAndEarlywoodActions)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    auto *transform = window.findChild<QAction *>(QStringLiteral("A_TransformRecords"));
    auto *ewlw = window.findChild<QAction *>(QStringLiteral("A_DeriveEWLW"));
    ASSERT_TRUE(transform && ewlw);
    EXPECT_TRUE(window.MI_Edit->actions().contains(transform));
    EXPECT_TRUE(window.MI_Assistants->actions().contains(ewlw));
    // With no project, both commands are disabled.
    window.AM_MainUpdate();
    EXPECT_FALSE(transform->isEnabled());
    EXPECT_FALSE(ewlw->isEnabled());

    TF_Project *p = window.NewProjectWindow();
    auto r = std::make_unique<TRecord>();
    r->Keycode = QStringLiteral("R1");
    r->AddYear(100, 1, 0, 0, QString(), true);
    TTreeNode *node = p->AddItem(nullptr, std::move(r));
    // The record manager's tree is refreshed after the record is added and before the node is
    // selected.
    p->RecMan->refreshTree();
    window.AM_MainUpdate();
    // A project with a record enables the early/latewood command. Transform stays disabled until a
    // record is selected.
    EXPECT_FALSE(transform->isEnabled());
    EXPECT_TRUE(ewlw->isEnabled());
    p->RecMan->selectNodes({node}, false);
    window.AM_MainUpdate();
    EXPECT_TRUE(transform->isEnabled());

    // While a MultiSync window is open, the command only shows its message and opens nothing.
    p->openMultiSync(1);
    ewlw->trigger();
    EXPECT_EQ(answers.questions.asked,
              QStringList{"Please close the MultiSync assistant before using this assistant!"});
    EXPECT_EQ(window.findChild<TF_EWLW *>(), nullptr);
    // The MultiSync window is deleted through its pointer. Two triggers after that still give only
    // one visible early/latewood window, bound to this project.
    delete p->MultiSync.data();
    ewlw->trigger();
    ewlw->trigger();
    const QList<TF_EWLW *> opened = window.findChildren<TF_EWLW *>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first()->isVisible());
    EXPECT_EQ(opened.first()->projectWindow(), p);
}

// A second start whose file is missing gets a message box; while it is open (a nested event
// loop) its sender goes away and another second start arrives. Nothing may be handled from
// inside the socket's own handler, which the sender's going would free under it.
TEST(MainWindow, SecondStartsArrivingWhileAMessageIsOpen)
{
    QTemporaryDir tmp;
    const QString name = tmp.path() + QStringLiteral("/instance.sock");
    TSingleInstance instance;
    ASSERT_TRUE(instance.listen(name));
    std::atomic<int> sent{0};
    int received = 0;
    // The first arrival runs its own event loop, as a message box would. During that loop the
    // second arrival is counted, and later arrivals return at once.
    QObject::connect(&instance, &TSingleInstance::argumentsReceived, [&] {
        if (++received > 1)
            return;
        // As a message box does: an event loop of its own until both senders are done.
        QEventLoop box;
        QTimer poll;
        // The poll runs every 10 ms and ends the nested loop once both sends have returned and
        // both arrivals are counted. The ten-second single shot ends it if that never happens.
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (sent == 2 && received == 2)
                box.quit();
        });
        poll.start(10);
        QTimer::singleShot(10000, &box, &QEventLoop::quit);
        box.exec();
    });
    // Two hand-overs with file names that do not exist are sent one after the other from a second
    // thread. sent counts the calls that have returned.
    std::thread starts([&] {
        for (int i = 0; i < 2; ++i) {
            TSingleInstance::handOver({QStringLiteral("missing%1.d4p").arg(i)}, name, tmp.path());
            ++sent;
        }
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == 2; }, 10000));
    starts.join();
    // Objects queued with deleteLater are deleted now, so any deletion the handlers scheduled
    // happens while the test still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(received, 2);
}

// A project opened beside the empty start-up project is the one in front, maximized or not.
TEST(MainWindow, AnOpenedProjectComesToTheFront)
{
    // The test runs twice, with a window and a temporary folder of its own each time.
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        Answers answers;
        QTemporaryDir tmp;
        Globals().Settings.OpenProjectsMaximized = maximized;
        Globals().Settings.CreateProjectOnStartup = true;
        TF_DORVAMain window;
        window.LoadSettingsOnShow = false;
        // The command line file is loaded beside the empty start-up project, which makes two
        // project windows.
        window.CommandLine = {projectFile(tmp, QStringLiteral("front.d4p"))};
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.projectWindows().size(), 2);
        TF_Project *opened = window.FindProjectByFilename(window.CommandLine.first());
        ASSERT_NE(opened, nullptr);
        // Activation may happen after the show returns, so it is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.ActiveProjectForm() == opened; }, 5000));
        // In front once the curtain of the load has slid away.
        const QWidget *curtain = window.findChild<QWidget *>(QStringLiteral("Panel1"));
        ASSERT_TRUE(curtain);
        // Only once the curtain is hidden must the opened project have a visible region.
        EXPECT_TRUE(QTest::qWaitFor([curtain] { return curtain->isHidden(); }, 10000));
        EXPECT_FALSE(opened->visibleRegion().isEmpty());
        // The empty project is whichever of the first and last windows is not the opened one.
        TF_Project *empty = window.projectWindows().first() == opened
                                ? window.projectWindows().last()
                                : window.projectWindows().first();
        // When maximized, the opened project covers the empty one completely.
        if (maximized) {
            EXPECT_TRUE(empty->visibleRegion().isEmpty());
        }
    }
}

TEST(SharedWindowsTest, ImportWindowsOpenTheRecordEditorThroughTheProjectWindow)
{
    Answers answers;
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    TSharedWindows shared;
    // An empty step callback is given. Creating the shared windows must set the record editor
    // opener, as the next line asserts.
    CreateSharedWindows(shared, &main, {});
    ASSERT_TRUE(bool(RecordEditorOpener()));
    TF_Project *pw = main.NewProjectWindow();
    ASSERT_NE(pw, nullptr);

    // A header template of an import: a record that is in no project yet.
    TRecord header;
    header.Keycode = QStringLiteral("TEMPLATE");
    int seenTag = -1;
    // The single shot runs once the modal editor's event loop is turning, because the opener does
    // not return while the editor is open. It reads the editor's Tag and then clicks Close.
    QTimer::singleShot(0, [&seenTag] {
        auto *editor = qobject_cast<TF_EditRecord *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        seenTag = editor->Tag;
        QTest::mouseClick(editor->B_Close, Qt::LeftButton);
    });
    // HeaderOnly mode must show the header pages. After the editor closes, no modal widget remains
    // and the keycode is unchanged.
    EXPECT_TRUE(RecordEditorOpener()(header, pw, TRecordEditorMode::HeaderOnly));
    EXPECT_EQ(seenTag, int(TF_EditRecord::HeaderPages));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(header.Keycode, QStringLiteral("TEMPLATE"));
    // The opener is cleared, so no later test finds one that still refers to this main window.
    SetRecordEditorOpener(nullptr);
}

TEST(MainWindow, EachMenuOnceAndTheWindowMenuInItsOrder)
{
    Answers answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    QStringList titles;
    QMenu *windowMenu = nullptr;
    for (QAction *entry : window.menuBar()->actions()) {
        // Entries without text are left out of the duplicate check. Every titled menu must appear
        // only once.
        if (!entry->text().isEmpty()) {
            EXPECT_FALSE(titles.contains(entry->text())) << entry->text().toStdString();
            titles.append(entry->text());
        }
        if (entry->menu() && entry->menu()->objectName() == QLatin1String("MI_Window"))
            windowMenu = entry->menu();
    }
    ASSERT_NE(windowMenu, nullptr);
    QStringList names;
    for (const QAction *a : windowMenu->actions())
        names.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, (QStringList{"A_FullScreen", "A_FullMaximize", "-", "A_Cascade",
                                  "A_TileHorizontally", "A_TileVertically", "A_RecMan", "A_RecComm",
                                  "A_Notes", "A_Clipboard", "A_ErrorLog"}));
}

TEST(MainWindow, MenusListTheirEntriesInOrder)
{
    Answers answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    const std::pair<const char *, QStringList> menus[] = {
        {"MI_File",
         {"A_NewProject", "A_LoadProject", "A_SaveProject", "A_SaveProjectAs", "-", "A_Print", "-",
          "A_CloseProject", "-", "A_Quit", "-"}},
        {"MI_Edit",
         {"A_SearchRecords", "A_SearchReplace", "A_CutRecord", "A_TransformRecords",
          "A_EditProject", "A_EditLocation", "A_EditSpecies", "A_EditKeyList",
          "A_EditHeaderTemplates", "A_CreateRecord", "A_CreateEmptyRecord", "-",
          "A_EnableInPlaceEditing"}},
        // The measuring table after the data bank, the serial readouts at the end.
        {"MI_Import",
         {"A_ImportFH", "A_ImportTucson", "A_ITRDB", "A_Vantrel", "A_ImportQRV", "A_MultiImport",
          "A_ImportHemmenhofen", "A_ImportCatras", "A_ImportRaw", "A_ImportWinDendro",
          "A_ImportVIASDAQ", "A_ImportTridas", "A_ImportTellervo", "A_ImportExcel", "-",
          "A_Mitutoyo", "A_QuadraCheck"}},
        {"MI_Export",
         {"A_ExportTridas", "A_ExportFH", "A_ExportTucson", "A_ExportHemmenhofen", "A_ExportExcel",
          "A_ExportTreeasText"}},
        // The neighbour check has no place of its own in the menus: it follows the others.
        {"MI_Assistants",
         {"A_MultiSync", "A_MSSingleProbe", "A_MSCheckPos", "A_CGMV", "A_QualAss",
          "A_EditMissingRings", "A_DeriveEWLW", "-", "A_GridReport", "A_StatReport", "A_Monitoring",
          "A_CheckNeighbours"}},
        {"MI_Help", {"A_Help", "A_About", "A_CheckUpdates", "-", "A_ResetAllSettings"}},
    };
    for (const auto &[menu, expected] : menus) {
        // Each menu is compared in full, including its separators, so both the order and the
        // grouping are pinned.
        EXPECT_EQ(menuEntries(window, menu), expected) << menu;
    }
}

TEST(MainWindow, StartOffersTheProjectFileAssociationUntilItIsSetOrDeclinedForGood)
{
    // The desktop's tools see only a temporary home.
    QTemporaryDir home;
    // The three variables are saved and restored at the end. In between, desktop files and the
    // xdg-mime default are written under the temporary home and not the user's.
    const char *const names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = qgetenv(names[i]);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    {
        Answers answers;
        TF_DORVAMain window;
        window.LoadSettingsOnShow = false;
        TFileAssociation association;
        association.programPath = QStringLiteral("/opt/dorva5/bin/dorva5");
        const QString question = QStringLiteral(
            "Files with the extension .d4p are currently not associated with DORVA5\r\n"
            "Do you want to change the file association now?");

        // No: asked again at the next start.
        answers.questions.push(TModalResult::No);
        // A plain No leaves the association unset, so the next call asks again.
        window.offerFileAssociation(association);
        EXPECT_EQ(answers.questions.asked, QStringList{question});
        EXPECT_FALSE(association.IsFileAssociationSet());

        answers.questions.push(TModalResult::Yes);
        window.offerFileAssociation(association);
        // Yes sets the association, which makes two questions so far.
        EXPECT_TRUE(association.IsFileAssociationSet());
        EXPECT_EQ(answers.questions.asked.size(), 2);

        // Set: nothing is asked any more.
        window.offerFileAssociation(association);
        EXPECT_EQ(answers.questions.asked.size(), 2);

        // The user then chose another program for project files: the start asks nothing
        // and leaves that choice alone.
        QFile other(association.dataHome + QStringLiteral("/applications/other.desktop"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // Another desktop entry claims the project MIME type and is made the default. The offer
        // must then ask nothing and leave other.desktop as the default.
        other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"
                    "MimeType=application/x-dorva-project;\n");
        other.close();
        const QStringList query{QStringLiteral("query"), QStringLiteral("default"),
                                TFileAssociation::MimeType};
        ASSERT_TRUE(RunTool(QStringLiteral("xdg-mime"),
                            {QStringLiteral("default"), QStringLiteral("other.desktop"),
                             TFileAssociation::MimeType},
                            nullptr, nullptr));
        window.offerFileAssociation(association);
        EXPECT_EQ(answers.questions.asked.size(), 2);
        QString chosen;
        RunTool(QStringLiteral("xdg-mime"), query, &chosen, nullptr);
        EXPECT_EQ(chosen, QStringLiteral("other.desktop"));

        // Removed again, then "No" with "Do not ask again": never asked after that.
        ASSERT_TRUE(association.UnregisterFileAssociation());
        // The second argument pushes the "Do not ask again" choice with the No. It is asked once,
        // making three questions, and never again after that.
        answers.questions.push(TModalResult::No, true);
        window.offerFileAssociation(association);
        EXPECT_EQ(answers.questions.asked.size(), 3);
        window.offerFileAssociation(association);
        EXPECT_EQ(answers.questions.asked.size(), 3);
        EXPECT_FALSE(association.IsFileAssociationSet());
        // The flag is written back to true, because the store outlives this test.
        TExtRegistry().WriteBool(TF_DORVAMain::AskFileAssociationValue, true);
    }
    for (int i = 0; i < 3; ++i)
        qputenv(names[i], saved[i]);
}

// Closing the program asks every project window first; one that refuses keeps them all.
TEST(MainWindow, ShutdownAsksEveryProjectFirstAndOneRefusalKeepsThemAll)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    Globals().Settings.CreateProjectOnStartup = false;
    window.show();
    QList<QPointer<TF_Project>> projects;
    // Each of the three projects holds one record and is marked changed, so the close must ask
    // each one.
    for (const char *code : {"A1", "B1", "C1"}) {
        TF_Project *p = window.NewProjectWindow();
        auto r = std::make_unique<TRecord>();
        r->Keycode = QLatin1String(code);
        p->AddItem(nullptr, std::move(r));
        p->Changed = true;
        projects.append(p);
    }
    // Keep the first two unsaved, cancel at the third.
    for (const TModalResult a : {TModalResult::No, TModalResult::No, TModalResult::Cancel})
        answers.questions.push(a);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(answers.questions.asked.size(), 3);
    for (const QPointer<TF_Project> &p : projects) {
        ASSERT_FALSE(p.isNull());
        // Closing stays false on all three, so the two that answered No are not left half-closed.
        EXPECT_FALSE(p->Closing);
        EXPECT_TRUE(p->isVisible());
    }
    EXPECT_EQ(window.projectWindows().size(), 3);

    // Agreed by all: each is asked once more and all go.
    answers.questions.asked.clear();
    for (int i = 0; i < 3; ++i)
        answers.questions.push(TModalResult::No);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(answers.questions.asked.size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.projectWindows().isEmpty(), 3000);
}
