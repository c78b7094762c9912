#include "exchange/catrasreader.h"

#include "exchange/formaterror.h"
#include "exchange/ringbuilder.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"
#include "stats/meanvalue.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int CatrasHeadSize = 128;
// The values fill whole blocks of 128 bytes; a chronology's sample depths follow in blocks
// of the same size, then the counts of the series that rise into each year.
constexpr int CatrasBlockSize = 128;

// The head's byte offsets.
constexpr int SiteFrom = 0, SiteTo = 30;
constexpr int NameFrom = 32, NameTo = 39;
constexpr int RingCountAt = 44;
constexpr int SapwoodAt = 46;
constexpr int EdgeCodeAt = 52;
constexpr int FirstYearAt = 54;
constexpr int SpeciesFrom = 59, SpeciesTo = 60;
constexpr int SeriesTypeAt = 83;
constexpr int PersonFrom = 84, PersonTo = 87;

// Edge codes: pith, waney edge, or both.
constexpr int EdgePith = 1;
constexpr int EdgeWaney = 2;
constexpr int EdgePithAndWaney = 3;
// Series types: measured series, tree curve, chronology.
constexpr int TypeChronology = 2;

// CATRAS ran under DOS: its texts are in the DOS Western European code page (850).
constexpr std::array<char16_t, 128> kCodePage850{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

class CatrasBytes
{
public:
    explicit CatrasBytes(const QByteArray &bytes)
        : m_data(reinterpret_cast<const unsigned char *>(bytes.constData())),
          m_size(int(bytes.size()))
    {
    }

    int size() const { return m_size; }
    int byte(int at) const { return m_data[at]; }

    // A signed little-endian 16-bit value. Older versions left unused fields blank: the
    // blank pair reads 0 (a blank low byte of any other value is an ordinary 32).
    int head16(int at) const
    {
        const int raw = m_data[at] | (m_data[at + 1] << 8);
        if (raw == 0x2020)
            return 0;
        return int(int16_t(uint16_t(raw)));
    }

    int value16(int at) const { return int(int16_t(uint16_t(m_data[at] | (m_data[at + 1] << 8)))); }

    // Bytes from..to with blanks and control characters taken off both ends.
    QString trimmedText(int from, int to) const
    {
        while (from <= to && m_data[from] <= ' ')
            ++from;
        while (to >= from && m_data[to] <= ' ')
            --to;
        return decode(from, to, false);
    }

    // Only the characters of bytes from..to with codes above 31, trimmed.
    QString printableText(int from, int to) const { return decode(from, to, true).trimmed(); }

private:
    QString decode(int from, int to, bool printableOnly) const
    {
        QString out;
        for (int i = from; i <= to; ++i) {
            const unsigned char c = m_data[i];
            if (printableOnly && c <= 31)
                continue;
            out.append(c < 0x80 ? QChar(char16_t(c)) : QChar(kCodePage850[c - 0x80]));
        }
        return out;
    }

    const unsigned char *m_data;
    int m_size;
};

int failCatras(TRecord *record, TFormatError *error, const QString &fileName,
               const QString &message)
{
    if (error)
        *error = TFormatError(QFileInfo(fileName).fileName(), 0, message);
    RecalcStatistics(record);
    return catrasresult::Unreadable;
}

} // namespace

