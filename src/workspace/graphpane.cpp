#include "workspace/graphpane.h"

#include "workspace/projectwindow.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

TGraph::TGraph(TF_Project *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner)
{
    setMinimumHeight(100);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The year cursor follows the mouse without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    SB_Y = new QScrollBar(Qt::Vertical, this);
    SB_Y->setObjectName(QStringLiteral("SB_Y"));
    SB_Y->setFixedWidth(17);
    SB_Y->setEnabled(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(SB_Y);
    connect(SB_Y, &QScrollBar::valueChanged, this,
            [this](int value) { m_owner->SB_YMainChange(this, value); });
    // Only the user's moves (drag, click, keys, wheel) choose the pane; the program's own
    // scrolling of every pane to a record does not.
    connect(SB_Y, &QScrollBar::actionTriggered, this, [this] { m_owner->paneScrolled(this); });
}

QSize TGraph::imageSize() const
{
    return QSize(std::max(1, width() - SB_Y->width()), std::max(1, height()));
}

void TGraph::SetGraphType(int type)
{
    SB_Y->setEnabled(type == 1 || type == 2);
}

void TGraph::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // White only where the picture does not reach, and of the picture only what changed.
    const QRegion uncovered = event->region() - QRect(QPoint(), Image.size());
    for (const QRect &r : uncovered)
        p.fillRect(r, Qt::white);
    for (const QRect &r : event->region() & QRect(QPoint(), Image.size()))
        p.drawImage(r.topLeft(), Image, r);
}

void TGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_owner->paneResized(this);
}

void TGraph::mousePressEvent(QMouseEvent *event)
{
    m_owner->I_MainMouseDown(this, event);
}

void TGraph::mouseMoveEvent(QMouseEvent *event)
{
    m_owner->I_MainMouseMove(this, event);
}

void TGraph::mouseReleaseEvent(QMouseEvent *event)
{
    m_owner->I_MainMouseUp(this, event);
}

void TGraph::wheelEvent(QWheelEvent *event)
{
    if (m_owner->FormMouseWheel(event))
        event->accept();
    else
        QWidget::wheelEvent(event);
}

void TGraph::keyPressEvent(QKeyEvent *event)
{
    m_owner->FormKeyDown(event);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

void TGraph::keyReleaseEvent(QKeyEvent *event)
{
    m_owner->FormKeyUp(event);
    QWidget::keyReleaseEvent(event);
}
