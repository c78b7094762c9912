#include "exchange/hemmenhofenreader.h"

#include "exchange/formaterror.h"
#include "exchange/hemmenhofencolumns.h"
#include "exchange/ringbuilder.h"
#include "exchange/textfile.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"
#include "stats/meanvalue.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace hh = hemmenhofen;
using fixedcol::columns;
using fixedcol::isBlank;
using fixedcol::trimmed;

// The character at a column, a blank beyond the line's end.
char charAt(std::string_view line, int column)
{
    return size_t(column) < line.size() ? line[size_t(column)] : ' ';
}

bool isHeadLine(std::string_view line)
{
    return !line.empty() && line[0] == hh::HeadMark;
}

// One value of a value line: a whole number or a decimal with a point.
bool parseHemmenhofenValue(std::string_view token, double *value)
{
    int whole = 0;
    if (fixedcol::parseToken(token, &whole)) {
        *value = whole;
        return true;
    }
    const QByteArray text(token.data(), qsizetype(token.size()));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || text.contains('e') || text.contains('E') ||
        text.contains('n') || text.contains('N'))
        return false;
    *value = v;
    return true;
}

// A count of a chronology's ring (members, ascending) from its value: whole, and within
// low and high; a value out of range takes the nearer bound instead of overflowing.
int countOf(double value, int low, int high)
{
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    return int(value);
}

// Where the faults of a file go: the first to the error, each to the list.
struct THemmenhofenProblems
{
    TFormatError *first = nullptr;
    std::vector<TFormatError> *all = nullptr;
};

// The lines of a file split into series: the index of each head line.
class HemmenhofenFile
{
public:
    explicit HemmenhofenFile(const TTextFile &file) : m_file(file)
    {
        int lastFilled = -1;
        for (int i = 0; i < file.lineCount(); ++i) {
            if (isHeadLine(file.line(i)))
                m_heads.push_back(i);
            if (!trimmed(file.line(i)).empty())
                lastFilled = i;
        }
        // A head line that ends the file heads no values: it is no series.
        if (!m_heads.empty() && m_heads.back() == lastFilled) {
            m_bareLastHead = m_heads.back();
            m_heads.pop_back();
        }
    }

    // A Hemmenhofen file starts with a head line (blank lines before it aside).
    bool valid() const
    {
        for (int i = 0; i < m_file.lineCount(); ++i) {
            const std::string_view line = m_file.line(i);
            if (!trimmed(line).empty())
                return isHeadLine(line);
        }
        return false;
    }
    int seriesCount() const { return int(m_heads.size()); }
    int headLine(int number) const { return m_heads[size_t(number)]; }
    // Names a head line at the end of the file, which gives no series.
    void noteBareLastHead(THemmenhofenProblems &problems) const
    {
        if (m_bareLastHead >= 0)
            note(problems, m_bareLastHead,
                 QStringLiteral("The head line at the end of the file has no values after it "
                                "and gives no series."));
    }

    // Reads one series into the record; false when its head line is damaged. Every fault
    // met goes to the problems, the first of the file to the error.
    bool readSeries(int number, TRecord *record, const TExchangeSettings &settings,
                    THemmenhofenProblems &problems) const;

    void note(THemmenhofenProblems &problems, int lineIndex, const QString &message) const
    {
        const TFormatError fault(m_file.fileName(), lineIndex + 1, message);
        if (problems.first && !problems.first->isError())
            *problems.first = fault;
        if (problems.all)
            problems.all->push_back(fault);
    }

private:
    QString field(std::string_view line, int at, int width) const
    {
        return m_file.text(trimmed(columns(line, size_t(at), size_t(width))));
    }

    const TTextFile &m_file;
    std::vector<int> m_heads;
    int m_bareLastHead = -1;
};

