#pragma once

#include "exchange/heidelbergwriter.h"
#include "model/record.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace x11 {

// Writes a Heidelberg file of one short record ("K1", three rings) for the import windows to
// read; gives back the path, or nothing when it could not be written.
inline QString writeFH(const QString &path)
{
    TRecord r;
    r.Keycode = QStringLiteral("K1");
    for (double w : {120.0, 130.0, 110.0})
        r.AddYear(float(w), 1, 0, 0, QString(), true);
    QStringList lines;
    WriteFHRecord(&r, 0, &lines, {});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

} // namespace x11
