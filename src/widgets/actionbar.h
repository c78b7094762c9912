#pragma once

#include <QHash>
#include <QToolButton>
#include <QWidget>

class QAction;
class TFlowLayout;

// A tool bar whose buttons wrap onto further rows where the window is too narrow for one:
// every button stays visible and clickable in a narrow dock. A button follows its action
// (text, icon, enabled, checked and visible); an action with a menu gets a drop-down
// arrow beside the button.
class TActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit TActionBar(const QString &objectName, QWidget *parent = nullptr);

    // Adds a button for the action; the button is returned. An action with a menu shows
    // it by its arrow (MenuButtonPopup) or, for a menu header, by any click (InstantPopup).
    QToolButton *
    addButton(QAction *action,
              QToolButton::ToolButtonPopupMode menuMode = QToolButton::MenuButtonPopup);
    void addSeparator();
    QToolButton *buttonFor(const QAction *action) const { return m_buttons.value(action); }
    QList<QAction *> barActions() const { return m_order; }

    // As wide as all buttons in one row.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    TFlowLayout *m_flow;
    QList<QAction *> m_order;
    QHash<const QAction *, QToolButton *> m_buttons;
};
