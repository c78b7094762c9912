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
#include "shell/startupwindows.h"
#include "storage/programsettings.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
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
    Globals().reset();
    Globals().ProgramBuild = 1;
    PageCatcher pages;
    LocalHttpServer server = versionServer("7");
    Globals().Settings.UpdateServer = server.address();
    Globals().Settings.AutoCheckUpdates = true;
    Globals().Settings.CreateProjectOnStartup = false;
    ASSERT_TRUE(SaveProgramSettings());

    testsupport::ScriptedQuestions answers;
    // Yes, and the box "Search for updates upon program start" unticked.
    answers.questions.push(TModalResult::Yes, false);
    TF_DORVAMain main;
    TSharedWindows shared;
    CreateSharedWindows(shared, &main, {});
    SetSharedWindows(&shared);
    // Whatever happens below: no shared windows left behind, the stored settings as before.
    const std::unique_ptr<void, void (*)(void *)> restore(&shared, [](void *) {
        SetSharedWindows(nullptr);
        Globals().reset();
        SaveProgramSettings();
    });
    main.show();
    ASSERT_TRUE(waitUntil([&] { return !pages.opened.isEmpty(); }));
    EXPECT_EQ(pages.opened.value(0), QUrl(QStringLiteral("https://maker.example/news.html")));
    ASSERT_EQ(answers.questions.asked.size(), 1);
    EXPECT_TRUE(answers.questions.asked[0].startsWith(
        QStringLiteral("An update for this program is available for downloading!")));
    EXPECT_FALSE(Globals().Settings.AutoCheckUpdates);
    main.close();
}

#include "test_updates.moc"
