#pragma once

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/types.h>

// Helpers for the tests that run on a real X server with a window manager: pointer and
// keyboard input goes through the server (xdotool), so the window manager sees it as it
// sees a user's.
namespace x11 {

// Runs xdotool with the given arguments and waits for it to finish.
inline bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Moves the pointer to a point of `w` (widget coordinates) and clicks the left button.
inline bool click(QWidget *w, QPoint local)
{
    const QPoint g = w->mapToGlobal(local);
    return xdotool({QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

inline bool clickCentre(QWidget *w) { return click(w, w->rect().center()); }

// Notes, for its lifetime, whether an event of one kind has reached the object (the whole
// program when it is the application).
struct EventSeen : QObject
{
    QEvent::Type type;
    QObject *watched;
    bool seen = false;
    EventSeen(QObject *watched, QEvent::Type type) : type(type), watched(watched)
    {
        watched->installEventFilter(this);
    }
    ~EventSeen() override { watched->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            seen = true;
        return false;
    }
};

// Moves the pointer on by a pixel and waits until the program has seen it move: whatever
// the X server sent the program before (a turn of the wheel, say) has been handled by then.
inline bool nudgePointer()
{
    const EventSeen moved(qApp, QEvent::MouseMove);
    return xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                    QStringLiteral("1"), QStringLiteral("0")}) &&
           QTest::qWaitFor([&] { return moved.seen; }, 10000);
}

// Types a key or a combination ("Tab", "alt+f", "ctrl+shift+Tab") on the keyboard.
inline bool key(const char *keys)
{
    return xdotool({QStringLiteral("key"), QLatin1String(keys)});
}

// Types the text on the keyboard, key by key.
inline bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), text});
}

// Types keys ("Down", "Return") once `ready` holds, from a timer: a menu or a dialog opened
// meanwhile runs its own loop, in which a test's own waiting does not go on. `typed` tells
// whether they went.
struct KeysWhenReady
{
    QTimer poll;
    bool typed = false;
    KeysWhenReady(std::function<bool()> ready, const QStringList &keys)
    {
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [this, ready = std::move(ready), keys] {
            if (typed || !ready())
                return;
            typed = std::all_of(keys.begin(), keys.end(),
                                [](const QString &k) { return key(k.toLatin1().constData()); });
        });
        poll.start();
    }
};

// Shows a top-level window and waits until the window manager has made it active.
inline bool showActive(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 10000);
}

// Waits until the predicate holds, processing events; false after the time-out.
template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = 10000)
{
    return QTest::qWaitFor(pred, timeoutMs);
}

// The client windows from bottom to top, as the window manager stacks them.
inline QList<WId> stackingOrder()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                      QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(10000);
    QList<WId> out;
    const QString text = QString::fromLatin1(p.readAllStandardOutput());
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(text); it.hasNext();)
        out.append(WId(it.next().captured().toULongLong(nullptr, 16)));
    return out;
}

// The client window the window manager reports as active (0 when none).
inline WId activeWindowId()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                      QStringLiteral("_NET_ACTIVE_WINDOW")});
    p.waitForFinished(10000);
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const auto m = id.match(QString::fromLatin1(p.readAllStandardOutput()));
    return m.hasMatch() ? WId(m.captured().toULongLong(nullptr, 16)) : 0;
}

// The window that has the X server's keyboard focus (0 when none).
inline WId inputFocusId()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    p.waitForFinished(10000);
    return WId(QString::fromLatin1(p.readAllStandardOutput()).trimmed().toULongLong());
}

// Whether Qt and the window manager both have the window as the active one.
inline bool isActive(QWidget *window)
{
    return window && QApplication::activeWindow() == window && activeWindowId() == window->winId();
}

// Closes the open menus, the last one opened first.
inline void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Where Qt has the keyboard, for failure messages.
inline std::string where()
{
    const auto nameOf = [](const QWidget *w) {
        if (!w)
            return QStringLiteral("none");
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
               w->objectName();
    };
    return QStringLiteral("active window %1, focus %2")
        .arg(nameOf(QApplication::activeWindow()), nameOf(QApplication::focusWidget()))
        .toStdString();
}

// Whether the window manager stacks `upper` above `lower`.
inline bool stackedAbove(QWidget *upper, QWidget *lower)
{
    const QList<WId> order = stackingOrder();
    const qsizetype u = order.indexOf(upper->winId());
    const qsizetype l = order.indexOf(lower->winId());
    return u >= 0 && l >= 0 && u > l;
}

// The window's client area as the X server has it (empty when it cannot be asked).
inline QRect serverGeometry(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    const QString info = QString::fromLatin1(p.readAllStandardOutput());
    const auto value = [&info](const char *name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

// Holds the window manager still while it lives: what the program asks of it meanwhile (a
// window shown, then moved) is answered all at once when it goes on, as a window manager
// slower than the program answers. `ok` is false when the window manager's process is not
// known (the program was not started by run-with-wm.sh).
struct StoppedWindowManager
{
    pid_t pid = 0;
    bool ok = false;
    StoppedWindowManager()
    {
        pid = pid_t(qEnvironmentVariableIntValue("DORVA_WM_PID"));
        ok = pid > 0 && ::kill(pid, SIGSTOP) == 0;
    }
    ~StoppedWindowManager()
    {
        if (ok)
            ::kill(pid, SIGCONT);
    }
    StoppedWindowManager(const StoppedWindowManager &) = delete;
    StoppedWindowManager &operator=(const StoppedWindowManager &) = delete;
};

} // namespace x11
