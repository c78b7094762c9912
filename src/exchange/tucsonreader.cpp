#include "exchange/tucsonreader.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "exchange/formaterror.h"
#include "exchange/ringbuilder.h"
#include "exchange/textfile.h"
#include "exchange/tucsonchronology.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

using fixedcol::isBlank;

namespace {

constexpr size_t ValuesColumn = 12; // values start at character 13
constexpr size_t FieldWidth = 6;
constexpr int MaxValuesPerLine = 10;
constexpr int StopHundredths = 999;
constexpr int StopThousandths = -9999;
// Blocks of one ID further apart than this are different series. The data bank holds
// cores written in two blocks around a stretch that could not be measured, with gaps of up
// to 39 years (HNG253 of arge021); a series separated by centuries is another sample that
// was given the same ID, and joining it would invent its missing rings.
constexpr int MaxBlockGap = 50;

// One line of the body with its ID and year; not a data line when the year or the first
// value is no number (head lines, comments).
struct BodyLine
{
    std::string_view text;
    int lineIndex = 0;
    int year = 0;
    std::array<int, MaxValuesPerLine> values{};
    std::uint8_t count = 0;
    std::uint8_t idLength = 0; // 7 or 8 characters, as the 8th character decides
    bool data = false;
    bool yearIsNumber = false;
    // Whether the values hold either stop mark, and whether all of them are rings.
    bool stopThousandths = false;
    bool stopHundredths = false;
    bool allPositive = false;
    // Whether the line holds blank-separated numbers only, none wider than its field.
    bool plain = false;

