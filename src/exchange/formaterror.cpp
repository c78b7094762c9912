/*
 * Formats the error for display, naming the line only when known.
 */
#include "exchange/formaterror.h"

QString TFormatError::text() const
{
    if (Line > 0)
        return QStringLiteral("%1, line %2: %3").arg(FileName).arg(Line).arg(Message);
    return QStringLiteral("%1: %2").arg(FileName, Message);
}
