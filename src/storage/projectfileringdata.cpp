/*
 * Converts a data version's rings to and from TAB-separated ring lines. TextToRingData empties the
 * version and splits the text at CR LF, LF or a lone CR. It reads each line with parseRingLine,
 * which takes five numbers through numericField and unescapes the rest as the info, then appends
 * one entry per line to every parallel list of the version. RingDataToUtf8 writes each ring
 * straight into a growing byte array with formatReal and std::to_chars, and RingDataToText only
 * decodes that array.
 */
#include "storage/projectfileringdata.h"

#include "base/messagelog.h"
#include "model/dendrodata.h"
#include "model/record.h"
#include "storage/projectfiletext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

using namespace projectfiletext;

namespace {

// One ring line's six fields.
struct TRingLine
{
    double value = 0;
    int members = 0;
    int ascending = 0;
    double lateWood = 0;
    double backup = 0;
    QString info;
};

// Reads the numeric field that starts at `pos` up to its TAB, in either decimal
// separator; `pos` ends after the TAB. False when there is no TAB or no number.
template <typename T>
bool numericField(const QChar *text, qsizetype end, qsizetype &pos, T *value)
{
    char buffer[48];
    int length = 0;
    qsizetype i = pos;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\t')
            break;
        // Blanks are dropped wherever they stand, so "1 25" reads as 125.
        if (c == ' ')
            continue;
        if (c >= 0x80 || length >= int(sizeof buffer))
            return false;
        buffer[length++] = c == ',' ? '.' : char(c);
    }
    // Reaching the line end without a TAB fails, so every numeric field, the fifth included, must
    // be followed by a TAB.
    if (i >= end)
        return false;
    pos = i + 1;
    const char *first = buffer;
    // std::from_chars takes no leading '+', so it is stepped over here.
    if (length > 0 && buffer[0] == '+')
        ++first;
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        r = std::from_chars(first, buffer + length, *value, std::chars_format::general);
        if (r.ec == std::errc() && !std::isfinite(*value))
            return false;
    } else {
        r = std::from_chars(first, buffer + length, *value);
    }
    // The whole field must be consumed and non-empty: "", a lone "+" and "1.2x" all fail.
    return r.ec == std::errc() && r.ptr == buffer + length && first != buffer + length;
}

// Parses one line; false when it has no fifth TAB or a numeric field is no number.
bool parseRingLine(const QChar *text, qsizetype begin, qsizetype end, TRingLine &ring)
{
    qsizetype pos = begin;
    // The five calls share `pos` and must run in field order; the first failure stops the line.
    if (!numericField(text, end, pos, &ring.value) || !numericField(text, end, pos, &ring.members)
        || !numericField(text, end, pos, &ring.ascending)
        || !numericField(text, end, pos, &ring.lateWood)
        || !numericField(text, end, pos, &ring.backup))
        return false;
    // The info runs to the end of the line, TABs included.
    ring.info = pos < end ? unescapeText(QString(text + pos, end - pos)) : QString();
    return true;
}

// Reads entry i, or zero when the list is shorter; a negative i turns into a huge size_t and also
// gives zero.
template <typename List>
auto itemOrZero(const List &list, int i)
{
    const auto &v = list.values();
    return size_t(i) < v.size() ? v[size_t(i)] : typename List::value_type(0);
}

} // namespace

