#include "widgets/windowbounds.h"

#include "base/geometry.h"
#include "storage/extregistry.h"
#include "widgets/windowsystem.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// How far each cascaded window steps from the one before, and from the work area's corner.
constexpr int CascadeStep = 28;
constexpr int CascadeInset = 12;
constexpr int CascadeSlots = 10;

// The frame the window manager put around the last window seen framed.
QMargins &lastFrameMargins()
{
    static QMargins margins;
    return margins;
}

bool takesFrame(const QWidget *w)
{
    return w->isWindow() && !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// A frame measured while the window manager reparents a window can come out reversed: no
// frame is known from that.
QMargins checkedFrame(const QMargins &m)
{
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    if (!m.isNull())
        lastFrameMargins() = m;
    return m;
}

// The frame Qt measured around the window: the platform window is asked, as the widget's own
// record of its frame is taken when it is first shown and may still be empty when the frame
// arrives. Qt keeps what it measured, also once the window manager has let the window go.
QMargins qtFrame(const QWidget *w)
{
    if (!takesFrame(w))
        return {};
    QMargins m;
    if (const QWindow *handle = w->windowHandle(); handle && handle->handle())
        m = handle->frameMargins();
    if (m.isNull()) {
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        m = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                     f.bottom() - g.bottom());
    }
    return checkedFrame(m);
}

// The frame around a window as the window manager drew it (none before it has framed the
// window). Under X the server is asked, each time: what Qt measured may date from the moment
// the window manager was still fitting the window into its frame, or from an earlier showing.
QMargins ownFrame(const QWidget *w)
{
    if (!takesFrame(w))
        return {};
    if (!X11Connection() || !w->internalWinId())
        return qtFrame(w);
    QMargins m;
    return X11FrameMargins(w, &m) ? checkedFrame(m) : QMargins();
}

// The frame the window manager puts around the window: its own once it has been framed,
// else that of another of the program's windows (the manager decorates them alike), or of
// the last one seen.
QMargins expectedFrame(const QWidget *window)
{
    QMargins m = ownFrame(window);
    // The frame of an earlier showing, where Qt measured one (a frame has a top or a side;
    // what Qt measures of a window never framed has neither).
    if (const QMargins earlier = qtFrame(window);
        m.isNull() && (earlier.left() > 0 || earlier.top() > 0))
        m = earlier;
    if (!m.isNull() || !takesFrame(window))
        return m;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible())
            continue;
        m = ownFrame(other);
        if (!m.isNull())
            return m;
    }
    return lastFrameMargins();
}

class TFrameCorner;
TFrameCorner *pendingCorner(const QWidget *window);
QPoint pendingTarget(const TFrameCorner *pending, const QWidget *window);

// Where the window's frame begins: the client area's corner less the frame; before the
// window is framed (and while nothing has moved it since), the corner it was placed at.
QPoint frameCorner(const QWidget *window)
{
    const QMargins m = ownFrame(window);
    if (!m.isNull())
        return window->geometry().topLeft() - QPoint(m.left(), m.top());
    if (const TFrameCorner *pending = pendingCorner(window))
        return pendingTarget(pending, window);
    return window->pos();
}

// Gives the window's client area `size` with the frame's corner at `corner`, for the frame
// `m` (none known: the client's corner goes there until the frame is known).
void setFrameGeometry(QWidget *window, QPoint corner, QSize size, const QMargins &m)
{
    window->setGeometry(QRect(corner + QPoint(m.left(), m.top()), size));
}

