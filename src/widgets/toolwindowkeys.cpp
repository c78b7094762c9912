#include "widgets/toolwindowkeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Sees a key only when it reaches the window itself: a key the focused child handled is
// accepted there and goes no further up.
class TEscapeCloser : public QObject
{
public:
    explicit TEscapeCloser(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("EscapeCloser"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        m_window->close();
        return true;
    }

private:
    QWidget *m_window;
};

} // namespace

void CloseOnEscape(QWidget *window)
{
    if (window->findChild<QObject *>(QStringLiteral("EscapeCloser"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new TEscapeCloser(window));
}

void ShowActivated(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
