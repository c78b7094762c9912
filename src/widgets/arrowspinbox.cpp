#include "widgets/arrowspinbox.h"

#include <QLineEdit>

TArrowSpinBox::TArrowSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // The box itself stays writable, or its arrows would stop too.
    lineEdit()->setReadOnly(true);
}
