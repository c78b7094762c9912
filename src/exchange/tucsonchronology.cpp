/*
 * Reads one chronology out of a Tucson chronology text into a record, and tells such texts apart
 * from ring-width files. The public readers reset the record's data versions and get a TTextFile
 * from bytes, a path or the caller. They then hand it to readChronology. That function classifies
 * every non-blank line and walks blocks of head lines plus data lines sharing one ID until it
 * reaches block `number`. It then turns that block's index/depth pairs into rings. Results are 0
 * on success, 1 for a missing file or chronology, and 3 for input that is no text.
 */
#include "exchange/tucsonchronology.h"

#include "exchange/formaterror.h"
#include "exchange/ringbuilder.h"
#include "exchange/textfile.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <QFileInfo>

namespace {

// Index value that marks a year without data; pairIndex also gives it for a field that holds no
// number.
constexpr int NoData = 9990;
constexpr int PairsPerLine = 10;

// Views into the file's text, valid only while the TTextFile lives.
struct ChronoLine
{
    std::string_view text;
    std::string_view id;
    int year = 0;
    bool data = false;
};

ChronoLine classify(std::string_view text, bool bc)
{
    ChronoLine l;
    l.text = text;
    // The ID takes 5 columns with bc, else 6; the year fills the rest of the first ten, so bc
    // gives it one more column.
    const size_t idWidth = bc ? 5 : 6;
    l.id = fixedcol::columns(text, 0, idWidth);
    int index = 0;
    // A data line has a year and a first index value (or the no-data mark) after it.
    l.data = fixedcol::parseInt(fixedcol::columns(text, idWidth, 10 - idWidth), &l.year) &&
             fixedcol::parseInt(fixedcol::columns(text, 10, 4), &index);
    return l;
}

// Index value of pair j of a line; no number reads as no data.
int pairIndex(std::string_view text, int j)
{
    int index = NoData;
    // Pair j starts at column 10+7j: a four-column index, then a three-column depth; for j=2 the
    // index is columns 24-27 and the depth is 28-30.
    if (!fixedcol::parseInt(fixedcol::columns(text, 10 + size_t(7 * j), 4), &index))
        index = NoData;
    return index;
}

void applyHead(TRecord *record, const std::vector<std::string_view> &head, const TTextFile &file)
{
    using fixedcol::columns;
    using fixedcol::trimmedRight;
    if (head.size() > 0) {
        record->Location = file.text(trimmedRight(columns(head[0], 9, 50)));
        record->Species = file.text(trimmedRight(columns(head[0], 61, 4)));
    }
    if (head.size() > 1) {
        record->Header.append(QStringLiteral("Country=") + file.text(columns(head[1], 9, 10)));
        int elevation = 0;
        record->Elevation =
            fixedcol::parseInt(columns(head[1], 40, 4), &elevation) ? elevation : -1;
    }
    if (head.size() > 2) {
        const QString lead = file.text(trimmedRight(columns(head[2], 9, 72)));
        if (!lead.isEmpty())
            record->Header.append(QStringLiteral("Lead Investigator=") + lead);
    }
}

int readChronology(TRecord *record, const TTextFile &file, int number, bool bc, bool useHeader,
                   const TExchangeSettings &settings, TFormatError *error)
{
    std::vector<ChronoLine> lines;
    for (int i = 0; i < file.lineCount(); ++i) {
        const std::string_view text = file.line(i);
        if (!fixedcol::trimmed(text).empty())
            lines.push_back(classify(text, bc));
    }
    size_t pos = 0;
    // Each pass takes one block; blocks before `number` are read past, so the first block is
    // number 0.
    for (int block = 0;; ++block) {
        // Up to three head lines; files written without them start with data at once.
        std::vector<std::string_view> head;
        while (pos < lines.size() && !lines[pos].data && head.size() < 3)
            head.push_back(lines[pos++].text);
        // Non-data lines beyond the third belong to no head and are dropped.
        while (pos < lines.size() && !lines[pos].data)
            ++pos;
        if (pos >= lines.size()) {
            if (error)
                *error = TFormatError(
                    file.fileName(), 0,
                    QStringLiteral("The file holds no chronology %1.").arg(number + 1));
            return 1;
        }
        const std::string_view id = lines[pos].id;
        const size_t first = pos;
        // IDs are compared exactly, padding included, so a changed ID starts the next block.
        while (pos < lines.size() && lines[pos].data && lines[pos].id == id)
            ++pos;
        if (block < number)
            continue;

        const QString idText = file.text(fixedcol::trimmedRight(id));
        QString keycode = idText;
        if (!head.empty())
            keycode += file.text(fixedcol::columns(head[0], 80, std::string_view::npos));
        record->Keycode = keycode.trimmed();
        if (useHeader)
            applyHead(record, head, file);
        record->IsChrono = true;
        // The notes are the file name, an empty line, then the head lines.
        QStringList notes{QFileInfo(file.fileName()).fileName(), QString()};
        for (const auto &h : head)
            notes.append(file.text(h));
        record->Notes = notes.join(QLatin1Char('\n'));

        TRingBuilder rings;
        bool started = false;
        bool ended = false;
        long long expected = 0;
        // Used as the offset only when the block holds no value at all.
        int offset = lines[first].year;
        for (size_t li = first; li < pos && !ended; ++li) {
            const ChronoLine &l = lines[li];
            // Lines hold whole decades; a first line that begins inside its decade
            // names the year of its first value and pads the years before with
            // no-data pairs.
            const int intoDecade = ((l.year % 10) + 10) % 10;
            int leading = 0;
            while (leading < PairsPerLine && pairIndex(l.text, leading) == NoData)
                ++leading;
            // For year 1963 (intoDecade 3) with three leading no-data pairs, lineStart is 1960, so
            // pair 3 is 1963. With data in pair 0, lineStart stays 1963. A line of ten no-data
            // pairs also keeps its year.
            const long long lineStart =
                leading >= intoDecade && leading < PairsPerLine ? l.year - intoDecade : l.year;
            for (int j = 0; j < PairsPerLine; ++j) {
                const size_t at = 10 + size_t(7 * j);
                // A line shorter than the ten pairs ends where its text ends.
                if (at >= l.text.size())
                    break;
                const int index = pairIndex(l.text, j);
                int depth = 0;
                if (!fixedcol::parseInt(fixedcol::columns(l.text, at + 4, 3), &depth))
                    depth = 0;
                const long long year = lineStart + j;
                if (index == NoData) {
                    // Leading no-data pairs are passed over, but once values have started, the
                    // first no-data pair ends the whole chronology.
                    if (started) {
                        ended = true;
                        break;
                    }
                    continue;
                }
                if (!started) {
                    started = true;
                    // The first value fixes the series' start year and the year the next value
                    // must have.
                    offset = int(year);
                    expected = year;
                }
                if (year < expected)
                    continue; // a line that repeats years already read
                // A gap over 100000 years stops this line instead of filling it with missing
                // rings.
                if (year - expected > 100000)
                    break;
                // Years skipped between lines become missing rings with zero depth.
                while (expected < year) {
                    rings.add(0, 0, 0, QStringLiteral("Missing ring"));
                    ++expected;
                }
                // An index below 1 is a missing ring that keeps its depth; others are stored
                // divided by ten, so 1023 gives 102.3.
                if (index < 1)
                    rings.add(0, depth, depth / 2, QStringLiteral("Missing ring"));
                else
                    rings.add(index / 10.0, depth, depth / 2);
                ++expected;
            }
        }
        TDendroData *d = record->DData();
        d->Clear();
        rings.moveInto(d);
        d->Offset = offset;
        // The year of the last ring, Offset + length - 1, converted by the year-zero setting.
        d->OriginalDate =
            yearrule::shownFromInternal(d->Offset + d->length() - 1, settings.UseYearZero);
        RecalcStatistics(record);
        return 0;
    }
}

} // namespace

