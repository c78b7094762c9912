#include "widgets/modaldialogs.h"

#include "widgets/applicationfilter.h"
#include "widgets/windowsystem.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

bool blocksTheProgram(const QWidget *window)
{
    return window && window->isWindow() && window->windowModality() == Qt::ApplicationModal;
}

class TModalDialogsInFront : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!blocksTheProgram(window))
            return false;
        // Opened over another modal dialog, it stays that one's: the window manager raises
        // it with that one and keeps it above it.
        const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if (blocksTheProgram(over) && over->isVisible())
            return false;
        // Qt tells the window manager whom the window belongs to as it hands it over, right
        // after this event; the program's word follows.
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible())
                X11MakeDialogOfProgram(window);
        });
        return false;
    }
};

} // namespace

void KeepModalDialogsInFront()
{
    InstallApplicationFilter<TModalDialogsInFront>();
}