    std::string_view id() const { return text.substr(0, idLength); }
};

// The values of a data line: at most ten integers from character 13 on. A token that
// spans more than one six-column field is two values written without a blank between
// them (values wider than their field), so it is cut at the field bounds.
int lineValues(std::string_view line, std::array<int, MaxValuesPerLine> &values,
               bool *firstIsNumber, bool *plainLine)
{
    // Nearly every line holds numbers only, none wider than its field: read in one go.
    if (line.size() > ValuesColumn) {
        const int plain = fixedcol::plainIntegers(line.substr(ValuesColumn), values.data(),
                                                  MaxValuesPerLine, int(FieldWidth));
        if (plain >= 0) {
            *firstIsNumber = plain > 0;
            *plainLine = true;
            return plain;
        }
    }
    *plainLine = line.size() <= ValuesColumn;
    int count = 0;
    bool first = true;
    size_t p = ValuesColumn;
    const size_t n = line.size();
    while (p < n && count < MaxValuesPerLine) {
        while (p < n && isBlank(line[p]))
            ++p;
        if (p >= n)
            break;
        const size_t start = p;
        // Values are parsed while the token is scanned; only tokens wider than a
        // field take the slow road below.
        bool negative = false;
        if (line[p] == '-' || line[p] == '+') {
            negative = line[p] == '-';
            ++p;
        }
        const size_t digits = p;
        int v = 0;
        bool number = true;
        while (p < n && !isBlank(line[p])) {
            const unsigned d = unsigned(line[p]) - unsigned('0');
            if (d > 9)
                number = false;
            else if (p - start < FieldWidth)
                v = v * 10 + int(d);
            ++p;
        }
        if (p - start <= FieldWidth) {
            number = number && p > digits;
            if (first) {
                *firstIsNumber = number;
                first = false;
            }
            if (number)
                values[size_t(count++)] = negative ? -v : v;
            continue;
        }
        size_t s = start;
        while (s < p && count < MaxValuesPerLine) {
            size_t e = p;
            if (p - start > FieldWidth) {
                const size_t bound =
                    ValuesColumn + ((s - ValuesColumn) / FieldWidth + 1) * FieldWidth;
                if (bound < p && bound > s)
                    e = bound;
            }
            int v = 0;
            // A token that is no integer is skipped.
            const bool number = fixedcol::parseToken(line.substr(s, e - s), &v);
            if (first) {
                *firstIsNumber = number;
                first = false;
            }
            if (number)
                values[size_t(count++)] = v;
            s = e;
        }
    }
    return count;
}

void classify(BodyLine &l, std::string_view text, int lineIndex)
{
    l.lineIndex = lineIndex;
    l.text = text;
    const bool shortId = text.size() > 7 && text[7] == '-';
    l.idLength = std::uint8_t(std::min<size_t>(text.size(), shortId ? 7 : 8));
    l.yearIsNumber =
        fixedcol::parseInt(fixedcol::columns(text, shortId ? 7 : 8, shortId ? 5 : 4), &l.year);
    if (!l.yearIsNumber)
        return;
    // A data line's first token after the year is a number; a text line's is not.
    bool firstIsNumber = false;
    l.count = std::uint8_t(lineValues(text, l.values, &firstIsNumber, &l.plain));
    l.data = firstIsNumber;
    bool thousandths = false;
    bool hundredths = false;
    bool positive = true;
    for (int k = 0; k < l.count; ++k) {
        const int v = l.values[size_t(k)];
        thousandths |= v == StopThousandths;
        hundredths |= v == StopHundredths;
        positive &= v >= 1;
    }
    l.stopThousandths = thousandths;
    l.stopHundredths = hundredths;
    l.allPositive = positive;
}

// A data line of a series: an ID that is not blank, a year and values.
bool isRingLine(std::string_view text)
{
    BodyLine probe;
    classify(probe, text, 0);
    return probe.data && !fixedcol::trimmed(probe.id()).empty();
}

// Text that follows an end mark directly, without a blank: the next line of the file
// glued to the last line of a series, as some files of the data bank hold it.
struct GluedText
{
    size_t at = std::string_view::npos; // where it begins in the line
    bool ringLine = false;               // it is a whole data line
};

GluedText gluedAfterEndMark(std::string_view line)
{
    GluedText glued;
    size_t p = ValuesColumn;
    const size_t n = line.size();
    while (p < n) {
        while (p < n && isBlank(line[p]))
            ++p;
        const size_t start = p;
        while (p < n && !isBlank(line[p]))
            ++p;
        if (p == start)
            break;
        const std::string_view token = line.substr(start, p - start);
        for (const std::string_view mark : {std::string_view("999"), std::string_view("-9999")}) {
            if (token.size() <= mark.size() || token.substr(0, mark.size()) != mark)
                continue;
            // Letters right after the mark cannot belong to a value. Digits can (9991, or
            // two values written without a blank): they begin a glued line only where the
            // mark fills its field to the end, as writers place it, and the text from there
            // on is a whole data line.
            const size_t at = start + mark.size();
            const bool letter = line[at] < '0' || line[at] > '9';
            const bool ringLine = isRingLine(line.substr(at));
            if (!letter && (!ringLine || (at - ValuesColumn) % FieldWidth != 0))
                continue;
            glued.at = at;
            glued.ringLine = ringLine;
            return glued;
        }
    }
    return glued;
}

bool sameId(std::string_view seriesId, std::string_view lineId)
{
    // The width chosen at the series' first line decides; a shorter line matches when
    // the rest of the series' ID is blank.
    const size_t w = seriesId.size();
    if (w == 8 && lineId.size() == 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, seriesId.data(), 8);
        std::memcpy(&b, lineId.data(), 8);
        return a == b;
    }
    const size_t common = std::min(w, lineId.size());
    for (size_t i = 0; i < common; ++i) {
        if (seriesId[i] != lineId[i])
            return false;
    }
    for (size_t i = common; i < w; ++i) {
        if (!isBlank(seriesId[i]))
            return false;
    }
    return true;
}

// A series found in the file, with its rings.
struct Series
{
    QString id;
    int year = 0;
    int lineIndex = 0;
    bool thousandths = false;
    TRingBuilder rings;
};