int ReadITRDBChronologyData(TRecord *record, const QByteArray &bytes, const QString &fileName,
                            int number, bool bc, bool useHeader, const TExchangeSettings &settings,
                            TFormatError *error)
{
    // Data versions are reset before anything else, so a failed read leaves the record reset.
    ResetDataVersions(record);
    TTextFile file;
    if (!file.setData(bytes, fileName, error))
        return 3;
    return readChronology(record, file, number, bc, useHeader, settings, error);
}

int ReadITRDBChronology(TRecord *record, const QString &fileName, int number, bool bc,
                        bool useHeader, const TExchangeSettings &settings, TFormatError *error)
{
    ResetDataVersions(record);
    TTextFile file;
    if (!file.load(fileName, error))
        return QFileInfo::exists(fileName) ? 3 : 1;
    return readChronology(record, file, number, bc, useHeader, settings, error);
}

bool IsTucsonChronologyText(const TTextFile &file)
{
    // A line that ends with a stop mark makes a ring-width file: chronology lines end with
    // a sample depth written right after its index value, never with a lone 999. The
    // first series usually settles it, so the whole text is searched only for the rest.
    for (int i = 0; i < file.lineCount(); ++i) {
        const std::string_view line = fixedcol::trimmedRight(file.line(i));
        const size_t blank = line.find_last_of(" \t");
        const std::string_view last =
            blank == std::string_view::npos ? line : line.substr(blank + 1);
        // A whole line of just 999 has no blank before it and does not count as a stop mark.
        if ((last == "999" || last == "-9999") && blank != std::string_view::npos)
            return false;
    }
    // With no stop mark found, the no-data mark must still occur somewhere in the text.
    return file.contains("9990");
}

bool IsTucsonChronology(const QString &fileName)
{
    TTextFile file;
    // A file that cannot be loaded reads as no chronology.
    return file.load(fileName, nullptr) && IsTucsonChronologyText(file);
}

int ReadITRDBChronologyText(TRecord *record, const TTextFile &file, int number, bool bc,
                            bool useHeader, const TExchangeSettings &settings, TFormatError *error)
{
    ResetDataVersions(record);
    return readChronology(record, file, number, bc, useHeader, settings, error);
}