bool HemmenhofenFile::readSeries(int number, TRecord *record, const TExchangeSettings &settings,
                                 THemmenhofenProblems &problems) const
{
    const int headIndex = m_heads[size_t(number)];
    const std::string_view head = m_file.line(headIndex);
    TDendroData *d = record->DData();

    // The first year places the series: without it the series cannot be read.
    int firstYear = 0;
    if (!fixedcol::parseInt(columns(head, hh::FirstYearAt, hh::FirstYearWidth), &firstYear)) {
        note(problems, headIndex,
             QStringLiteral("The first year \"%1\" is not a number.")
                 .arg(field(head, hh::FirstYearAt, hh::FirstYearWidth)));
        return false;
    }

    const QString keyNo = field(head, hh::KeyNoAt, hh::KeyNoMaxWidth);
    if (!keyNo.isEmpty())
        SetHeaderValue(record->Header, QStringLiteral("KeyNo"), keyNo);
    // Our writer marks a chronology in front of the location; other programs put the
    // mark on the location's first character.
    const bool markInLocation = charAt(head, hh::LocationAt) == '+';
    record->IsChrono = charAt(head, hh::ChronoMarkAt) == '+' || markInLocation;
    record->Location = markInLocation ? field(head, hh::LocationAt + 1, hh::LocationWidth - 1)
                                      : field(head, hh::LocationAt, hh::LocationWidth);
    const QString treeNo = field(head, hh::TreeNoAt, hh::TreeNoWidth);
    if (!treeNo.isEmpty())
        SetHeaderValue(record->Header, QStringLiteral("TreeNo"), treeNo);
    record->Keycode = (record->Location + QLatin1Char(' ') + treeNo).trimmed();
    if (record->Keycode.isEmpty())
        record->Keycode = m_file.fileName() + QStringLiteral(" #") + QString::number(number + 1);
    record->Species = field(head, hh::SpeciesAt, hh::SpeciesMaxWidth);
    d->Pith = charAt(head, hh::PithAt) == 'M';
    int sapwood = 0;
    d->SapWood = fixedcol::parseInt(columns(head, hh::SapwoodAt, hh::SapwoodWidth), &sapwood)
                     ? std::max(0, sapwood)
                     : 0;
    const QString waldkante =
        m_file.text(fixedcol::trimmedRight(columns(head, hh::WaldkanteAt, hh::WaldkanteWidth)));
    record->Waldkante = waldkante == QLatin1String("---") ? QString() : waldkante;
    const QString sequence = field(head, hh::SequenceAt, hh::SequenceWidth);
    if (!sequence.isEmpty() && sequence != QLatin1String("----"))
        SetHeaderValue(record->Header, QStringLiteral("Sequence"), sequence);
    const bool thousandths =
        field(head, hh::UnitAt, 1000).startsWith(QLatin1String(hh::ThousandthsMark));

    // Every value up to the next head line is read. The ring count (or without it the last
    // year) tells the missing rings at the end from the zeros that pad the last line; where
    // it disagrees with the values, the values win and the log says so.
    int count = -1;
    int lastYear = 0;
    if (!fixedcol::parseInt(columns(head, hh::RingCountAt, hh::RingCountWidth), &count) ||
        count < 0) {
        count = -1;
        if (fixedcol::parseInt(columns(head, hh::LastYearAt, hh::LastYearWidth), &lastYear) &&
            lastYear >= firstYear)
            count = lastYear - firstYear + 1;
    }

    const int end = number + 1 < seriesCount() ? m_heads[size_t(number + 1)]
                    : m_bareLastHead >= 0      ? m_bareLastHead
                                               : m_file.lineCount();
    const int group = record->IsChrono ? 4 : 1;
    // The year a ring stands in, as the file counts years.
    const auto yearOf = [&](int ring) {
        return yearrule::shownFromInternal(firstYear + ring, settings.UseYearZero);
    };
    std::vector<double> values;
    // The faults of the values in the order of the file, each with the ring it concerns:
    // a width below 0 is only one while its ring belongs to the series.
    struct ValueFault
    {
        int line;
        int ring;
        bool belowZero;
        QString text;
    };
    std::vector<ValueFault> faults;
    for (int i = headIndex + 1; i < end; ++i) {
        const std::string_view line = m_file.line(i);
        size_t p = 0;
        while (p < line.size()) {
            while (p < line.size() && isBlank(line[p]))
                ++p;
            const size_t start = p;
            while (p < line.size() && !isBlank(line[p]))
                ++p;
            if (p == start)
                break;
            const int ring = int(values.size()) / group;
            double v = 0;
            if (!parseHemmenhofenValue(line.substr(start, p - start), &v)) {
                faults.push_back({i, ring, false,
                                  QStringLiteral("The value \"%1\" of %2 in the year %3 is not a "
                                                 "number and is passed over.")
                                      .arg(m_file.text(line.substr(start, p - start)),
                                           record->Keycode)
                                      .arg(yearOf(ring))});
                continue;
            }
            if (v < 0 && values.size() % size_t(group) == 0)
                faults.push_back({i, ring, true,
                                  QStringLiteral("The ring width %1 of %2 in the year %3 is below 0 "
                                                 "and is read as a missing ring.")
                                      .arg(QString::number(v), record->Keycode)
                                      .arg(yearOf(ring))});
            values.push_back(v);
        }
    }
    const int read = int(values.size()) / group;
    int rings = read;
    while (rings > 0 && values[size_t((rings - 1) * group)] <= 0)
        --rings;
    if (count >= 0) {
        rings = std::max(rings, std::min(read, count));
        if (rings < count)
            note(problems, headIndex,
                 QStringLiteral("Series %1 holds %2 of its %3 rings.")
                     .arg(record->Keycode)
                     .arg(rings)
                     .arg(count));
        else if (rings > count)
            note(problems, headIndex,
                 QStringLiteral("Series %1 holds %2 rings where its head line counts %3: all "
                                "%2 are read.")
                     .arg(record->Keycode)
                     .arg(rings)
                     .arg(count));
    }

    // No ring is narrower than nothing: a width below 0 keeps its place as a missing ring,
    // so that the rings after it stay in their years.
    for (const ValueFault &fault : faults) {
        if (!fault.belowZero || fault.ring < rings)
            note(problems, fault.line, fault.text);
    }

    TRingBuilder builder;
    builder.reserve(size_t(rings));
    for (int r = 0; r < rings; ++r) {
        const size_t at = size_t(r * group);
        const double width = std::max(values[at], MissingRingValue);
        if (group == 1) {
            builder.add(width, 1, 1);
            continue;
        }
        const int members = countOf(values[at + 1], 1, std::numeric_limits<int>::max());
        const int ascending = r == 0 ? members : countOf(values[at + 2], 0, members);
        builder.add(width, members, ascending);
    }
    if (thousandths) {
        builder.scale(0.1);
        record->Precision = true;
    }
    builder.moveInto(d);
    if (record->IsChrono)
        CalcWeiser(d, settings.WeiserMinimalReplication);
    int marker = 0;
    if (fixedcol::parseInt(columns(head, hh::FirstValidRingAt, hh::ValidRingWidth), &marker))
        d->SetFirstValidRing(marker);
    if (fixedcol::parseInt(columns(head, hh::LastValidRingAt, hh::ValidRingWidth), &marker))
        d->SetLastValidRing(marker);
    d->UseMarker = d->FirstValidRing() > 0 || d->LastValidRing() > 0;
    d->Offset = firstYear;
    d->OriginalDate =
        yearrule::shownFromInternal(d->Offset + d->length() - 1, settings.UseYearZero);
    RecalcStatistics(record);
    return true;
}