// Splits the body of a ring-width file into series. Lines with the same ID in a row
// form a run; the unit of a run is told by its stop marks (-9999 thousandths, 999
// hundredths), else by the file as a whole. A run holds more than one series when a
// stop mark is followed by more lines of the ID that do not continue its years (the
// same ID measured twice). Each line's year places its values, so a missing decade
// line leaves missing rings instead of moving the rest of the series.
class TucsonParser
{
public:
    TucsonParser(const TTextFile &file, int skipLines, TFormatError *error)
        : m_file(file), m_error(error)
    {
        const int n = file.lineCount();
        m_body.reserve(size_t(n));
        int skipped = 0;
        for (int i = 0; i < n; ++i) {
            const std::string_view text = file.line(i);
            if (fixedcol::trimmed(text).empty())
                continue; // empty lines do not count, not even as head lines
            if (skipped < skipLines) {
                if (m_head.size() < 3)
                    m_head.push_back(text);
                ++skipped;
                continue;
            }
            addBodyLine(text, i);
        }
    }

    const std::vector<std::string_view> &head() const { return m_head; }
    // What the reading had to leave out, for the import log.
    const QStringList &notes() const { return m_notes; }
    bool headSkipped() const { return !m_head.empty(); }

    // Parses the next series; false at the end of the file or on a fault.
    bool next(Series &series);
    bool failed() const { return m_failed; }
    int bodySize() const { return int(m_body.size()); }
    int position() const
    {
        return m_pos < m_body.size() ? m_body[m_pos].lineIndex : m_file.lineCount();
    }

private:
    void addBodyLine(std::string_view text, int lineIndex);
    // Calls visit(line) for each ring line of the run of series `id` from `first` on, until
    // it says false.
    template <typename Visit>
    void forEachRunLine(size_t first, std::string_view id, Visit visit) const;
    bool runThousandths(size_t first, std::string_view id) const;
    void fail(int lineIndex, const QString &message)
    {
        if (m_error && !m_error->isError())
            *m_error = TFormatError(m_file.fileName(), lineIndex + 1, message);
        m_failed = true;
    }

    const TTextFile &m_file;
    TFormatError *m_error;
    std::vector<std::string_view> m_head;
    std::vector<BodyLine> m_body;
    size_t m_pos = 0;
    mutable int m_fileThousandths = -1; // not looked up yet
    bool m_failed = false;
    QStringList m_notes;
};

// A line that holds text directly after an end mark is two lines of the file glued
// together: the series ends at the mark, and what follows is read as a line of its own
// when it is a whole data line; else it is left out, and the log says so.
void TucsonParser::addBodyLine(std::string_view text, int lineIndex)
{
    for (;;) {
        BodyLine &line = m_body.emplace_back();
        classify(line, text, lineIndex);
        if (line.plain || !line.data)
            return;
        const GluedText glued = gluedAfterEndMark(text);
        if (glued.at == std::string_view::npos)
            return;
        const std::string_view rest = text.substr(glued.at);
        classify(line, text.substr(0, glued.at), lineIndex);
        if (glued.ringLine) {
            text = rest;
            continue;
        }
        const QString series = m_file.text(fixedcol::trimmedRight(line.id()));
        BodyLine left;
        classify(left, rest, lineIndex);
        const QString leftId = m_file.text(fixedcol::trimmed(left.id()));
        if (left.yearIsNumber && !leftId.isEmpty())
            m_notes.append(QStringLiteral("Line %1: the line of series %2 from %3, glued to the "
                                          "end mark of series %4, holds no ring values that can "
                                          "be read; it is left out.")
                               .arg(lineIndex + 1)
                               .arg(leftId)
                               .arg(left.year)
                               .arg(series));
        else
            m_notes.append(QStringLiteral("Line %1: \"%2\" after the end mark of series %3 is no "
                                          "line of rings; it is left out.")
                               .arg(lineIndex + 1)
                               .arg(m_file.text(fixedcol::trimmedRight(rest)), series));
        return;
    }
}

template <typename Visit>
void TucsonParser::forEachRunLine(size_t first, std::string_view id, Visit visit) const
{
    for (size_t i = first; i < m_body.size(); ++i) {
        const BodyLine &l = m_body[i];
        if (!l.data)
            continue;
        if (!sameId(id, l.id()) || !visit(l))
            break;
    }
}

