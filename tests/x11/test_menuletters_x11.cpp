// The main window's menus from the keyboard, with keys sent through the X server: every
// underlined letter picks its entry, typed alone or with Alt still held.
#include "x11program.h"
#include "x11support.h"

#include "model/project.h"
#include "model/recordtree.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

// The key name xdotool types for an Alt letter.
QByteArray letterKey(const QKeySequence &letter)
{
    return QKeySequence(letter[0].key()).toString().toLower().toLatin1();
}

} // namespace

TEST(X11MenuLetters, EveryUnderlinedLetterOfTheMainMenusPicksItsEntry)
{
    x11::Program program;
    program.main.resize(1200, 800);
    ASSERT_TRUE(x11::showActive(&program.main));
    // A project with a record selected, so that most entries are enabled.
    TF_Project *project = program.projectWithRecords(2);
    ASSERT_TRUE(project);
    TRecordTree &tree = project->Project()->Tree();
    project->RecMan->selectNodes({tree.GetNode(tree.allRecords().value(0))}, true);
    QMenuBar *bar = program.main.menuBar();
    // Picked, an entry does nothing here (the menu bar still reports it): only that it was
    // picked counts. No entry acts during the walk, also one picked by a wrong key.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    QList<QPair<QAction *, bool>> checks;
    for (QAction *top : bar->actions()) {
        quiet.push_back(std::make_unique<QSignalBlocker>(top));
        for (QAction *entry : top->menu() ? top->menu()->actions() : QList<QAction *>()) {
            quiet.push_back(std::make_unique<QSignalBlocker>(entry));
            checks.append({entry, entry->isChecked()});
        }
    }

    int picked = 0;
    for (QAction *top : bar->actions()) {
        const QKeySequence menuLetter = QKeySequence::mnemonic(top->text());
        if (!top->isVisible() || !top->menu() || menuLetter.isEmpty())
            continue;
        const QByteArray openKey = "alt+" + letterKey(menuLetter);
        QMenu *menu = top->menu();
        for (QAction *entry : menu->actions()) {
            const QKeySequence letter = QKeySequence::mnemonic(entry->text());
            if (!entry->isVisible() || entry->isSeparator() || entry->menu() || letter.isEmpty())
                continue;
            for (const QByteArray &held : {QByteArray(), QByteArray("alt+")}) {
                SCOPED_TRACE((top->text() + QStringLiteral(" > ") + entry->text() +
                              QStringLiteral(" by ") + QString::fromLatin1(held) +
                              QString::fromLatin1(letterKey(letter)))
                                 .toStdString());
                ASSERT_TRUE(x11::key(openKey.constData()));
                ASSERT_TRUE(x11::waitFor([&] { return QApplication::activePopupWidget() == menu; }))
                    << x11::where();
                // The menu brings its entries' rules up to date as it opens.
                if (!entry->isEnabled()) {
                    x11::closeMenus();
                    break;
                }
                QSignalSpy spy(bar, &QMenuBar::triggered);
                ASSERT_TRUE(x11::key((held + letterKey(letter)).constData()));
                EXPECT_TRUE(x11::waitFor([&] { return spy.count() == 1; }, 3000))
                    << x11::where();
                if (!spy.isEmpty()) {
                    EXPECT_EQ(spy.first().first().value<QAction *>(), entry);
                    ++picked;
                }
                x11::closeMenus();
            }
        }
    }
    // The walk reached the menus.
    EXPECT_GT(picked, 40);
    for (const auto &[entry, checked] : checks)
        entry->setChecked(checked);

    // Alt pressed and let go alone still closes an open menu.
    ASSERT_TRUE(x11::key("alt+f"));
    ASSERT_TRUE(x11::waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    ASSERT_TRUE(x11::key("alt"));
    EXPECT_TRUE(x11::waitFor([] { return QApplication::activePopupWidget() == nullptr; }))
        << x11::where();
    x11::closeMenus();
}
