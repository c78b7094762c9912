#include "widgets/altletters.h"

#include <QApplication>
#include <QCheckBox>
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
