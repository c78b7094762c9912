#pragma once

#include <QSpinBox>

// A number box moved only by its arrows (the arrow buttons, the Up and Down keys, Page Up
// and Page Down, the wheel): the text cannot be typed over, so the value is always one of
// its steps.
class TArrowSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit TArrowSpinBox(QWidget *parent = nullptr);
};
