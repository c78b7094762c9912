#include "widgets/altletters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A main window with menus and a tool window of it whose controls share letters with them.
struct Windows
{
    QMainWindow main;
    QWidget *tool = new QWidget(&main, Qt::Tool);
    QPushButton *import = new QPushButton(QStringLiteral("&Import"), tool);
    QCheckBox *force = new QCheckBox(QStringLiteral("&Force"), tool);
    QLabel *label = new QLabel(QStringLiteral("&Name"), tool);
    QLineEdit *name = new QLineEdit(tool);
    QPushButton *apply = new QPushButton(QStringLiteral("&Apply"), tool);
    QPushButton *again = new QPushButton(QStringLiteral("&Again"), tool);

    Windows()
    {
        main.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Open"));
        main.menuBar()->addMenu(QStringLiteral("&Import"))->addAction(QStringLiteral("Tucson"));
        main.menuBar()->addMenu(QStringLiteral("E&xport"))->addAction(QStringLiteral("Tucson"));
        auto *layout = new QVBoxLayout(tool);
        for (QWidget *w : {static_cast<QWidget *>(import), static_cast<QWidget *>(force),
                           static_cast<QWidget *>(label), static_cast<QWidget *>(name),
                           static_cast<QWidget *>(apply), static_cast<QWidget *>(again)})
            layout->addWidget(w);
        label->setBuddy(name);
        KeepAltLettersInWindow(tool);
        main.show();
        tool->show();
        tool->activateWindow();
    }
};

} // namespace

TEST(AltLetters, LettersTypedInAToolWindowActOnItsControlsAndOpenNoMenuBehindIt)
{
    Windows w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.tool));
    w.import->setFocus();
    QSignalSpy clicked(w.import, &QPushButton::clicked);
    QTest::keyClick(w.import, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 1; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QTest::keyClick(w.import, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.force->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A label's letter gives the keyboard to its field, where the letter is not typed.
    QTest::keyClick(w.import, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(w.name->hasFocus());
    EXPECT_TRUE(w.name->text().isEmpty());
    // A letter of the main window's menus only: nothing happens, nothing is typed.
    QTest::keyClick(w.name, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(w.name->hasFocus());
    EXPECT_TRUE(w.name->text().isEmpty());
    // A letter two buttons share picks each in turn and presses neither.
    QSignalSpy applied(w.apply, &QPushButton::clicked);
    QTest::keyClick(w.name, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(w.apply->hasFocus());
    QTest::keyClick(w.apply, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(w.again->hasFocus());
    QTest::keyClick(w.again, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(w.apply->hasFocus());
    EXPECT_TRUE(applied.isEmpty());
    // Other keys go on as before.
    QTest::keyClicks(w.name, QStringLiteral("ab"));
    EXPECT_EQ(w.name->text(), QStringLiteral("ab"));
}

// A tool window with a menu bar of its own and a command on an Alt letter: its letters open
// its own menus and run its own command, not the main window's.
TEST(AltLetters, AToolWindowsOwnMenusAndCommandsKeepTheirLetters)
{
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Open"));
    main.menuBar()->addMenu(QStringLiteral("&Templates"))->addAction(QStringLiteral("New"));
    auto *tool = new QMainWindow(&main, Qt::Tool);
    QMenu *toolFile = tool->menuBar()->addMenu(QStringLiteral("&File"));
    toolFile->addAction(QStringLiteral("Print"));
    QAction *refresh = toolFile->addAction(QStringLiteral("Refresh"));
    refresh->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    QSignalSpy refreshed(refresh, &QAction::triggered);
    auto *edit = new QLineEdit(tool);
    tool->setCentralWidget(edit);
    KeepAltLettersInWindow(tool);
    main.show();
    tool->show();
    tool->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tool));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), toolFile);
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    QTest::keyClick(edit, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(refreshed.size(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The main window's menu that the tool window does not have stays shut.
    QTest::keyClick(edit, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(edit->text().isEmpty());
}

// A dock widget that floats is a tool window of its own; docked, its letters are those of the
// window it is docked in.
TEST(AltLetters, ADockedWindowLeavesItsLettersToTheMainWindow)
{
    QMainWindow main;
    QMenu *file = main.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Open"));
    auto *dock = new QDockWidget(QStringLiteral("Notes"), &main);
    auto *edit = new QLineEdit(dock);
    dock->setWidget(edit);
    main.addDockWidget(Qt::BottomDockWidgetArea, dock);
    KeepAltLettersInWindow(dock);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), file);
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    dock->setFloating(true);
    dock->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dock));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
