#include "widgets/memofontwheel.h"

#include "widgets/windowhelpers.h"

#include <QPlainTextEdit>
#include <QWheelEvent>

#include <algorithm>

TMemoFontWheel::TMemoFontWheel(QPlainTextEdit *memo) : QObject(memo), m_memo(memo)
{
    memo->setMouseTracking(true);
    memo->installEventFilter(this);
    memo->viewport()->installEventFilter(this);
}

bool TMemoFontWheel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_memo && watched != m_memo->viewport())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove && !m_memo->hasFocus() && IsOwnWindowForeground())
        m_memo->setFocus();
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if ((wheel->modifiers() & Qt::ControlModifier) && m_memo->hasFocus()) {
            const int notches = m_notches.add(wheel);
            QFont font = m_memo->font();
            const int size = std::clamp(font.pointSize() - notches, 6, 24);
            if (size != font.pointSize()) {
                font.setPointSize(size);
                m_memo->setFont(font);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