bool TucsonParser::runThousandths(size_t first, std::string_view id) const
{
    bool thousandths = false;
    bool hundredths = false;
    forEachRunLine(first, id, [&](const BodyLine &l) {
        thousandths = l.stopThousandths;
        hundredths = hundredths || l.stopHundredths;
        return !thousandths;
    });
    if (thousandths)
        return true;
    if (hundredths)
        return false;
    // A series without any stop mark takes the unit of the file as a whole.
    if (m_fileThousandths < 0)
        m_fileThousandths = m_file.contains("-9999") ? 1 : 0;
    return m_fileThousandths == 1;
}

bool TucsonParser::next(Series &series)
{
    while (m_pos < m_body.size() && !m_body[m_pos].data)
        ++m_pos;
    if (m_failed || m_pos >= m_body.size())
        return false;
    const BodyLine &firstLine = m_body[m_pos];
    const std::string_view id = firstLine.id();
    series.id = m_file.text(fixedcol::trimmedRight(id));
    series.year = firstLine.year;
    series.lineIndex = firstLine.lineIndex;
    series.thousandths = runThousandths(m_pos, id);
    series.rings.clear();
    // Room for the rings of the series' lines at once: a list grown ring by ring copies
    // itself over and over and leaves a third of its room unused.
    size_t rings = 0;
    forEachRunLine(m_pos, id, [&rings](const BodyLine &l) {
        rings += size_t(l.count);
        return true;
    });
    series.rings.reserve(std::max<size_t>(rings, 1));
    const int stop = series.thousandths ? StopThousandths : StopHundredths;
    const QString missing = QStringLiteral("Missing ring");
    auto addValue = [&](int v) {
        if (v < 1)
            series.rings.add(0, 1, 1, missing);
        else
            series.rings.add(series.thousandths ? v / 10.0 : double(v), 1, 1);
    };

    long long expected = firstLine.year;
    while (m_pos < m_body.size()) {
        const BodyLine &l = m_body[m_pos];
        if (!l.data) {
            // A comment between the lines of a series is passed over; a line of the
            // series whose year is no number is a fault, not a comment.
            if (sameId(id, l.id()) && !fixedcol::trimmed(l.id()).empty()) {
                const std::string_view yearText =
                    fixedcol::columns(l.text, l.id().size(), 12 - l.id().size());
                QString message;
                if (!l.yearIsNumber)
                    message = QStringLiteral("The year \"%1\" of series %2 is not a number.")
                                  .arg(m_file.text(fixedcol::trimmed(yearText)), series.id);
                else if (fixedcol::trimmed(fixedcol::columns(l.text, ValuesColumn, 1000)).empty())
                    message = QStringLiteral("The line of series %1 ends before its values.")
                                  .arg(series.id);
                else
                    message =
                        QStringLiteral("The values of series %1 are not numbers.").arg(series.id);
                fail(l.lineIndex, message);
                // The rings read before the fault are kept.
                return series.rings.size() > 0;
            }
            ++m_pos;
            continue;
        }
        if (!sameId(id, l.id()))
            break;
        if (series.rings.size() > 0 && l.year != expected) {
            // Years that go back start another series of the same ID.
            if (l.year < expected)
                break;
            // So do years far ahead: another sample given the same ID.
            const long long gap = l.year - expected;
            if (gap > MaxBlockGap)
                break;
            for (long long k = 0; k < gap; ++k)
                addValue(0);
            expected = l.year;
        }
        ++m_pos;
        const int n = l.count;
        // Most lines hold rings only: no stop mark, no missing ring, no -1.
        if (l.allPositive && !(stop == StopHundredths && l.stopHundredths)) {
            const std::span<double> out = series.rings.addPlain(size_t(n));
            if (series.thousandths) {
                for (int k = 0; k < n; ++k)
                    out[size_t(k)] = l.values[size_t(k)] / 10.0;
            } else {
                for (int k = 0; k < n; ++k)
                    out[size_t(k)] = l.values[size_t(k)];
            }
            expected += n;
            continue;
        }
        bool stopped = false;
        for (int k = 0; k < n; ++k) {
            const int v = l.values[size_t(k)];
            if (v == stop) {
                // A stop mark with more values after it on the line, or followed by the
                // next decade of the same series, fills a missing year.
                bool filler = k < n - 1;
                if (!filler) {
                    size_t j = m_pos;
                    while (j < m_body.size() && !m_body[j].data)
                        ++j;
                    filler = j < m_body.size() && sameId(id, m_body[j].id()) &&
                             m_body[j].year == expected + 1;
                }
                if (filler) {
                    addValue(0);
                    ++expected;
                    continue;
                }
                stopped = true;
                break;
            }
            if (v == -1)
                continue;
            addValue(v);
            ++expected;
        }
        if (stopped)
            break;
    }
    return true;
}

