#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Where the manual speaks of each window: a page of the help (with an anchor where one page
// covers several windows) and the window's help context number, where it has one.
struct THelpTopic
{
    const char *windowClass; // the window's class, as its meta-object names it
    int context;             // 0: none of its own
    const char *page;        // "page.html" or "page.html#anchor"
};

namespace help {

// The manual's contents page.
inline const QString ContentsPage = QStringLiteral("index.html");
// Every window the manual knows.
const QList<THelpTopic> &topics();
// The page for a window class (its own or a base class's), empty when the manual has none.
QString pageForClass(const QString &windowClass);
// The page for a help context number, empty when no window has it.
QString pageForContext(int context);
// The page for a widget: that of the nearest window around it (the widget itself, its dock
// or project window, its top-level window, and the windows that opened it), else the
// contents.
QString pageFor(const QWidget *widget);
// The manual's pages (file names under the resource folder).
QStringList pages();
// The resource folder of the pages.
QString folder();

} // namespace help
