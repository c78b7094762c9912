/*
 * A white child widget covers its parent. cover() fills and raises it at once; slideAway()
 * animates its geometry down to a zero-sized rectangle at its centre, and the animation's end
 * hides it.
 */
#include "shell/curtain.h"

#include <QPalette>
#include <QPropertyAnimation>

TCurtain::TCurtain(QWidget *parent)
    : QWidget(parent), m_slide(new QPropertyAnimation(this, "geometry", this))
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_slide->setDuration(SlideMilliseconds);
    connect(m_slide, &QPropertyAnimation::finished, this, &QWidget::hide);
    hide();
}

void TCurtain::cover()
{
    // Stopped first, so a running slide cannot go on shrinking the widget after it has covered the
    // parent again.
    m_slide->stop();
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

void TCurtain::slideAway()
{
    if (isHidden())
        return;
    m_slide->stop();
    const QRect from = geometry();
    m_slide->setStartValue(from);
    m_slide->setEndValue(QRect(from.center(), QSize(0, 0)));
    m_slide->start();
}

bool TCurtain::sliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}