int readAllHemmenhofen(const TTextFile &file, TRecordList &list, const TExchangeSettings &settings,
                       THemmenhofenProblems problems)
{
    const HemmenhofenFile series(file);
    if (!series.valid()) {
        series.note(problems, 0,
                    QStringLiteral("The file does not begin with \".\": this is not a "
                                   "Hemmenhofen file."));
        return 0;
    }
    int read = 0;
    for (int n = 0; n < series.seriesCount(); ++n) {
        auto record = std::make_unique<TRecord>();
        if (!series.readSeries(n, record.get(), settings, problems))
            continue;
        // A series without a ring is nothing to import (and a writer would give it back as a
        // bare head line).
        if (record->DData()->length() == 0) {
            series.note(problems, series.headLine(n),
                        QStringLiteral("Series %1 holds no rings and is passed over.")
                            .arg(record->Keycode));
            continue;
        }
        record->GUID = NewGUIDString();
        list.push_back(std::move(record));
        ++read;
    }
    series.noteBareLastHead(problems);
    return read;
}

// A file that could not be read at all: no series, and the one fault.
int unreadable(const TFormatError &fault, TFormatError *error, std::vector<TFormatError> *problems)
{
    if (error)
        *error = fault;
    if (problems)
        problems->push_back(fault);
    return 0;
}

} // namespace

int ReadHemmenhofenSeries(TRecord *record, const QString &fileName, int seriesNumber,
                          const TExchangeSettings &settings, TFormatError *error)
{
    if (!record)
        return hemmenhofenresult::NotRead;
    ResetDataVersions(record);
    TTextFile file;
    int result = hemmenhofenresult::NotRead;
    if (file.load(fileName, error)) {
        const HemmenhofenFile series(file);
        THemmenhofenProblems problems{error, nullptr};
        if (!series.valid()) {
            series.note(problems, 0,
                        QStringLiteral("The file does not begin with \".\": this is not a "
                                       "Hemmenhofen file."));
        } else if (seriesNumber < 0 || seriesNumber >= series.seriesCount()) {
            result = hemmenhofenresult::NoSuchSeries;
        } else {
            result = series.readSeries(seriesNumber, record, settings, problems)
                         ? 0
                         : hemmenhofenresult::Unreadable;
        }
    }
    if (result != 0)
        RecalcStatistics(record);
    return result;
}

int ReadHemmenhofenData(const QByteArray &bytes, const QString &fileName, TRecordList &list,
                        const TExchangeSettings &settings, TFormatError *error,
                        std::vector<TFormatError> *problems)
{
    TTextFile file;
    TFormatError unread;
    if (!file.setData(bytes, fileName, &unread))
        return unreadable(unread, error, problems);
    return readAllHemmenhofen(file, list, settings, {error, problems});
}

int ReadHemmenhofenFile(const QString &fileName, TRecordList &list,
                        const TExchangeSettings &settings, TFormatError *error,
                        std::vector<TFormatError> *problems)
{
    TTextFile file;
    TFormatError unread;
    if (!file.load(fileName, &unread))
        return unreadable(unread, error, problems);
    return readAllHemmenhofen(file, list, settings, {error, problems});
}
