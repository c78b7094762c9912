// The tool windows from the keyboard: every button carries an Alt letter of its own within
// its window, and an Alt letter typed in a tool window never opens a menu of the main window
// behind it.
#include "toolwindows.h"

#include "altletterscheck.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

namespace {

// The main window's menus and their letters.
QList<QKeySequence> mainMenuLetters(QMainWindow &main)
{
    QList<QKeySequence> out;
    for (QAction *a : main.menuBar()->actions())
        if (a->menu() && !QKeySequence::mnemonic(a->text()).isEmpty())
            out.append(QKeySequence::mnemonic(a->text()));
    return out;
}

} // namespace

TEST(ToolWindowLetters, EveryToolWindowKeepsItsAltLettersToItself)
{
    shelltest::Env env;
    TF_Project *project = env.showWithProject(2);
    ASSERT_TRUE(project);
    const QList<QKeySequence> menus = mainMenuLetters(env.main);
    ASSERT_GE(menus.size(), 5);

    for (const shelltest::ToolWindow &w : shelltest::toolWindows(env, project)) {
        SCOPED_TRACE(w.name);
        QPointer<QWidget> window = shelltest::openActive(w);
        ASSERT_TRUE(window);
        altletters::checkEveryPage(window);
        altletters::checkEveryMenu(window);

        // A letter of the main window's menus that the window does not use: nothing opens.
        const QList<QKeySequence> own = altletters::lettersUsed(window);
        QWidget *at = window->focusWidget() ? window->focusWidget() : window.data();
        for (const QKeySequence &letter : menus) {
            if (own.contains(letter))
                continue;
            SCOPED_TRACE(letter.toString().toStdString());
            QTest::keyClick(at, Qt::Key(letter[0].key()), Qt::AltModifier);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        window->hide();
    }
}
