// The main window as a window: its place and size from run to run, and what the mouse does
// on its free area and its menu bar.
#include "shell/dorvamain.h"

#include "base/geometry.h"
#include "model/globals.h"
#include "storage/programsettings.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

void TF_DORVAMain::setVisible(bool visible)
{
    // The settings are read as the window first shows, before it is made on the screen, so
    // that the window manager frames it at the place of the last run.
    if (visible && !m_shown && LoadSettingsOnShow)
        readSettingsOnce();
    QMainWindow::setVisible(visible);
}

void TF_DORVAMain::readSettingsOnce()
{
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    LoadProgramSettings();
    placeFromSettings();
}

void TF_DORVAMain::placeFromSettings()
{
    // x1/y1 are the frame's place, x2/y2 the window's size, kept on the desktop (a place
    // off the screens, of a monitor that has gone, is brought back).
    const TGlobalSettings &s = Globals().Settings;
    const QRect wanted = onDesktop(QRect(s.x1, s.y1, s.x2, s.y2));
    resize(wanted.size());
    move(wanted.topLeft());
    m_normalBounds = wanted;
    // Until the window manager has framed the window, the frame's size is not known and
    // the place may be taken as the inside's: it is set again once the frame is there.
    // Being framed moves nothing on the screen; the first showing on the screen tells.
    m_placeWhenFramed = wanted.topLeft();
    m_checkPlaceWhenFramed = true;
    if (QWindow *handle = windowHandle())
        handle->installEventFilter(this);
}

QRect TF_DORVAMain::onDesktop(const QRect &frame) const
{
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? fitRectToDesktop(frame, screen->availableGeometry()) : frame;
}

void TF_DORVAMain::watchWindowReactions()
{
    m_mdi->viewport()->installEventFilter(this);
    menuBar()->installEventFilter(this);
}

bool TF_DORVAMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_checkPlaceWhenFramed)
        QTimer::singleShot(0, this, &TF_DORVAMain::framedOrMoved);
    // A right click on the free area opens the settings on the page they last showed.
    if (watched == m_mdi->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        QTimer::singleShot(0, this, [this] { ShowSetup(m_lastSetupPage); });
        return true;
    }
    // A double click on the menu bar beside its menus: maximized or normal.
    if (watched == menuBar() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && !menuBar()->actionAt(mouse->position().toPoint())) {
            if (isMaximized())
                showNormal();
            else
                showMaximized();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_DORVAMain::placeFrame()
{
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    if (frame == inner)
        return; // not framed yet
    m_checkPlaceWhenFramed = false;
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect wanted = onDesktop(QRect(m_placeWhenFramed, frame.size()));
    if (wanted.size() != frame.size())
        resize(wanted.size().shrunkBy(margins));
    if (wanted.topLeft() != frame.topLeft())
        move(wanted.topLeft());
}

void TF_DORVAMain::rememberNormalBounds()
{
    // Maximized or full screen, the window keeps the place it had before for the next run.
    if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen |
                                          Qt::WindowMinimized)))
        m_normalBounds = QRect(pos(), size());
}

void TF_DORVAMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    framedOrMoved();
}

void TF_DORVAMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    framedOrMoved();
    leaveRoomAboveNotes();
}

void TF_DORVAMain::leaveRoomAboveNotes()
{
    auto *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"));
    if (!notes || notes->isFloating() || !notes->isVisible() || notes->parentWidget() != this ||
        dockWidgetArea(notes) != Qt::BottomDockWidgetArea)
        return;
    constexpr int Room = 200;
    constexpr int Step = 10;
    int wanted = notes->height();
    while (height() - wanted < Room && wanted - Step >= notes->minimumHeight())
        wanted -= Step;
    if (wanted != notes->height())
        resizeDocks({notes}, {wanted}, Qt::Vertical);
}

void TF_DORVAMain::framedOrMoved()
{
    if (m_checkPlaceWhenFramed)
        placeFrame();
    rememberNormalBounds();
}

