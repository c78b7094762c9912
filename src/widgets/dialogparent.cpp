#include "widgets/dialogparent.h"

#include "widgets/applicationfilter.h"
#include "widgets/callerwindow.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <vector>

namespace {

constexpr const char *TransientProperty = "dorvaTransientWindow";

std::vector<QPointer<QWidget>> &callers()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

QPointer<QWidget> &lastWorkedIn()
{
    static QPointer<QWidget> window;
    return window;
}

bool isTransient(const QWidget *window)
{
    if (window->property(TransientProperty).toBool() || qobject_cast<const QMessageBox *>(window))
        return true;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

QWidget *shownWindow(QWidget *widget)
{
    QWidget *w = widget ? widget->window() : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

bool staysOnTop(const QWidget *window)
{
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Follows the window the user works in: the last one clicked or typed into, leaving out
// progress windows and questions. Activation alone does not count: the system hands it
// around when windows come and go (a closing dialog activates some other window).
class TCallerTracker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::KeyPress) && watched->isWidgetType()) {
            QWidget *w = static_cast<QWidget *>(watched)->window();
            if (w->isVisible() && !isTransient(w))
                lastWorkedIn() = w;
        }
        return false;
    }
};

// Gives the keyboard back when a modal dialog goes: to the window the user worked in when the
// dialog came up, in the control that had it (see TCallerWindow).
class TKeyboardReturn : public QObject
{
public:
    explicit TKeyboardReturn(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("KeyboardReturn"));
        dialog->installEventFilter(this);
    }
    void remember() { m_caller.remember(m_dialog); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Hide && !event->spontaneous() &&
            m_dialog->isModal())
            m_caller.giveBack(m_dialog);
        return false;
    }

private:
    QWidget *m_dialog;
    TCallerWindow m_caller;
};

} // namespace

TDialogCaller::TDialogCaller(QWidget *window) : m_window(window)
{
    callers().push_back(m_window);
}

TDialogCaller::~TDialogCaller()
{
    // Callers end in the reverse order of their start (they live on the stack).
    if (!callers().empty())
        callers().pop_back();
}

QWidget *DialogCallerWindow()
{
    const std::vector<QPointer<QWidget>> &list = callers();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (QWidget *w = shownWindow(it->data()))
            return w;
    }
    return nullptr;
}

QWidget *DialogParent(QWidget *preferred)
{
    if (QWidget *w = shownWindow(preferred))
        return w;
    if (QWidget *w = DialogCallerWindow())
        return w;
    if (QWidget *w = shownWindow(lastWorkedIn().data()); w && !isTransient(w))
        return w;
    if (QWidget *w = shownWindow(QApplication::activeWindow()))
        return w;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

void MarkTransientWindow(QWidget *window)
{
    window->setProperty(TransientProperty, true);
}

void PrepareDialog(QWidget *dialog)
{
    MarkTransientWindow(dialog);
    const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    bool onTop = parent && staysOnTop(parent);
    if (!onTop) {
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w != dialog && w->isVisible() && staysOnTop(w)) {
                onTop = true;
                break;
            }
        }
    }
    // The shared question dialog is used again and again: the flag is set both ways.
    SetStaysOnTop(dialog, onTop);
    // When it goes, the keyboard goes back to where the user worked when it came.
    auto *back = static_cast<TKeyboardReturn *>(
        dialog->findChild<QObject *>(QStringLiteral("KeyboardReturn"), Qt::FindDirectChildrenOnly));
    if (!back)
        back = new TKeyboardReturn(dialog);
    back->remember();
    // Once the dialog's own event loop runs, it is shown: bring it to the front.
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog->isVisible()) {
            dialog->raise();
            dialog->activateWindow();
        }
    });
}

void TrackCallerWindows()
{
    InstallApplicationFilter<TCallerTracker>();
}

QString InputText(QWidget *caller, const QString &caption, const QString &prompt, bool *ok)
{
    return InputText(caller, caption, prompt, ok, QString());
}

QString InputText(QWidget *caller, const QString &caption, const QString &prompt, bool *ok,
                  const QString &text)
{
    QInputDialog dialog(DialogParent(caller));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    PrepareDialog(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}
