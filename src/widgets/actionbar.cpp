/*
 * Lays out tool buttons for actions, and separators, in a flow layout with one-pixel spacing. Each
 * button follows its action's visibility, and Alt+Down, Alt+Up or F4 opens a button's menu.
 * addButton records each action in order and maps it to its button. sizeHint gives the size of all
 * visible widgets in a single row, while heightForWidth lets the flow layout report how tall
 * wrapping makes the bar.
 */
#include "widgets/actionbar.h"

#include "widgets/flowlayout.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QMenu>

namespace {
constexpr int Spacing = 1;

// Alt+Down, Alt+Up and F4 open a button's drop-down, as they open a combo box's list: a
// drop-down is never reached by the mouse alone.
class TDropDownKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is dropped so that Alt with the keypad arrows counts too.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool opens = (mods == Qt::AltModifier &&
                            (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) ||
                           (mods == Qt::NoModifier && key->key() == Qt::Key_F4);
        auto *button = qobject_cast<QToolButton *>(watched);
        const QAction *action = button ? button->defaultAction() : nullptr;
        const bool hasMenu = button && (button->menu() || (action && action->menu()));
        if (!opens || !hasMenu || !button->isEnabled())
            return false;
        // An auto-repeated press is still consumed but does not reopen the menu while the key is
        // held.
        if (!key->isAutoRepeat())
            button->showMenu();
        return true;
    }
};
} // namespace

TActionBar::TActionBar(const QString &objectName, QWidget *parent)
    : QWidget(parent), m_flow(new TFlowLayout(this, Spacing))
{
    setObjectName(objectName);
    m_flow->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QToolButton *TActionBar::addButton(QAction *action, QToolButton::ToolButtonPopupMode menuMode)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("TB_") + action->objectName());
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(16, 16));
    button->setDefaultAction(action);
    if (action->menu())
        button->setPopupMode(menuMode);
    // The filter is parented to the button, so it is deleted with it.
    button->installEventFilter(new TDropDownKeys(button));
    // A tool button shows its action's state but not whether the action is shown.
    const auto follow = [this, button, action] {
        // This acts only when the two disagree, so other action changes, such as text or enabled
        // state, cause no relayout.
        if (button->isHidden() == action->isVisible()) {
            button->setVisible(action->isVisible());
            // The bar's size hint counts only shown buttons, so the layout must learn that it
            // changed.
            updateGeometry();
        }
    };
    connect(action, &QAction::changed, button, follow);
    button->setVisible(action->isVisible());
    m_flow->addWidget(button);
    m_order.append(action);
    m_buttons.insert(action, button);
    return button;
}

void TActionBar::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedSize(6, 22);
    m_flow->addWidget(line);
}

QSize TActionBar::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (int i = 0; i < m_flow->count(); ++i) {
        const QLayoutItem *item = m_flow->itemAt(i);
        if (!item->widget() || item->widget()->isHidden())
            continue;
        // As the layout places it: within the widget's own size limits.
        const QSize hint = item->sizeHint();
        // Spacing is added only between items; three visible buttons 22 wide give 22 + 23 + 23 =
        // 68.
        width += hint.width() + (width > 0 ? Spacing : 0);
        height = std::max(height, hint.height());
    }
    return {width, height};
}

int TActionBar::heightForWidth(int width) const
{
    return m_flow->heightForWidth(width);
}
