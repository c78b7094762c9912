/*
 * Reads the series of a WinDendro tab-separated text export into records. WinDendroLayout reads
 * the two head lines once. The first gives the format version, the first data column and the ring
 * order, and the second names the columns, which are looked up by name. Each later line is one
 * series, which readSeries turns into a record's keycode, location, image header, ring values in
 * hundredths of a millimetre and dating. readAllSeries runs every line through one layout for the
 * file and byte entry points, while ReadWinDendroSeries reads only the line of one series number.
 */
#include "exchange/windendroreader.h"

#include "base/texttools.h"
#include "exchange/formaterror.h"
#include "exchange/ringbuilder.h"
#include "exchange/textfile.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Fields of a line cut at every tab, empty ones kept.
std::vector<std::string_view> tabFields(std::string_view line)
{
    // Splitting at every tab keeps empty fields, so a field's index matches its column in the head
    // line; a line without tabs gives one field, and a trailing tab gives an empty last field.
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// What the two head lines say about the series lines.
class WinDendroLayout
{
public:
    // False with the error filled when the file is no WinDendro file.
    bool read(const TTextFile &file, TFormatError *error)
    {
        const QString first = file.lineText(0);
        if (!first.contains(QLatin1String("WINDENDRO"), Qt::CaseInsensitive) ||
            file.lineCount() < 2) {
            if (error)
                *error = TFormatError(file.fileName(), 1,
                                      QStringLiteral("The first line does not name WinDENDRO: "
                                                     "this is not a WinDendro file."));
            return false;
        }
        // WINDENDRO, version, row- or column-wise, first data column (from 1), ordering
        // (P pith to bark, B bark to pith), incremental, bark, RING.
        const QStringList version = first.split(QLatin1Char('\t'));
        bool ok = false;
        const int formatVersion = version.value(1).trimmed().toInt(&ok);
        // Version 3 files start their values at field index 12, all others at 35 (both counted
        // from 0). A stated first data column above 1 overrides either, so a stated 13 gives index
        // 12.
        m_dataColumn = (ok && formatVersion == 3) ? 12 : 35;
        const int stated = version.value(3).trimmed().toInt(&ok);
        if (ok && stated > 1)
            m_dataColumn = stated - 1;
        // Only a B in the ordering field marks bark-to-pith order; any other or missing entry
        // keeps the values in file order.
        m_barkToPith =
            version.value(4).trimmed().compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;

        const QStringList names = file.lineText(1).split(QLatin1Char('\t'));
        // Matches a trimmed head name case-insensitively; -1 marks a column the file lacks, which
        // text() then reads as empty.
        auto column = [&names](const QString &name) {
            for (int i = 0; i < names.size(); ++i) {
                if (names[i].trimmed().compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        };
        m_ringCount = column(QStringLiteral("RingCount"));
        m_treeName = column(QStringLiteral("TreeName"));
        m_site = column(QStringLiteral("Site Identification"));
        m_image = column(QStringLiteral("ImageName"));
        m_lastYear = column(QStringLiteral("YearLastRing"));
        return true;
    }

    // Reads the series of one line into the record; false when the line holds none.
    bool readSeries(const TTextFile &file, int lineIndex, int seriesNumber, TRecord *record,
                    const TExchangeSettings &settings, TFormatError *error) const;

private:
    int m_dataColumn = 35;
    bool m_barkToPith = false;
    int m_ringCount = -1;
    int m_treeName = -1;
    int m_site = -1;
    int m_image = -1;
    int m_lastYear = -1;
};

bool WinDendroLayout::readSeries(const TTextFile &file, int lineIndex, int seriesNumber,
                                 TRecord *record, const TExchangeSettings &settings,
                                 TFormatError *error) const
{
    const std::string_view line = file.line(lineIndex);
    // A blank line holds no series and is passed over without an error.
    if (fixedcol::trimmed(line).empty())
        return false;
    const std::vector<std::string_view> fields = tabFields(line);
    // A missing column or one past the line's end gives an empty string, so a short line reads as
    // empty fields instead of failing.
    auto text = [&](int column) {
        return column >= 0 && size_t(column) < fields.size()
                   ? file.text(fixedcol::trimmed(fields[size_t(column)]))
                   : QString();
    };
    // Only the first problem is kept, so a later damaged line does not overwrite an error already
    // set.
    auto fail = [&](const QString &message) {
        if (error && !error->isError())
            *error = TFormatError(file.fileName(), lineIndex + 1, message);
    };

    record->Keycode = text(m_treeName);
    // Without a tree name, the keycode is the file's name followed by " #1" for series 0, " #2"
    // for series 1, and so on.
    if (record->Keycode.isEmpty())
        record->Keycode =
            file.fileName() + QStringLiteral(" #") + QString::number(seriesNumber + 1);
    const QString site = text(m_site);
    if (!site.isEmpty())
        record->Location = site;
    const QString image = text(m_image);
    if (!image.isEmpty())
        SetHeaderValue(record->Header, QStringLiteral("ImageFile"), image);

    // The ring count says how many fields hold values; without it the values run to the
    // first empty field.
    const int available = std::max(0, int(fields.size()) - m_dataColumn);
    // available counts the fields from the data column to the line's end, and is 0 when the line
    // is shorter.
    int count = available;
    if (m_ringCount >= 0) {
        // Exports end with a line of blank fields (a few marks aside): no series.
        if (text(m_ringCount).isEmpty() && text(m_treeName).isEmpty())
            return false;
        bool ok = false;
        const int stated = text(m_ringCount).toInt(&ok);
        // A ring count that is no number or is negative makes the line an error and drops its
        // series.
        if (!ok || stated < 0) {
            fail(QStringLiteral("The ring count \"%1\" of %2 is not a number.")
                     .arg(text(m_ringCount), record->Keycode));
            return false;
        }
        count = stated;
        // A stated count above the fields present is reported, but the series is still read with
        // what is there and readSeries returns true: 50 stated with 47 fields gives 47 rings and
        // an error.
        if (count > available) {
            fail(QStringLiteral("%1 holds %2 of its %3 ring values.")
                     .arg(record->Keycode)
                     .arg(available)
                     .arg(count));
            count = available;
        }
    } else {
        // Without a ring-count column, the series ends at the first field that is empty after
        // trimming, or at the line's end.
        for (int i = 0; i < available; ++i) {
            if (fixedcol::trimmed(fields[size_t(m_dataColumn + i)]).empty()) {
                count = i;
                break;
            }
        }
    }

    std::vector<double> values;
    values.reserve(size_t(count));
    // Each value goes from millimetres to hundredths. mm*1e8 rounded and then divided by 1e6 is
    // mm*100 rounded to six decimals, so 1.23 mm becomes 123 without the noise of the binary
    // multiplication.
    for (int i = 0; i < count; ++i) {
        double mm = 0;
        // A field that is no number reads 0 (a missing ring).
        if (!tryParseReal(file.text(fields[size_t(m_dataColumn + i)]), &mm))
            mm = 0;
        // Millimetres with up to a few decimals: the nearest double of the hundredths.
        values.push_back(std::round(mm * 1e8) / 1e6);
    }
    // Reversing after parsing stores a bark-to-pith file in the same order as a pith-to-bark one.
    if (m_barkToPith)
        std::reverse(values.begin(), values.end());
    TRingBuilder rings;
    rings.reserve(values.size());
    for (const double v : values)
        rings.add(v, 1, 1);
    TDendroData *d = record->DData();
    rings.moveInto(d);

    // The year of the last ring places the series; without it the series stays undated.
    bool ok = false;
    const int lastYear = text(m_lastYear).toInt(&ok);
    // A last-ring year that is 0 or not a number, or an empty series, leaves Offset at 0.
    // Otherwise offsetForDate places the last ring at that year under the year-zero setting.
    d->Offset = (ok && lastYear != 0 && d->length() > 0)
                    ? yearrule::offsetForDate(lastYear, d->length(), settings.UseYearZero)
                    : 0;
    // OriginalDate is the shown year of the last ring's internal index Offset+length-1, so it is
    // set for an undated series too.
    d->OriginalDate =
        yearrule::shownFromInternal(d->Offset + d->length() - 1, settings.UseYearZero);
    // Statistics are recomputed last, once the rings and the dating are final.
    RecalcStatistics(record);
    return true;
}

int readAllSeries(const TTextFile &file, TRecordList &list, std::vector<int> *numbers,
                  const TExchangeSettings &settings, TFormatError *error)
{
    WinDendroLayout layout;
    if (!layout.read(file, error))
        return 0;
    int read = 0;
    // Series lines start at index 2, and the series number is the line index minus 2, so numbers
    // stay tied to file lines even when blank lines are skipped.
    for (int line = 2; line < file.lineCount(); ++line) {
        auto record = std::make_unique<TRecord>();
        // A line that fails is dropped and reading goes on, so series before and after it stay.
        if (!layout.readSeries(file, line, line - 2, record.get(), settings, error))
            continue;
        record->GUID = NewGUIDString();
        list.push_back(std::move(record));
        if (numbers)
            numbers->push_back(line - 2);
        ++read;
    }
    if (read == 0 && error && !error->isError())
        *error =
            TFormatError(file.fileName(), 0, QStringLiteral("The file holds no WinDendro series."));
    return read;
}

} // namespace

int ReadWinDendroSeries(TRecord *record, const QString &fileName, int seriesNumber,
                        const TExchangeSettings &settings, TFormatError *error)
{
    // A null record returns 1 and leaves the error untouched.
    if (!record)
        return 1;
    // Data versions are reset before loading, so a failed read still leaves the record with reset
    // versions and recomputed statistics.
    ResetDataVersions(record);
    TTextFile file;
    WinDendroLayout layout;
    const int line = seriesNumber + 2;
    // The checks run in order and stop at the first failure: loading, the head lines, the series
    // number's range (line seriesNumber+2 must exist), then the series line itself, where a blank
    // line counts as no series.
    if (!file.load(fileName, error) || !layout.read(file, error) || seriesNumber < 0 ||
        line >= file.lineCount() ||
        !layout.readSeries(file, line, seriesNumber, record, settings, error)) {
        RecalcStatistics(record);
        return 1;
    }
    return 0;
}

int ReadWinDendroData(const QByteArray &bytes, const QString &fileName, TRecordList &list,
                      std::vector<int> *numbers, const TExchangeSettings &settings,
                      TFormatError *error)
{
    TTextFile file;
    // The bytes stand in for the file's content; fileName is the name used in errors and default
    // keycodes.
    if (!file.setData(bytes, fileName, error))
        return 0;
    return readAllSeries(file, list, numbers, settings, error);
}

int ReadWinDendroFile(const QString &fileName, TRecordList &list, std::vector<int> *numbers,
                      const TExchangeSettings &settings, TFormatError *error)
{
    TTextFile file;
    if (!file.load(fileName, error))
        return 0;
    return readAllSeries(file, list, numbers, settings, error);
}
