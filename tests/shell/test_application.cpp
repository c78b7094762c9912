#include "base/messagelog.h"
#include "model/globals.h"
#include "model/valuelist.h"
#include "shell/dorvaapplication.h"
#include "shell/dorvamain.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// The program is started where the data folder cannot be made (a plain file stands at its
// place): each folder that cannot be made is said, with its path, in a message box the user
// sees, while the main window is built.
TEST(Application, ADataFolderThatCannotBeMadeIsSaidAtTheStart)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        Globals().reset();
    });
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QString data = home.path() + QStringLiteral("/Documents/DORVA5");
    QFile blocker(data);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The user reads each box and presses its button.
    QStringList shown;
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    reader.start();
    {
        // With a parameter: no splash window.
        const TProgramStart start({QStringLiteral("none.d4p")});
        EXPECT_EQ(Globals().DataFolderPath, data);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Error creating directory ") + data,
                                  QStringLiteral("Error creating directory ") + data +
                                      QStringLiteral("/Temporary files"),
                                  QStringLiteral("Error creating directory ") + data +
                                      QStringLiteral("/Backup")}));
}
