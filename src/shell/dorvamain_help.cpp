// The main window's part of the manual: the Help menu's entry and F1 everywhere.
#include "shell/dorvamain.h"

#include "shell/helptopics.h"
#include "shell/helpwindow.h"
#include "widgets/helpopener.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

void TF_DORVAMain::createHelpAction(QMenu *helpMenu)
{
    m_help = new THelp(this);
    // F1 is the manual's key in every window (the page of the window with the keyboard);
    // the menu shows it, and the entry itself opens the contents.
    addMainAction(helpMenu, "A_Help", QStringLiteral("&Help\tF1"), {},
                  [this] { m_help->show(help::ContentsPage); });
    // The windows' own Help entries open their page.
    HelpOpener() = [help = QPointer<THelp>(m_help)](QWidget *window) {
        if (help)
            help->showFor(window);
    };
}