QString yearSpan(long long first, long long last)
{
    return first == last ? QString::number(first)
                         : QStringLiteral("%1-%2").arg(first).arg(last);
}

// Joins the series of one ID that the file writes in blocks: a later block that touches
// an earlier series of the same ID and unit, or follows it within MaxBlockGap years,
// continues it (missing rings in between). Blocks that overlap, or lie further apart,
// stay records of their own; the second and later of them get the ID with "_2", "_3",
// ... as key code, one that no other series of the file has. What was done is added to
// the notes.
void joinBlocks(std::vector<Series> &all, QStringList *notes)
{
    std::vector<Series> joined;
    joined.reserve(all.size());
    QHash<QString, std::vector<size_t>> byId;
    byId.reserve(qsizetype(all.size()));
    for (Series &s : all) {
        if (s.rings.size() == 0)
            continue;
        Series *target = nullptr;
        long long gap = 0;
        std::vector<size_t> &sameIds = byId[s.id];
        for (const size_t index : sameIds) {
            Series &j = joined[index];
            if (j.thousandths != s.thousandths)
                continue;
            const long long jEnd = (long long)j.year + j.rings.size() - 1;
            const long long sEnd = (long long)s.year + s.rings.size() - 1;
            const long long between = s.year > jEnd ? s.year - jEnd - 1 : j.year - sEnd - 1;
            if ((sEnd < j.year || s.year > jEnd) && between <= MaxBlockGap) {
                target = &j;
                gap = between;
                break;
            }
        }
        if (!target) {
            sameIds.push_back(joined.size());
            joined.push_back(std::move(s));
            continue;
        }
        Series &first = s.year < target->year ? s : *target;
        Series &second = s.year < target->year ? *target : s;
        if (notes) {
            const long long firstEnd = (long long)first.year + first.rings.size() - 1;
            QString note = QStringLiteral("The blocks %1 and %2 of series %3 are joined")
                               .arg(yearSpan(first.year, firstEnd),
                                    yearSpan(second.year, (long long)second.year +
                                                              second.rings.size() - 1),
                                    s.id);
            if (gap > 0)
                note += QStringLiteral("; the %1 years %2 between them are missing rings")
                            .arg(gap)
                            .arg(yearSpan(firstEnd + 1, second.year - 1));
            notes->append(note + QLatin1Char('.'));
        }
        TRingBuilder rings;
        rings.reserve(size_t(first.rings.size() + second.rings.size()) + size_t(gap));
        rings.append(first.rings);
        for (long long k = 0; k < gap; ++k)
            rings.add(0, 1, 1, QStringLiteral("Missing ring"));
        rings.append(second.rings);
        target->year = first.year;
        target->rings = std::move(rings);
    }
    // Series that share an ID after joining get key codes of their own.
    QSet<QString> taken;
    for (const Series &s : joined)
        taken.insert(s.id);
    QHash<QString, int> seen;
    for (Series &s : joined) {
        int &count = seen[s.id];
        if (++count == 1)
            continue;
        int n = count;
        QString keycode;
        do
            keycode = s.id + QLatin1Char('_') + QString::number(n++);
        while (taken.contains(keycode));
        taken.insert(keycode);
        if (notes)
            notes->append(QStringLiteral("Series %1 has another block, %2, that neither touches "
                                         "nor closely follows the first; it is read as %3.")
                              .arg(s.id,
                                   yearSpan(s.year, (long long)s.year + s.rings.size() - 1),
                                   keycode));
        s.id = keycode;
    }
    all = std::move(joined);
}

