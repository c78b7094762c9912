// The update check's window and its two ways in: the Help menu's "&Check for updates" and
// the automatic check at start-up, against a version file on 127.0.0.1. Pages are never
// opened in a real browser: a handler of this test takes them.
#include "eventwait.h"
#include "localhttpserver.h"
#include "scriptedanswers.h"
#include "testsupport.h"

#include "exchange/ui/checkforupdateswindow.h"
#include "model/globals.h"
#include "shell/dorvamain.h"
#include "shell/splash.h"
#include "shell/startupwindows.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
using testsupport::waitUntil;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Takes the web pages the program asks the desktop to open.
class PageCatcher : public QObject
{
    Q_OBJECT
public:
    PageCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~PageCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

LocalHttpServer versionServer(const QByteArray &build)
{
    return LocalHttpServer([build](const HttpRequest &) {
        HttpResponse r;
        r.body = "<VersionInfo><P ProductName='DORVA5' MainVersion='5' SubVersion='1' Build='" +
                 build +
                 "' Filepath='https://maker.example/setup.exe' "
                 "Productinfo='https://maker.example/news.html'/></VersionInfo>";
        return r;
    });
}

// A start of the program with the update check on, against a version file of build 7 on
// 127.0.0.1: the settings of the last run, build `lastBuild`, are stored, and this run is
// build `build`. The shared windows are built; the main window is not yet shown. Whatever
// happens, no shared windows are left behind and the stored settings are as before.
struct StartUpCheck
{
    PageCatcher pages;
    LocalHttpServer server = versionServer("7");
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain main;
    TSharedWindows shared;
    bool ready = false;

    StartUpCheck(int lastBuild, int build)
    {
        Globals().reset();
        Globals().ProgramBuild = lastBuild; // the settings store the build that runs
        Globals().Settings.UpdateServer = server.address();
        Globals().Settings.AutoCheckUpdates = true;
        Globals().Settings.CreateProjectOnStartup = false;
        ready = SaveProgramSettings();
        Globals().ProgramBuild = build;
        CreateSharedWindows(shared, &main, {});
        SetSharedWindows(&shared);
    }
    ~StartUpCheck()
    {
        SetSharedWindows(nullptr);
        Globals().reset();
        SaveProgramSettings();
    }
};

} // namespace

TEST(UpdateWindow, ANewerBuildOffersItsPageAndNothingElse)
{
    Globals().reset();
    Globals().ProgramBuild = 1;
    PageCatcher pages;
    LocalHttpServer server = versionServer("2");
    Globals().Settings.UpdateServer = server.address();
    TF_CheckForUpdates window;
    window.show();
    window.B_CheckUpdate->click();
    ASSERT_TRUE(waitUntil([&] { return !window.busy(); }));
    const QStringList lines = window.M_State->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Contacting QUILMET update server"));
    EXPECT_TRUE(lines.contains(QStringLiteral("There is an update available for this product.")));
    ASSERT_TRUE(window.B_Info->isVisible());
    window.B_Info->click();
    EXPECT_EQ(pages.opened, QList<QUrl>({QUrl(QStringLiteral("https://maker.example/news.html"))}));
    // The version file was all that was fetched; the installer never.
    for (const HttpRequest &r : server.requests)
        EXPECT_EQ(r.path, QByteArray("/downloads/VersionInfo.xml"));

    Globals().ProgramBuild = 2;
    window.B_CheckUpdate->click();
    ASSERT_TRUE(waitUntil([&] { return !window.busy(); }));
    EXPECT_TRUE(window.M_State->toPlainText().endsWith(
        QStringLiteral("The installed version is up to date!")));
    EXPECT_FALSE(window.B_Info->isVisible());
}

TEST(UpdateWindow, TheMenuActionWaitsForTheProjectsToClose)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    main.NewProjectWindow();
    auto *action = main.findChild<QAction *>(QStringLiteral("A_CheckUpdates"));
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_EQ(answers.questions.asked,
              QStringList({QStringLiteral("Please close all projects before proceeding!")}));
    EXPECT_TRUE(main.findChildren<TF_CheckForUpdates *>().isEmpty());

    for (TF_Project *p : main.projectWindows())
        p->parentWidget()->close();
    ASSERT_TRUE(waitUntil([&] { return main.projectWindows().isEmpty(); }));
    action->trigger();
    ASSERT_EQ(main.findChildren<TF_CheckForUpdates *>().size(), 1);
    EXPECT_TRUE(main.findChild<TF_CheckForUpdates *>()->isVisible());
}

TEST(UpdateWindow, TheStartUpCheckOffersTheNewerBuildsPage)
{
    StartUpCheck start(1, 1);
    ASSERT_TRUE(start.ready);
    TScriptedQuestions &questions = start.answers.questions;
    // Yes, and the box "Search for updates upon program start" unticked.
    questions.push(TModalResult::Yes, false);
    start.main.show();
    ASSERT_TRUE(waitUntil([&] { return !start.pages.opened.isEmpty(); }));
    EXPECT_EQ(start.pages.opened.value(0), QUrl(QStringLiteral("https://maker.example/news.html")));
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked[0].startsWith(
        QStringLiteral("An update for this program is available for downloading!")));
    EXPECT_FALSE(Globals().Settings.AutoCheckUpdates);
    start.main.close();
}

// The start's questions come in their order: the file association first, then the newer
// build the update check found, then the version information after a new build, even when
// the check has answered while the splash window was still up.
TEST(UpdateWindow, TheStartAsksTheAssociationBeforeTheUpdate)
{
    StartUpCheck start(1, 2);
    ASSERT_TRUE(start.ready);
    const auto askAgain = qScopeGuard(
        [] { TExtRegistry().WriteBool(TF_DORVAMain::AskFileAssociationValue, true); });
    TScriptedQuestions &questions = start.answers.questions;
    TF_DORVAMain &main = start.main;
    // The desktop of the test's home has no association for project files.
    main.CheckAssociationOnShow = true;
    TF_Splash splash;
    main.Splash = &splash;
    auto *updates = start.shared.find<TF_CheckForUpdates>(QStringLiteral("F_CheckForUpdates"));
    ASSERT_TRUE(updates);
    QSignalSpy checked(updates, &TF_CheckForUpdates::checked);
    splash.show();
    main.show();
    // The splash stays until the check has answered.
    splash.Timer1->stop();
    ASSERT_TRUE(waitUntil([&] { return checked.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(questions.asked.isEmpty()) << "nothing is asked over the splash";
    splash.accept();
    ASSERT_TRUE(waitUntil([&] { return questions.asked.size() == 3; }))
        << questions.asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(questions.asked[0].startsWith(
        QStringLiteral("Files with the extension .d4p are currently not associated")));
    EXPECT_TRUE(questions.asked[1].startsWith(
        QStringLiteral("An update for this program is available for downloading!")));
    EXPECT_EQ(questions.asked[2],
              QStringLiteral("Do you want to connect to the QUILMET homepage and display "
                             "version information?"));
    EXPECT_TRUE(start.pages.opened.isEmpty()) << "every question was answered No";
    main.close();
}

#include "test_updates.moc"
