// The manual: every page and link is there, every window has its page, F1 opens it.
#include "shellenv.h"

#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/vantrelwindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "model/newrecord.h"
#include "shell/helptopics.h"
#include "shell/helpwindow.h"
#include "stats/ui/syncwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>

namespace {

QString pageText(const QString &page)
{
    QFile f(help::folder() + QLatin1Char('/') + page);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// True when "page.html" or "page.html#anchor" names a page of the manual and, with an
// anchor, an element of that page with that id.
bool resolves(const QString &target, QString *why)
{
    const QString file = target.section(QLatin1Char('#'), 0, 0);
    const QString anchor = target.section(QLatin1Char('#'), 1);
    const QString text = pageText(file);
    if (text.isEmpty()) {
        *why = QStringLiteral("no page ") + file;
        return false;
    }
    if (!anchor.isEmpty() && !text.contains(QStringLiteral("id=\"%1\"").arg(anchor))) {
        *why = QStringLiteral("no anchor ") + target;
        return false;
    }
    return true;
}

} // namespace

TEST(Help, EveryPageIsShippedAndEveryLinkAndTopicResolves)
{
    const QStringList listed = help::pages();
    QStringList shipped = QDir(help::folder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    shipped.sort();
    QStringList sortedListed = listed;
    sortedListed.sort();
    EXPECT_EQ(shipped, sortedListed);

    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString &page : listed) {
        const QString text = pageText(page);
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("<title>"))) << page.toStdString();
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target == QLatin1String("help.css"))
                continue;
            QString why;
            EXPECT_TRUE(resolves(target.startsWith(QLatin1Char('#')) ? page + target : target,
                                 &why))
                << page.toStdString() << ": " << why.toStdString();
        }
    }
    for (const THelpTopic &topic : help::topics()) {
        QString why;
        EXPECT_TRUE(resolves(QLatin1String(topic.page), &why))
            << topic.windowClass << ": " << why.toStdString();
        if (topic.context > 0)
            EXPECT_FALSE(help::pageForContext(topic.context).isEmpty()) << topic.context;
    }
}

TEST(Help, EachWindowFindsItsOwnPageAndOthersTheirWindowsPage)
{
    shelltest::Env env;
    TF_Project project(1);
    TF_ImportTucson tucson;
    QWidget plain; // a window the manual does not know
    const struct
    {
        const QWidget *widget;
        const char *page;
    } cases[] = {
        {&env.main, "mainwindow.html"},
        {&project, "projectwindow.html"},
        {project.RecMan->VST_Records, "recordmanager.html"},
        {project.syncWindow(), "crossdating.html#sync"},
        {&tucson, "import.html#tucson"},
        {&plain, "index.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(help::pageFor(c.widget), QLatin1String(c.page)) << c.page;
}

TEST(Help, F1OpensThePageOfTheWindowWithTheKeyboardAndTheMenuTheContents)
{
    shelltest::Env env;
    env.main.show();
    THelp *help = env.main.help();
    ASSERT_NE(help, nullptr);

    TF_Project *project = env.main.NewProjectWindow();
    ASSERT_NE(project, nullptr);
    QTreeView *tree = project->RecMan->VST_Records;
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F1);
    ASSERT_NE(help->window(), nullptr);
    EXPECT_TRUE(help->window()->isVisible());
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("recordmanager.html"));
    EXPECT_FALSE(help->window()->TB_Help->toPlainText().isEmpty());

    TF_ImportTucson tucson;
    tucson.show();
    QWidget *target = tucson.focusWidget() ? tucson.focusWidget() : &tucson;
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("import.html#tucson"));

    // An anchor deep in a page is scrolled into view.
    help->show(QStringLiteral("import.html#databank"));
    EXPECT_GT(help->window()->TB_Help->verticalScrollBar()->value(), 0);

    // A link to another page stays in the window, and Back returns.
    help->window()->TB_Help->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    emit help->window()->TB_Help->anchorClicked(QUrl(QStringLiteral("groups.html#meanvalue")));
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("groups.html#meanvalue"));
    help->window()->SB_Back->click();
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("index.html"));

    QAction *menuEntry = env.main.findChild<QAction *>(QStringLiteral("A_Help"));
    ASSERT_NE(menuEntry, nullptr);
    menuEntry->trigger();
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("index.html"));
    help->window()->close();
}

// "Help" of the measuring windows opens the manual at the window's part of the measuring page.
TEST(Help, MeasuringWindowsOpenTheirPartOfTheMeasuringPage)
{
    shelltest::Env env;
    env.main.show();
    TF_Project project(1);
    auto owned = NewEmptyRecord();
    TRecord *record = owned.get();
    project.AddItem(project.Project()->Tree().GetInsertionPoint(), std::move(owned));
    const auto helpOf = [&](TRingAcquisitionWindow &window) {
        window.show();
        EXPECT_TRUE(window.A_Help->isEnabled());
        window.A_Help->trigger();
        TF_Help *help = env.main.help()->window();
        const QString page = help && help->isVisible() ? help->currentPage() : QString();
        if (help)
            help->close();
        window.hide();
        return page;
    };
    TF_Vantrel table(&project, record);
    EXPECT_EQ(helpOf(table), QStringLiteral("measuring.html#table"));
    TF_QuadraCheck quadra(&project, record);
    EXPECT_EQ(helpOf(quadra), QStringLiteral("measuring.html#quadracheck"));
}