void applyHeadLines(TRecord *record, const std::vector<std::string_view> &head,
                    const TTextFile &file)
{
    using fixedcol::columns;
    using fixedcol::trimmedRight;
    if (head.size() > 0) {
        const QString location = file.text(trimmedRight(columns(head[0], 9, 51)));
        if (!location.isEmpty())
            record->Location = location;
        record->Species = file.text(trimmedRight(columns(head[0], 61, 4)));
    }
    if (head.size() > 1) {
        const std::string_view country = columns(head[1], 9, 10);
        if (!fixedcol::trimmed(country).empty())
            SetHeaderValue(record->Header, QStringLiteral("Country"), file.text(country));
    }
    if (head.size() > 2) {
        const QString lead = file.text(trimmedRight(columns(head[2], 9, 72)));
        if (!lead.isEmpty())
            SetHeaderValue(record->Header, QStringLiteral("Lead Investigator"), lead);
    }
}

// Fills the record's active version from a parsed series (its values alone for a preview).
void fillRecord(TRecord *record, Series &series, const TExchangeSettings &settings, bool valuesOnly)
{
    TDendroData *d = record->DData();
    record->Keycode = series.id;
    record->Precision = series.thousandths;
    d->Clear();
    if (valuesOnly)
        series.rings.moveValuesInto(d);
    else
        series.rings.moveInto(d);
    d->Offset = series.year;
    d->OriginalDate =
        yearrule::shownFromInternal(d->Offset + d->length() - 1, settings.UseYearZero);
}

// The lines a ring-width read with these options skips as its head, where they look like
// ring lines.
TTucsonSkippedRings skippedRingLines(const TTextFile &file, const TTucsonReadOptions &options)
{
    TTucsonSkippedRings out;
    const int skipLines = std::clamp(options.SkipLines, 0, 20);
    // The parser skips the first non-empty lines.
    for (int i = 0; i < file.lineCount() && out.skipped < skipLines; ++i) {
        const std::string_view text = file.line(i);
        if (fixedcol::trimmed(text).empty())
            continue;
        BodyLine line;
        classify(line, text, i);
        if (line.data && !fixedcol::trimmed(line.id()).empty()) {
            if (out.ringLines++ == 0) {
                out.firstRingLine = out.skipped;
                out.id = file.text(fixedcol::trimmedRight(line.id()));
                out.firstYear = line.year;
            }
            out.lastYear = line.year + std::max(0, line.count - 1);
        }
        ++out.skipped;
    }
    return out;
}

int readFile(const TTextFile &file, TRecordList *list, IProgress &progress,
             const TTucsonReadOptions &options, const TExchangeSettings &settings,
             TFormatError *error)
{
    progress.Reset(QStringLiteral("Parsing Tucson file..."), 0, file.lineCount());
    progress.Info(QString());
    TucsonParser parser(file, std::clamp(options.SkipLines, 0, 20), error);
    std::vector<Series> all;
    Series series;
    bool cancelled = false;
    // The position after a series, every hundredth of the file at most: each report lets the
    // events run (Cancel among them), which for a file of short series cost as much as
    // reading it.
    const int reportEvery = std::max(1, file.lineCount() / 100);
    int reported = -reportEvery;
    while (parser.next(series)) {
        all.push_back(std::move(series));
        series = Series();
        if (parser.position() - reported < reportEvery)
            continue;
        reported = parser.position();
        progress.SetMinMax(0, file.lineCount(), reported);
        if (CancelRequested(progress, Questions(), QStringLiteral("Cancel parsing Tucson file?"))) {
            cancelled = true;
            break;
        }
    }
    for (const QString &note : parser.notes())
        AddLogEntry(TLogType::Error, file.fileName() + QStringLiteral(": ") + note);
    QStringList notes;
    joinBlocks(all, &notes);
    for (const QString &note : std::as_const(notes))
        AddLogEntry(TLogType::Notice, file.fileName() + QStringLiteral(": ") + note);
    for (Series &s : all) {
        auto record = std::make_unique<TRecord>();
        fillRecord(record.get(), s, settings, options.ValuesOnly);
        record->GUID = NewGUIDString();
        if (parser.headSkipped() && options.UseHeader)
            applyHeadLines(record.get(), parser.head(), file);
        list->push_back(std::move(record));
    }
    progress.Finish();
    if (cancelled)
        return 0;
    if (parser.failed())
        return tucsonresult::Unreadable;
    if (all.empty()) {
        if (error)
            *error = TFormatError(file.fileName(), 0,
                                  QStringLiteral("The file holds no Tucson ring-width series."));
        return tucsonresult::Unreadable;
    }
    return 0;
}

} // namespace