int ReadCatrasData(TRecord *record, const QByteArray &bytes, const QString &fileName,
                   const TExchangeSettings &settings, TFormatError *error)
{
    if (!record)
        return catrasresult::Unreadable;
    ResetDataVersions(record);
    const CatrasBytes file(bytes);
    if (file.size() < CatrasHeadSize)
        return failCatras(record, error, fileName,
                          QStringLiteral("The file is shorter than the 128 bytes of a CATRAS "
                                         "head."));
    const int count = file.head16(RingCountAt);
    if (count < 0)
        return failCatras(record, error, fileName,
                          QStringLiteral("The ring count %1 is not valid.").arg(count));
    const int available = (file.size() - CatrasHeadSize) / 2;
    if (available < count)
        return failCatras(record, error, fileName,
                          QStringLiteral("The file ends after %1 of its %2 ring values.")
                              .arg(available)
                              .arg(count));

    record->Location = file.trimmedText(SiteFrom, SiteTo);
    record->Keycode = file.trimmedText(NameFrom, NameTo);
    record->Species = file.printableText(SpeciesFrom, SpeciesTo);
    const QString person = file.printableText(PersonFrom, PersonTo);
    if (!person.isEmpty())
        SetHeaderValue(record->Header, QStringLiteral("PersId"), person);
    const int edge = file.byte(EdgeCodeAt);
    TDendroData *d = record->DData();
    d->Pith = edge == EdgePith || edge == EdgePithAndWaney;
    record->Waldkante =
        (edge == EdgeWaney || edge == EdgePithAndWaney) ? QStringLiteral("WK ") : QString();
    d->SapWood = std::max(0, file.head16(SapwoodAt));
    record->IsChrono = file.byte(SeriesTypeAt) == TypeChronology;

    // A chronology's sample depths and rising counts follow the values, block-aligned.
    const int valueBytes = (2 * count + CatrasBlockSize - 1) / CatrasBlockSize * CatrasBlockSize;
    const int membersAt = CatrasHeadSize + valueBytes;
    const int ascendingAt = membersAt + valueBytes;
    const bool withMembers = record->IsChrono && count > 0 && file.size() >= ascendingAt;
    const bool withAscending = withMembers && file.size() >= ascendingAt + valueBytes;

    if (withMembers) {
        TRingBuilder rings;
        rings.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const double value = file.value16(CatrasHeadSize + 2 * i);
            const int members = std::max(1, file.value16(membersAt + 2 * i));
            // The first year has no year before it to rise from: all its members count.
            const int ascending = (!withAscending || i == 0)
                                      ? members
                                      : std::clamp(file.value16(ascendingAt + 2 * i), 0, members);
            rings.add(value, members, ascending);
        }
        rings.moveInto(d);
        CalcWeiser(d, settings.WeiserMinimalReplication);
    } else {
        // A single series, straight into the version (which keeps the room of the series
        // read into the record before).
        std::vector<double> &values = d->Data.values();
        values.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = file.value16(CatrasHeadSize + 2 * i);
        TRingBuilder::completeSingleSeries(d);
    }

    // The file counts years without a year 0 unless the user counts with one.
    const int firstYear = file.head16(FirstYearAt);
    d->Offset = (settings.UseYearZero || firstYear > 0) ? firstYear : firstYear + 1;
    d->OriginalDate =
        yearrule::shownFromInternal(d->Offset + d->length() - 1, settings.UseYearZero);
    RecalcStatistics(record);
    return 0;
}

int ReadCatrasFile(TRecord *record, const QString &fileName, const TExchangeSettings &settings,
                   TFormatError *error)
{
    QFile file(fileName);
    if (!file.exists()) {
        if (record)
            ResetDataVersions(record);
        if (error)
            *error = TFormatError(QFileInfo(fileName).fileName(), 0,
                                  QStringLiteral("The file does not exist."));
        return catrasresult::FileMissing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (record)
            ResetDataVersions(record);
        if (error)
            *error =
                TFormatError(QFileInfo(fileName).fileName(), 0,
                             QStringLiteral("The file cannot be read: %1").arg(file.errorString()));
        return catrasresult::Unreadable;
    }
    // A series file is small; a huge file is no CATRAS file (its head is all we need to
    // know how much to read).
    const QByteArray head = file.read(CatrasHeadSize);
    QByteArray bytes = head;
    if (head.size() == CatrasHeadSize) {
        const int count = std::max(0, CatrasBytes(head).head16(RingCountAt));
        const qint64 blocks = (2 * qint64(count) + CatrasBlockSize - 1) / CatrasBlockSize;
        bytes += file.read(3 * blocks * CatrasBlockSize);
    }
    return ReadCatrasData(record, bytes, fileName, settings, error);
}
