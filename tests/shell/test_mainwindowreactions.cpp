// The main window's own reactions: the project editor of a new project, the series
// calculations, the settings on a right click, maximizing from the menu bar and the offer of
// the version information once after an update.
#include "model/globals.h"
#include "shell/dorvamain.h"
#include "shell/seriescalculationsdialog.h"
#include "shell/setupdialog.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

using Answers = testsupport::ScriptedQuestions;

QAction *action(const TF_DORVAMain &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Takes the addresses the program hands to the desktop's browser.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    BrowserCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~BrowserCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A main window shown without the settings store, its questions answered by script.
struct ShownMain
{
    // The program's settings are reset before the window is made.
    struct FreshSettings
    {
        explicit FreshSettings(bool projectAtStart)
        {
            Globals().reset();
            Globals().Settings.CreateProjectOnStartup = projectAtStart;
        }
    };
    explicit ShownMain(bool projectAtStart = true) : settings(projectAtStart)
    {
        window.LoadSettingsOnShow = false;
        window.show();
    }
    FreshSettings settings;
    Answers answers;
    TF_DORVAMain window;
};

} // namespace

TEST(MainWindowReactions, NewProjectOpensItsEditorButTheProjectAtStartDoesNot)
{
    ShownMain shown;
    TF_DORVAMain &window = shown.window;
    ASSERT_EQ(window.projectWindows().size(), 1); // made at start
    EXPECT_FALSE(window.projectWindows().first()->ProjectEditor->isVisible());
    action(window, "A_NewProject")->trigger();
    ASSERT_EQ(window.projectWindows().size(), 2);
    TF_Project *made = window.ActiveProjectForm();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->ProjectEditor->isVisible());
    made->ProjectEditor->hide();
}

TEST(MainWindowReactions, SeriesCalculationsNeedAProjectAndFreeThemselves)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    QPointer<TF_SeriesCalculations> shown;
    window.ExecDialog = [&shown](QDialog *dialog) {
        shown = qobject_cast<TF_SeriesCalculations *>(dialog);
        EXPECT_TRUE(shown);
        if (shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Series calculations"));
            shown->show();
            shown->close();
        }
        return int(QDialog::Rejected);
    };
    action(window, "A_SeriesCalculations")->trigger();
    EXPECT_TRUE(shown.isNull()); // no project: nothing
    TF_Project *project = window.NewProjectWindow();
    action(window, "A_SeriesCalculations")->trigger();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->PF.data(), project);
    QTRY_VERIFY_WITH_TIMEOUT(shown.isNull(), 3000);
}

TEST(MainWindowReactions, RightClickOnTheFreeAreaOpensTheSettingsOnTheirLastPage)
{
    ShownMain shown(false);
    TF_DORVAMain &window = shown.window;
    QList<int> pages;
    window.ExecDialog = [&pages](QDialog *dialog) {
        if (auto *setup = qobject_cast<TF_Setup *>(dialog))
            pages.append(int(setup->ActivePage));
        return int(QDialog::Rejected);
    };
    QWidget *area = window.mdiArea()->viewport();
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(pages, QList<int>{int(spCommon)}, 3000);
    action(window, "A_EditSpecies")->trigger();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(pages, (QList<int>{int(spCommon), int(spSpecies), int(spSpecies)}),
                              3000);
}

TEST(MainWindowReactions, DoubleClickOnTheMenuBarTogglesMaximized)
{
    ShownMain shown;
    TF_DORVAMain &window = shown.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenuBar *bar = window.menuBar();
    const QPoint beside(bar->width() - 5, bar->height() / 2);
    ASSERT_EQ(bar->actionAt(beside), nullptr);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, beside);
    QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), 3000);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, beside);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMaximized(), 3000);
    // On a menu's title it opens the menu and nothing else.
    const QRect file = bar->actionGeometry(bar->actions().first());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, file.center());
    EXPECT_FALSE(window.isMaximized());
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Once after an update (a lower build stored by the last run) the program offers the
// maker's version information; the next start, with this build stored, does not.
TEST(MainWindowReactions, VersionInformationIsOfferedOnceAfterAnUpdate)
{
    Answers answers;
    BrowserCatcher browser;
    DeleteAllSettings();
    Globals().reset();
    ASSERT_GT(Globals().ProgramBuild, 0);
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteInteger(QStringLiteral("LastRunBuild"), Globals().ProgramBuild - 1);
        store.CloseKey();
        ASSERT_TRUE(store.Flush());
    }
    const QString question = QStringLiteral(
        "Do you want to connect to the QUILMET homepage and display version information?");
    for (const bool updated : {true, false}) {
        SCOPED_TRACE(updated ? "first start after the update" : "next start");
        Globals().reset();
        answers.questions.asked.clear();
        answers.questions.answers.clear();
        answers.questions.push(TModalResult::Yes);
        TF_DORVAMain window;
        window.show();
        // Asked once the window is on the screen.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.questions.asked.count(question), updated ? 1 : 0);
        EXPECT_EQ(browser.opened.size(), 1);
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(browser.opened.value(0).host(), QUrl(Globals().Settings.UpdateServer).host());
    DeleteAllSettings();
    Globals().reset();
}

#include "test_mainwindowreactions.moc"