int ReadTucsonData(const QByteArray &bytes, const QString &fileName, TRecordList *list,
                   IProgress &progress, const TTucsonReadOptions &options,
                   const TExchangeSettings &settings, TFormatError *error)
{
    if (!list)
        return tucsonresult::NoList;
    TTextFile file;
    if (!file.setData(bytes, fileName, error))
        return tucsonresult::Unreadable;
    return readFile(file, list, progress, options, settings, error);
}

int ReadTucsonFile(const QString &fileName, TRecordList *list, IProgress &progress,
                   const TTucsonReadOptions &options, const TExchangeSettings &settings,
                   TFormatError *error, TTucsonSkippedRings *skipped)
{
    if (!list)
        return tucsonresult::NoList;
    if (!QFileInfo::exists(fileName)) {
        if (error)
            *error = TFormatError(QFileInfo(fileName).fileName(), 0,
                                  QStringLiteral("The file does not exist."));
        return tucsonresult::FileMissing;
    }
    TTextFile file;
    if (!file.load(fileName, error))
        return tucsonresult::Unreadable;
    if (options.ForceChronology || IsTucsonChronologyText(file)) {
        auto record = std::make_unique<TRecord>();
        const int result = ReadITRDBChronologyText(record.get(), file, 0, options.BC,
                                                   options.UseHeader, settings, error);
        if (result != 0)
            return tucsonresult::Unreadable;
        list->push_back(std::move(record));
        return 0;
    }
    if (skipped)
        *skipped = skippedRingLines(file, options);
    return readFile(file, list, progress, options, settings, error);
}

int ReadTucsonSeries(TRecord *record, const QString &fileName, int seriesNumber, bool *thousandths,
                     bool useHeader, int headLines, const TExchangeSettings &settings,
                     TFormatError *error, QStringList *notes)
{
    if (!record)
        return tucsonresult::NoList;
    ResetDataVersions(record);
    TTextFile file;
    if (!file.load(fileName, error)) {
        RecalcStatistics(record);
        return QFileInfo::exists(fileName) ? tucsonresult::Unreadable : tucsonresult::FileMissing;
    }
    TucsonParser parser(file, useHeader ? std::clamp(headLines, 0, 20) : 0, error);
    if (notes)
        *notes += parser.notes();
    std::vector<Series> all;
    Series series;
    while (parser.next(series)) {
        all.push_back(std::move(series));
        series = Series();
    }
    joinBlocks(all, nullptr);
    int result = tucsonresult::NoSuchSeries;
    if (seriesNumber >= 0 && seriesNumber < int(all.size())) {
        Series &s = all[size_t(seriesNumber)];
        fillRecord(record, s, settings, false);
        if (thousandths)
            *thousandths = s.thousandths;
        if (parser.headSkipped() && useHeader)
            applyHeadLines(record, parser.head(), file);
        result = 0;
    }
    // A fault ends the reading: series after it are missing, and the last one read may
    // be cut short.
    if (parser.failed() && seriesNumber >= int(all.size()) - 1)
        result = tucsonresult::Unreadable;
    RecalcStatistics(record);
    return result;
}
