#include "base/messagelog.h"
#include "model/valuelist.h"
#include "shell/dorvaapplication.h"
#include "shell/dorvamain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct LogCapture
{
    LogCapture()
    {
        SetLogHandler([this](TLogType type, const QString &text) { entries.append({type, text}); });
    }
    ~LogCapture() { SetLogHandler(nullptr); }
    QList<QPair<TLogType, QString>> entries;
};
} // namespace

TEST(Application, ExceptionInAHandlerBecomesALogEntry)
{
    ASSERT_TRUE(qobject_cast<TDorvaApplication *>(QApplication::instance()));
    LogCapture log;
    QPushButton button(QStringLiteral("Go"));
    QObject::connect(&button, &QPushButton::clicked, [] {
        TIntList empty;
        empty.Last(); // an index out of range
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries.first().first, TLogType::Error);
    EXPECT_EQ(log.entries.first().second, QStringLiteral("List index out of bounds (-1)"));

    // The program goes on: the next click is handled (and logged) as well.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(log.entries.size(), 2);
}

TEST(Application, MainWindowOpensAndClosesCleanly)
{
    TF_DORVAMain window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("DORVA 5"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

// Every window of the program carries its icon, the project windows inside the main window
// too (Qt would give them its own logo).
TEST(Application, ProjectWindowsCarryTheProgramsIcon)
{
    const QImage program = QIcon(QStringLiteral(":/icons/dorva5.svg")).pixmap(32, 32).toImage();
    ASSERT_FALSE(program.isNull());
    TF_DORVAMain window;
    window.NewProjectWindow();
    const QList<QMdiSubWindow *> subs = window.findChild<QMdiArea *>()->subWindowList();
    ASSERT_FALSE(subs.isEmpty());
    EXPECT_EQ(subs.first()->windowIcon().pixmap(32, 32).toImage(), program);
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), program);
}
