/*
 * Builds the problems label for an import window. Plain-text format makes file names or messages
 * that contain markup characters appear literally instead of being read as rich text.
 */
#include "exchange/ui/problemslabel.h"

#include <QLabel>
#include <QPalette>

QLabel *NewProblemsLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("L_Problems"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::darkRed);
    label->setPalette(pal);
    label->hide();
    return label;
}
