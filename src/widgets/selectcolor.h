#pragma once

#include <QDialog>

#include <functional>

class QGridLayout;
class QPushButton;
class QToolButton;

// The colour picker: a panel of colours with "No Color", "Default color" and "Define
// color...". `SelectedColor` (0x00BBGGRR) is the colour to start from when it is shown (-1:
// the default series colour) and the picked colour afterwards: -1 for "No Color", and
// NoColorPicked when the picker was closed without a choice (Esc).
class TF_SelectColor : public QDialog
{
    Q_OBJECT
public:
    static constexpr int NoColorPicked = -100;

    explicit TF_SelectColor(QWidget *parent = nullptr);

    int SelectedColor = -1;

    QWidget *CP = nullptr;
    QPushButton *B_NoColor = nullptr;
    QPushButton *B_DefaultColor = nullptr;
    QPushButton *B_DefineColor = nullptr;

    // The swatch buttons of the panel, in order; the one of the start colour is checked.
    QList<QToolButton *> swatches() const { return m_swatches; }
    // The colour the picker started from when it was shown.
    int startColor() const { return m_startColor; }
    // Picks a colour as a click on the panel does.
    void pick(int color);

    // Shows a picker at `at` (global; the mouse when null) over `caller`, modally, starting at
    // `startColor`; returns the picked colour or NoColorPicked.
    static int Pick(QWidget *caller, int startColor, const QPoint *at = nullptr);

    // Asks for a colour of one's own ("Define color..."); tests replace it. An invalid
    // colour means none was chosen.
    static std::function<QColor(QWidget *parent, const QColor &start)> &ColorDialog();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QToolButton *> m_swatches;
    int m_defaultColor = 0;
    int m_startColor = 0;
};