QScreen *screenFor(const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (best)
        return best;
    // Off every screen: the one nearest to the frame's corner.
    qint64 bestDistance = -1;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        const int dx = std::max({a.left() - frame.left(), 0, frame.left() - a.right()});
        const int dy = std::max({a.top() - frame.top(), 0, frame.top() - a.bottom()});
        const qint64 d = qint64(dx) * dx + qint64(dy) * dy;
        if (bestDistance < 0 || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

// The frame's corner and the client's size for a window put at `corner` with a client of
// `size` in the frame `m`, fitted onto the visible area of the screen the frame lands on. A
// window whose minimum size does not fit keeps its title bar on the screen.
std::pair<QPoint, QSize> fittedPlace(const QWidget *window, QPoint corner, QSize size,
                                     const QMargins &m)
{
    size = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    QRect frame(corner, size.grownBy(m));
    if (const QScreen *screen = screenFor(frame)) {
        frame = fitRectToDesktop(frame, screen->availableGeometry());
        size = frame.size().shrunkBy(m).expandedTo(window->minimumSize());
    }
    return {frame.topLeft(), size};
}

// Puts the frame's corner where it was meant to be once the window manager has framed the
// window: before that, the frame is known only from the program's other windows, and a frame
// larger than that would push the window over the screen's edge.
class TFrameCorner : public QObject
{
public:
    TFrameCorner(QWidget *window, QPoint corner)
        : QObject(window), m_corner(corner), m_client(window->geometry().topLeft())
    {
        window->installEventFilter(this);
    }
    void retarget(QPoint corner)
    {
        m_corner = corner;
        m_client = static_cast<QWidget *>(parent())->geometry().topLeft();
    }
    // Places the window anew once its real frame is known, instead of only fitting it onto
    // the screen (a window put beside something stays beside it).
    void setRefit(std::function<void(QWidget *)> refit) { m_refit = std::move(refit); }
    // The corner it was placed at, while the window is still where it was put.
    QPoint target(const QWidget *window) const
    {
        return window->geometry().topLeft() == m_client ? m_corner : window->pos();
    }
    bool finished() const { return m_finished; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (const QMargins m = ownFrame(window); window->isVisible() && !m.isNull()) {
                done(window);
                // Moved since it was placed (by the user or the program): that place stands.
                // A window manager that put the frame's corner where it was asked moved the
                // client by the frame's real size: that is no move of the user's.
                if (window->geometry().topLeft() == m_client || frameCorner(window) == m_corner) {
                    if (m_refit) {
                        m_refit(window);
                        break;
                    }
                    const auto [corner, size] = fittedPlace(window, m_corner, window->size(), m);
                    if (corner != frameCorner(window) || size != window->size())
                        setFrameGeometry(window, corner, size, m);
                }
            }
            break;
        case QEvent::Hide:
            done(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void done(QWidget *window)
    {
        m_finished = true;
        window->removeEventFilter(this);
        deleteLater();
    }
    QPoint m_corner;
    QPoint m_client;
    std::function<void(QWidget *)> m_refit;
    bool m_finished = false;
};

QPoint pendingTarget(const TFrameCorner *pending, const QWidget *window)
{
    return pending->target(window);
}

TFrameCorner *pendingCorner(const QWidget *window)
{
    for (QObject *child : window->children())
        if (auto *pending = dynamic_cast<TFrameCorner *>(child); pending && !pending->finished())
            return pending;
    return nullptr;
}



// Moves the frame's corner to `corner` and gives the client `size`, both fitted onto the
// visible area of the screen the frame lands on.
void placeFitted(QWidget *window, QPoint corner, QSize size)
{
    const QMargins m = expectedFrame(window);
    const auto [fittedCorner, fittedSize] = fittedPlace(window, corner, size, m);
    setFrameGeometry(window, fittedCorner, fittedSize, m);
    // Not framed yet: checked again once the window manager has framed it.
    if (window->isWindow() && !window->testAttribute(Qt::WA_DontShowOnScreen) &&
        (!window->isVisible() || ownFrame(window).isNull())) {
        if (TFrameCorner *pending = pendingCorner(window))
            pending->retarget(fittedCorner);
        else
            new TFrameCorner(window, fittedCorner);
    }
}

bool spotTaken(const QWidget *window, QPoint corner)
{
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->isMinimized() ||
            other->windowFlags().testFlag(Qt::FramelessWindowHint) ||
            other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
            continue;
        if ((frameCorner(other) - corner).manhattanLength() <= 4)
            return true;
    }
    return false;
}

} // namespace

TWindowBoundsNames TWindowBoundsNames::prefixed(const QString &prefix)
{
    return {prefix + QStringLiteral("_X1"), prefix + QStringLiteral("_Y1"),
            prefix + QStringLiteral("_X2"), prefix + QStringLiteral("_Y2")};
}

QRect WindowBounds(const QWidget *window)
{
    return {frameCorner(window), window->size()};
}

QRect WindowWorkArea(const QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        owner = nullptr;
        for (const QWidget *w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && qobject_cast<const QMainWindow *>(w)) {
                owner = w;
                break;
            }
    }
    QRect area;
    if (const auto *main = qobject_cast<const QMainWindow *>(owner);
        main && main->centralWidget() && main->centralWidget()->isVisible()) {
        const QWidget *client = main->centralWidget();
        area = QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
    } else if (owner) {
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    }
    const QScreen *screen =
        screenFor(area.isValid() ? area : QRect(window->pos(), window->size()));
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    if (!area.isValid())
        return visible;
    const QRect common = area.intersected(visible);
    return common.isValid() ? common : visible;
}

void PlaceWindow(QWidget *window, const QRect &bounds)
{
    QPoint corner = bounds.topLeft();
    for (int i = 0; i < CascadeSlots && spotTaken(window, corner); ++i)
        corner += QPoint(CascadeStep, CascadeStep);
    placeFitted(window, corner, bounds.size());
}

void PlaceNewWindow(QWidget *window)
{
    const QRect area = WindowWorkArea(window);
    const QSize frame = window->size().grownBy(expectedFrame(window));
    const QPoint first = area.topLeft() + QPoint(CascadeInset, CascadeInset);
    QPoint corner = first;
    for (int i = 0; i < CascadeSlots; ++i) {
        const QPoint slot = first + QPoint(i * CascadeStep, i * CascadeStep);
        // Past the work area's far corner the cascade starts again at the first slot.
        if (i > 0 && (slot.x() + frame.width() > area.right() + 1 ||
                      slot.y() + frame.height() > area.bottom() + 1))
            break;
        if (!spotTaken(window, slot)) {
            corner = slot;
            break;
        }
    }
    placeFitted(window, corner, window->size());
}

void PlaceBeside(QWidget *window, const QRect &avoid)
{
    const QScreen *screen = avoid.isValid() ? screenFor(avoid) : nullptr;
    if (!screen) {
        PlaceNewWindow(window);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins m = expectedFrame(window);
    const int frameWidth = m.left() + m.right();
    QSize size = window->size();
    const int roomRight = area.right() - avoid.right();
    const int roomLeft = avoid.left() - area.left();
    bool right = size.width() + frameWidth <= roomRight;
    if (!right && size.width() + frameWidth > roomLeft) {
        // Neither side holds it whole: the wider one, with the window as narrow as it goes.
        right = roomRight >= roomLeft;
        const int minimum = std::max(window->minimumSizeHint().width(), window->minimumWidth());
        size.setWidth(std::max((right ? roomRight : roomLeft) - frameWidth, minimum));
    }
    QPoint corner(right ? avoid.right() + 1 : avoid.left() - size.width() - frameWidth,
                  std::max(avoid.top(), area.top()));
    for (int i = 0; i < CascadeSlots && spotTaken(window, corner); ++i)
        corner.ry() += CascadeStep;
    placeFitted(window, corner, size);
    // The frame was only guessed (from the program's other windows, which may be maximized
    // and so have no side borders): once the real one is known, the window is put beside
    // the part again, narrowed by what the guess was short of, rather than pushed over it.
    if (TFrameCorner *pending = pendingCorner(window))
        pending->setRefit([avoid](QWidget *w) { PlaceBeside(w, avoid); });
}

namespace {

// Places its window when it is first shown, then goes.
class TFirstShowPlacer : public QObject
{
public:
    explicit TFirstShowPlacer(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            if (!window->testAttribute(Qt::WA_Moved))
                PlaceNewWindow(window);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void PlaceOnFirstShow(QWidget *window)
{
    new TFirstShowPlacer(window);
}

void SetStaysOnTop(QWidget *window, bool onTop)
{
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // New flags make a window anew, and Qt takes the place a hidden window was given for its
    // frame's corner from then on: the window manager would put it lower and further right
    // by its frame, over the screen's edge where it was fitted. The place is given again.
    const bool placed = window->isWindow() && !window->isVisible() &&
                        window->testAttribute(Qt::WA_Moved);
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (placed)
        window->setGeometry(geometry);
}

void ClampWindowToScreen(QWidget *window)
{
    placeFitted(window, frameCorner(window), window->size());
}

void ReadWindowBounds(QWidget *window, TExtRegistry &store, const TWindowBoundsNames &names,
                      QSize defaultSize)
{
    if (defaultSize.isEmpty())
        defaultSize = window->size();
    const bool stored = store.ValueExists(names.left) && store.ValueExists(names.top);
    const QRect bounds(store.ReadInteger(names.left, 0), store.ReadInteger(names.top, 0),
                       store.ReadInteger(names.width, defaultSize.width()),
                       store.ReadInteger(names.height, defaultSize.height()));
    RestoreWindowBounds(window, bounds, stored);
}

void ReadWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix,
                      QSize defaultSize)
{
    ReadWindowBounds(window, store, TWindowBoundsNames::prefixed(prefix), defaultSize);
}

void WriteWindowBounds(const QWidget *window, TExtRegistry &store,
                       const TWindowBoundsNames &names)
{
    const QRect r = WindowBounds(window);
    store.WriteInteger(names.left, r.x());
    store.WriteInteger(names.top, r.y());
    store.WriteInteger(names.width, r.width());
    store.WriteInteger(names.height, r.height());
}

void WriteWindowBounds(const QWidget *window, TExtRegistry &store, const QString &prefix)
{
    WriteWindowBounds(window, store, TWindowBoundsNames::prefixed(prefix));
}

bool RestoreWindowBounds(QWidget *window, const QRect &bounds, bool stored)
{
    if (stored) {
        PlaceWindow(window, bounds);
        return true;
    }
    window->resize(bounds.size().expandedTo(window->minimumSize()));
    // A dialog without a kept place opens centred over its parent, as dialogs do.
    if (qobject_cast<QDialog *>(window) && window->parentWidget())
        return false;
    PlaceNewWindow(window);
    return true;
}

void RestoreWindowBounds(QWidget *window, const TWindowBoundsFields &fields)
{
    TExtRegistry store;
    const bool stored = store.OpenKey(QString(), false) &&
                        store.ValueExists(QString::fromLatin1(fields.leftName));
    if (RestoreWindowBounds(window,
                            QRect(*fields.left, *fields.top, *fields.width, *fields.height),
                            stored))
        StoreWindowBounds(window, fields);
}

void StoreWindowBounds(const QWidget *window, const TWindowBoundsFields &fields)
{
    const QRect r = WindowBounds(window);
    *fields.left = r.x();
    *fields.top = r.y();
    *fields.width = r.width();
    *fields.height = r.height();
}
