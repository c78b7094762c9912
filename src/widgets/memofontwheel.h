#pragma once

#include "widgets/wheelnotches.h"

#include <QObject>

class QPlainTextEdit;

// A report text box's font size by Ctrl and the wheel while it has the focus, one point a
// notch within 6 to 24 (a notch away from the user makes the text smaller; a touchpad's
// small steps add up to notches); the box takes the focus when the mouse moves over it
// while one of the program's windows is active.
class TMemoFontWheel : public QObject
{
    Q_OBJECT
public:
    explicit TMemoFontWheel(QPlainTextEdit *memo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_memo;
    TWheelNotches m_notches;
};
