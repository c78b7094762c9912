/*
 * Writes one data version of a record as Heidelberg text lines: a HEADER: block of key=value
 * lines, then a DATA: line and the ring values. WriteFHRecord builds the head from the record's
 * own fields and the keyfield catalog, then hands the values to WriteRingValues, which picks the
 * chronology or the tree layout. With Write1000s the values are multiplied by ten and a Unit line
 * says so. When ring information is asked for and a block holds some, that block is written one
 * ring a line with the text after ";;".
 */
#include "exchange/heidelbergwriter.h"

#include "base/numeric.h"
#include "exchange/fieldtext.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/recordtools.h"

using fieldtext::rightAligned;
using fieldtext::singleLine;

namespace {

QString valueText(double value, bool write1000s)
{
    // Thousandths are rounded after scaling, so the third decimal of a millimetre stays.
    return QString::number(roundHalfEven(write1000s ? value * 10 : value));
}

} // namespace

void WriteRingValues(const TRecord *record, int versionIndex, QStringList &lines, bool write1000s,
                     int fieldWidth, bool addRingInfo, bool chronoLayout)
{
    const TDendroData *d = record->version(versionIndex);
    const int n = d->length();
    const auto &data = d->Data.values();
    // Padding field that fills the last line up to a full block.
    const QString zero = rightAligned(QStringLiteral("0"), fieldWidth);
    if (chronoLayout && record->IsChrono) {
        const auto &members = d->Members.values();
        const auto &ascending = d->Ascending.values();
        // One ring's four fields: width, members, ascending, and members minus ascending. A
        // position past the end gives four zeros, and ring 0 writes zeros for the last two fields.
        auto group = [&](int i) {
            if (i >= n)
                return zero + zero + zero + zero;
            QString text = rightAligned(valueText(data[size_t(i)], write1000s), fieldWidth);
            text += rightAligned(QString::number(members[size_t(i)]), fieldWidth);
            if (i == 0)
                return text + zero + zero;
            text += rightAligned(QString::number(ascending[size_t(i)]), fieldWidth);
            text += rightAligned(QString::number(members[size_t(i)] - ascending[size_t(i)]),
                                 fieldWidth);
            return text;
        };
        // Four rings a line; e.g. n=6 gives two lines, the second holding rings 4 and 5 and then
        // two groups of four zeros.
        for (int block = 0; block < n; block += 4) {
            // As in the tree layout, a block with ring information is written one ring a
            // line with the information after it.
            bool withInfo = false;
            // Info is looked at only with addRingInfo, and the scan stops at the first ring that
            // has text.
            for (int i = block; addRingInfo && i < std::min(n, block + 4) && !withInfo; ++i)
                withInfo = !d->Info.at(i).isEmpty();
            if (withInfo) {
                // The loop runs to block+4 even past n, so padding positions become lines of zeros
                // and the block keeps its four lines.
                for (int i = block; i < block + 4; ++i) {
                    QString line = group(i);
                    if (i < n && !d->Info.at(i).isEmpty())
                        line += QStringLiteral(";;") + singleLine(d->Info.at(i));
                    lines.append(line);
                }
                continue;
            }
            QString line;
            for (int i = block; i < block + 4; ++i)
                line += group(i);
            lines.append(line);
        }
        return;
    }
    // Tree layout: ten values a line; e.g. n=23 gives three lines, the last with three values and
    // seven zeros.
    for (int block = 0; block < n; block += 10) {
        const int blockEnd = std::min(n, block + 10);
        bool withInfo = false;
        if (addRingInfo) {
            for (int i = block; i < blockEnd && !withInfo; ++i)
                withInfo = !d->Info.at(i).isEmpty();
        }
        if (withInfo) {
            for (int i = block; i < block + 10; ++i) {
                if (i >= n) {
                    // Padding positions still get a line each, so the block keeps its ten lines.
                    lines.append(rightAligned(QStringLiteral("0"), 6));
                    continue;
                }
                QString line = rightAligned(valueText(data[size_t(i)], write1000s), fieldWidth);
                if (!d->Info.at(i).isEmpty())
                    line += QStringLiteral(";;") + singleLine(d->Info.at(i));
                lines.append(line);
            }
            continue;
        }
        QString line;
        for (int i = block; i < block + 10; ++i)
            line += i < n ? rightAligned(valueText(data[size_t(i)], write1000s), fieldWidth) : zero;
        lines.append(line);
    }
}

int WriteFHRecord(const TRecord *record, int versionIndex, QStringList *lines,
                  const TFHWriteOptions &options, const TExchangeSettings &settings)
{
    // Without a list or a record nothing is written and 0 is returned.
    if (!lines || !record)
        return 0;
    const TDendroData *d = record->version(versionIndex);
    QStringList &out = *lines;
    out.append(QStringLiteral("HEADER:"));
    out.append(QStringLiteral("Keycode=") + singleLine(record->Keycode));
    out.append(QStringLiteral("Length=") + QString::number(d->length()));
    out.append(QStringLiteral("DateEnd=") + QString::number(d->Date(settings.UseYearZero)));
    out.append(QStringLiteral("Species=") + singleLine(record->Species));
    out.append(QStringLiteral("Location=") + singleLine(record->Location));
    // Only the first three characters of the Waldkante are written.
    if (!record->Waldkante.isEmpty())
        out.append(QStringLiteral("WaldKante=") + singleLine(record->Waldkante.left(3)));
    if (d->SapWood > 0)
        out.append(QStringLiteral("SapWoodRings=") + QString::number(d->SapWood));
    if (d->Pith)
        out.append(QStringLiteral("Pith=1"));
    // A marker line is written only for a marker above 0.
    if (d->FirstValidRing() > 0)
        out.append(QStringLiteral("FirstValidRing=") + QString::number(d->FirstValidRing()));
    if (d->LastValidRing() > 0)
        out.append(QStringLiteral("LastValidRing=") + QString::number(d->LastValidRing()));
    // Thousandths say so: readers that know the key (ours included) then scale them back.
    if (options.Write1000s)
        out.append(QStringLiteral("Unit=1/1000 mm"));
    // Each catalog key with a non-empty header value becomes a line; with Write1000s a catalog
    // "Unit" is skipped, so the only unit in the head is the one written above.
    for (const auto &property : Globals().KeyfieldCatalog) {
        if (options.Write1000s &&
            property->Name.compare(QLatin1String("Unit"), Qt::CaseInsensitive) == 0)
            continue;
        const QString value = GetHeaderValue(record->Header, property->Name);
        if (!value.isEmpty())
            out.append(singleLine(property->Name) + QLatin1Char('=') + singleLine(value));
    }
    // The chronology layout needs both a chronology and the option; its fields are 5 wide, the
    // tree layout's 6.
    const bool chrono = record->IsChrono && options.ChronosAsChronos;
    out.append(chrono ? QStringLiteral("DATA:Chrono") : QStringLiteral("DATA:Tree"));
    WriteRingValues(record, versionIndex, out, options.Write1000s, chrono ? 5 : 6,
                    options.AddRingInfo, options.ChronosAsChronos);
    return 0;
}
