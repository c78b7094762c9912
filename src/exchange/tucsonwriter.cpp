#include "exchange/tucsonwriter.h"

#include "base/numeric.h"
#include "exchange/fieldtext.h"
#include "model/record.h"

#include <QSet>

#include <algorithm>

#include <cstdlib>

namespace {

// The ID as it stands in columns 1-7: at most seven characters, padded on the left with
// zeros to six. A seven-character ID leaves no blank before the year; the reader tells
// the columns apart by the year's sign in column 8.
QString idField(const QString &id)
{
    QString field = fieldtext::singleLine(id.left(7));
    if (field.size() < 6)
        field = QString(6 - field.size(), QLatin1Char('0')) + field;
    return field.leftJustified(7, QLatin1Char(' '));
}

QString yearField(long long year)
{
    return (year < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
           QStringLiteral("%1").arg(std::llabs(year), 4, 10, QLatin1Char('0'));
}

} // namespace

bool TucsonWritesThousandths(const TRecord *record, bool thousandths)
{
    if (thousandths)
        return true;
    const auto &data = record->DData()->Data.values();
    return std::any_of(data.begin(), data.end(), [](double v) { return roundHalfEven(v) == 999; });
}

int WriteTucsonRecord(const TRecord *record, const QString &id, QStringList &lines,
                      bool thousandths)
{
    const TDendroData *d = record->DData();
    const auto &data = d->Data.values();
    const int n = int(data.size());
    thousandths = TucsonWritesThousandths(record, thousandths);
    // Six digits fill a field exactly and stay readable by column; more cannot be
    // written without shifting every later value of the line.
    QStringList fields;
    fields.reserve(n);
    for (double v : data) {
        const QString text = QString::number(roundHalfEven(thousandths ? v * 10 : v));
        if (text.size() > 6)
            return 2;
        fields.append(text.rightJustified(6, QLatin1Char(' ')));
    }
    // File years count with a year 0, as the internal years do.
    long long y = d->Offset;
    if (std::llabs(y) > 9999 || std::llabs(y + n) > 9999)
        return 1;
    const QString field = idField(id);
    const QString endMark = thousandths ? QStringLiteral(" -9999") : QStringLiteral("   999");
    int i = 0;
    for (;;) {
        const int digit = int(std::llabs(y) % 10);
        const int count = y >= 0 ? 10 - digit : (digit == 0 ? 10 : digit);
        QString line = field + yearField(y);
        if (i >= n) {
            lines.append(line + endMark);
            return 0;
        }
        int written = 0;
        for (; written < count && i < n; ++written, ++i)
            line += fields.at(i);
        if (i >= n && written < count) {
            lines.append(line + endMark);
            return 0;
        }
        lines.append(line);
        y += count;
    }
}

QStringList TucsonSeriesIds(const QStringList &keycodes, bool autoId, const QString &prefix,
                            int startWith, QStringList *warnings)
{
    QStringList ids;
    QSet<QString> used;
    int counter = startWith;
    for (const QString &keycode : keycodes) {
        QString id;
        if (autoId) {
            QString number = QString::number(counter);
            if (prefix.size() + number.size() < 6)
                number = QString(6 - prefix.size() - number.size(), QLatin1Char('0')) + number;
            id = (prefix + number).right(6);
        } else {
            id = keycode.left(6);
        }
        ++counter;
        QString written = idField(id).trimmed();
        if (used.contains(written)) {
            const QString original = written;
            for (int k = 2;; ++k) {
                const QString suffix = QString::number(k);
                const QString candidate = written.left(6 - suffix.size()) + suffix;
                if (!used.contains(candidate)) {
                    written = candidate;
                    break;
                }
            }
            if (warnings)
                warnings->append(QStringLiteral("The series ID %1 is used more than once: "
                                                "%2 is written as %3.")
                                     .arg(original, keycode, written));
        }
        used.insert(written);
        ids.append(written);
    }
    return ids;
}