int TextToRingData(TRecord *record, const QString &text, int versionIndex)
{
    if (!record || versionIndex < 0 || versionIndex >= record->versionCount())
        return 0;
    TDendroData *d = record->version(versionIndex);
    d->Clear();
    const QChar *chars = text.constData();
    const qsizetype n = text.size();
    // Sized by the text itself, never by a count from the file.
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    for (auto *list : {&d->Data.values(), &d->LateWood.values(), &d->BackupData.values(),
                       &d->Median.values(), &d->Minimum.values(), &d->Maximum.values()})
        list->reserve(size_t(lines));
    for (auto *list : {&d->Members.values(), &d->Ascending.values(), &d->Weiser.values()})
        list->reserve(size_t(lines));
    d->Info.reserve(lines);

    int bad = 0;
    TRingLine ring;
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && chars[end] != QLatin1Char('\n') && chars[end] != QLatin1Char('\r'))
            ++end;
        // The line is parsed before the CR LF is stepped over, so `end` still marks where its info
        // stops.
        const bool ok = parseRingLine(chars, start, end, ring);
        // A CR LF pair is one line end, and a lone CR or LF is one too. So "a\r\n\nb" gives three
        // lines, the middle one empty and thus an error ring. A final line end adds no line, and
        // an empty text gives no rings.
        if (end < n && chars[end] == QLatin1Char('\r') && end + 1 < n
            && chars[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;

        if (ok) {
            // Value and backup are compared at float precision. When they differ, a filtered
            // version keeps the backup and an unfiltered one takes the value: value 1.25, backup
            // 1.3, no filter gives backup 1.25.
            const bool differ = float(ring.value) != float(ring.backup);
            const double backup = differ ? (d->HasFilter ? ring.backup : ring.value) : ring.backup;
            d->Data.Add(ring.value);
            d->Members.Add(ring.members);
            d->Ascending.Add(ring.ascending);
            d->LateWood.Add(ring.lateWood);
            d->BackupData.Add(double(float(backup)));
            d->Info.append(ring.info);
        } else {
            // A bad line still takes a ring, so the rings after it keep their positions.
            ++bad;
            d->Data.Add(0);
            d->Members.Add(0);
            d->Ascending.Add(0);
            d->LateWood.Add(0);
            d->BackupData.Add(0);
            d->Info.append(QStringLiteral("Error"));
        }
        d->Weiser.Add(0);
        d->Median.Add(0);
        d->Minimum.Add(0);
        d->Maximum.Add(0);
    }
    // One log entry for the whole text, however many lines failed.
    if (bad > 0)
        AddLogEntry(TLogType::Error,
                    QStringLiteral("File data error in record ") + record->Keycode
                        + QStringLiteral("!"));
    return bad;
}

QByteArray RingDataToUtf8(const TRecord *record, int versionIndex, QChar decimalSeparator,
                          bool *hasInfo)
{
    QByteArray out;
    if (!record || versionIndex < 0 || versionIndex >= record->versionCount())
        return out;
    const TDendroData *d = record->version(versionIndex);
    const int n = d->length();
    // A separator outside Latin-1 gives 0 from toLatin1 and falls back to a point.
    const char separator = decimalSeparator.toLatin1() ? decimalSeparator.toLatin1() : '.';
    // Three reals, two integers, five TABs and the line end.
    constexpr qsizetype kMaxNumbers = 3 * 40 + 2 * 12 + 5 + 2;
    qsizetype used = 0;
    out.resize(qsizetype(n) * 48 + kMaxNumbers);
    for (int i = 0; i < n; ++i) {
        const QByteArray info = (i < d->Info.size() && !d->Info[i].isEmpty())
                                    ? escapeText(d->Info[i], true).toUtf8()
                                    : QByteArray();
        // Before each line there must be room for its worst case, and the array at least doubles.
        // For example, size 200, 100 used and no info: 100 < 151, so it grows to 400.
        if (out.size() - used < kMaxNumbers + info.size())
            out.resize(std::max(out.size() * 2, used + kMaxNumbers + info.size()));
        char *p = out.data() + used;
        // Data is indexed directly, while the other lists go through itemOrZero and give 0 where
        // they are short.
        p += formatReal(p, d->Data.values()[size_t(i)], separator);
        *p++ = '\t';
        p = std::to_chars(p, p + 12, itemOrZero(d->Members, i)).ptr;
        *p++ = '\t';
        p = std::to_chars(p, p + 12, itemOrZero(d->Ascending, i)).ptr;
        *p++ = '\t';
        p += formatReal(p, itemOrZero(d->LateWood, i), separator);
        *p++ = '\t';
        p += formatReal(p, itemOrZero(d->BackupData, i), separator);
        *p++ = '\t';
        // Without an info the line still ends in its fifth TAB, which the reader needs.
        if (!info.isEmpty()) {
            if (hasInfo)
                *hasInfo = true;
            std::memcpy(p, info.constData(), size_t(info.size()));
            p += info.size();
        }
        *p++ = '\r';
        *p++ = '\n';
        // Kept as an offset, not a pointer, since a resize may move the array.
        used = p - out.data();
    }
    out.truncate(used);
    return out;
}

QString RingDataToText(const TRecord *record, int versionIndex, QChar decimalSeparator)
{
    return QString::fromUtf8(RingDataToUtf8(record, versionIndex, decimalSeparator));
}

