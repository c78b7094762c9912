#include "exchange/heidelbergreader.h"

#include "stats/meanvalue.h"

#include "base/numeric.h"
#include "base/progress.h"
#include "base/questions.h"
#include "exchange/formaterror.h"
#include "exchange/ringbuilder.h"
#include "exchange/textfile.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>

using fixedcol::isBlank;

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Case-insensitive tests against upper-case ASCII keys.
bool startsWithKey(std::string_view line, std::string_view key)
{
    if (line.size() < key.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (upper(line[i]) != key[i])
            return false;
    }
    return true;
}

// A record starts at a line that holds "HEADER:", wherever other programs put it; the
// same text inside a head value or a ring's information (after "=" or ";") is text.
bool isRecordStart(std::string_view line)
{
    // Data lines hold no colon: most lines are settled by one fast search.
    if (line.find(':') == std::string_view::npos)
        return false;
    for (size_t i = 0; i + 7 <= line.size(); ++i) {
        const char c = line[i];
        if (c == '=' || c == ';')
            return false;
        if (upper(c) == 'H' && startsWithKey(line.substr(i), "HEADER:"))
            return true;
    }
    return false;
}

enum class SectionKind { None, Tree, Chrono, HalfChrono };

SectionKind sectionOf(std::string_view line)
{
    if (startsWithKey(line, "DATA:TREE") || startsWithKey(line, "DATA:SINGLE"))
        return SectionKind::Tree;
    if (startsWithKey(line, "DATA:CHRONO") || startsWithKey(line, "DATA:QUAD"))
        return SectionKind::Chrono;
    if (startsWithKey(line, "DATA:HALFCHRONO") || startsWithKey(line, "DATA:DOUBLE"))
        return SectionKind::HalfChrono;
    return SectionKind::None;
}

// The unit a "Unit=" line names, as the factor from the file's integers to hundredths
// of a millimetre; 0 for a text we do not know (the line then stays in the header).
double unitFactor(const QString &unitText)
{
    QString u = unitText.toLower();
    u.remove(QLatin1Char(' '));
    if (u == QLatin1String("1/100mm") || u == QLatin1String("mm/100") ||
        u == QLatin1String("0.01mm") || u == QLatin1String("1/100") ||
        u == QLatin1String("hundredths"))
        return 1;
    if (u == QLatin1String("1/1000mm") || u == QLatin1String("mm/1000") ||
        u == QLatin1String("0.001mm") || u == QLatin1String("1/1000") ||
        u == QLatin1String("micron") || u == QLatin1String("microns") || u == QLatin1String("µm") ||
        u == QLatin1String("um"))
        return 0.1;
    if (u == QLatin1String("1/10mm") || u == QLatin1String("mm/10") ||
        u == QLatin1String("0.1mm") || u == QLatin1String("1/10"))
        return 10;
    if (u == QLatin1String("mm"))
        return 100;
    return 0;
}

// One value of a data section with the ring information written after it.
struct Token
{
    int value = 0;
    bool number = false;
    QString info;
};

// Ring information after a value: "value;flags;comment" as other programs write it, and
// "value;;comment" as we write it. Without flags the comment alone is the info.
QString ringInfo(const TTextFile &file, std::string_view rest)
{
    // rest starts after the first ';'.
    const size_t second = rest.find(';');
    if (second == std::string_view::npos)
        return file.text(fixedcol::trimmedRight(rest));
    const QString flags = file.text(rest.substr(0, second));
    const QString comment = file.text(fixedcol::trimmedRight(rest.substr(second + 1)));
    if (flags.trimmed().isEmpty())
        return comment;
    if (comment.isEmpty())
        return flags;
    return flags + QLatin1Char(';') + comment;
}

// One token of a data line from p on, up to the next blank or ';' (p is left there):
// whether it is a whole number, and its value. Blanks before it are skipped; false at
// the end of the line.
struct ScannedToken
{
    int value = 0;
    bool number = false;
};

// Inlined: it runs once per value of a file.
[[gnu::always_inline]] inline bool scanToken(std::string_view line, size_t &p, ScannedToken &token)
{
    const size_t n = line.size();
    while (p < n && isBlank(line[p]))
        ++p;
    if (p >= n)
        return false;
    bool negative = false;
    if (line[p] == '-' || line[p] == '+') {
        negative = line[p] == '-';
        ++p;
    }
    const size_t digits = p;
    long long v = 0;
    bool number = true;
    // The value is taken while the token is scanned.
    while (p < n && !isBlank(line[p]) && line[p] != ';') {
        const unsigned d = unsigned(line[p]) - unsigned('0');
        if (d > 9 || p - digits >= 10)
            number = false;
        else
            v = v * 10 + d;
        ++p;
    }
    token.number = number && p > digits && v <= std::numeric_limits<int>::max();
    token.value = int(negative ? -v : v);
    return true;
}

// Splits one data line into tokens; a ';' after a token gives it the rest of the line as
// its ring information and ends the line.
void tokenizeLine(const TTextFile &file, std::string_view line, std::vector<Token> &out)
{
    size_t p = 0;
    const size_t n = line.size();
    ScannedToken scanned;
    while (scanToken(line, p, scanned)) {
        Token t;
        t.number = scanned.number;
        t.value = scanned.value;
        if (p < n && line[p] == ';') {
            t.info = ringInfo(file, line.substr(p + 1));
            out.push_back(std::move(t));
            return;
        }
        out.push_back(std::move(t));
    }
}

// Whether a chronology block spreads its groups over the line ends, as programs do that
// write each value with its comment on a line of its own, the counts on the next. Lines of
// whole groups are the rule, and a line short of its last fields reads them as 0, however
// many lines are short. The block is one stream only when, read so, it shows the groups
// going on over the line ends: some line begins inside a group, no line runs from one
// group into the next, the last group lacks at most its counts (as a line may), and the
// counts are counts: no group counts more rising or falling series than members, and a
// pair's members lie below every value. Lines of a few fields each that read as lines
// fail one of these (the counts of a stream of them mix with the next value).
bool groupsGoOnOverLines(const std::vector<Token> &tokens, const std::vector<size_t> &lineStarts,
                         size_t group)
{
    bool spread = false;
    for (size_t l = 0; l < lineStarts.size(); ++l) {
        const size_t stop = l + 1 < lineStarts.size() ? lineStarts[l + 1] : tokens.size();
        if (stop == lineStarts[l])
            continue;
        if (lineStarts[l] / group != (stop - 1) / group)
            return false;
        spread = spread || lineStarts[l] % group != 0;
    }
    if (!spread)
        return false;
    const auto count = [&tokens](size_t k) {
        return k < tokens.size() && tokens[k].number ? tokens[k].value : 0;
    };
    if (group == 2) {
        // One value a line and its members on the next: members are few beside widths.
        int smallestValue = std::numeric_limits<int>::max();
        int mostMembers = 0;
        for (size_t g = 0; g < tokens.size(); g += group) {
            if (count(g) > 0)
                smallestValue = std::min(smallestValue, count(g));
            if (count(g + 1) < 0)
                return false;
            mostMembers = std::max(mostMembers, count(g + 1));
        }
        return mostMembers < smallestValue;
    }
    for (size_t g = 0; g < tokens.size(); g += group) {
        const int members = std::max(1, count(g + 1));
        const int ascending = count(g + 2);
        const int descending = count(g + 3);
        if (ascending < 0 || descending < 0 || ascending > members || descending > members)
            return false;
    }
    return true;
}

// Head facts of the record being read, applied once its rings are known.
struct HeadState
{
    std::optional<int> dateEnd;
    std::optional<int> dateEndRel;
    std::optional<bool> dated;
    std::optional<int> length;
    int firstValidRing = 0;
    int lastValidRing = 0;
    double factor = 1;
    bool unitStated = false;
};

int parseIntOrZero(std::string_view text)
{
    int v = 0;
    return fixedcol::parseInt(text, &v) ? v : 0;
}

class FHReader
{
public:
    FHReader(const TTextFile &file, TRecordList &list, IProgress &progress,
             const TExchangeSettings &settings, TFormatError *error,
             QSet<const TRecord *> *unitStated)
        : m_file(file), m_list(list), m_progress(progress), m_settings(settings), m_error(error),
          m_unitStated(unitStated)
    {
    }

    int run();

private:
    bool headLine(std::string_view line, int lineIndex);
    int readSection(SectionKind kind, int firstLine);
    void readTreeLine(std::string_view line);
    void finishRecord(SectionKind kind);
    void fail(int lineIndex, const QString &message)
    {
        if (m_error && !m_error->isError())
            *m_error = TFormatError(m_file.fileName(), lineIndex + 1, message);
        m_failed = true;
    }

    const TTextFile &m_file;
    TRecordList &m_list;
    IProgress &m_progress;
    const TExchangeSettings &m_settings;
    TFormatError *m_error;
    QSet<const TRecord *> *m_unitStated;
    TRecord *m_record = nullptr;
    HeadState m_head;
    TRingBuilder m_rings;
    std::vector<Token> m_tokens;
    // Where each line of a chronology block begins in m_tokens.
    std::vector<size_t> m_lineStarts;
    bool m_hadData = false;
    bool m_failed = false;
    int m_read = 0;
};

int FHReader::run()
{
    const int n = m_file.lineCount();
    int lastReported = 0;
    bool sawHeader = false;
    int i = 0;
    while (i < n && !m_failed) {
        const std::string_view line = m_file.line(i);
        if (isRecordStart(line)) {
            sawHeader = true;
            auto record = std::make_unique<TRecord>();
            EnsureRecordGUID(record.get());
            m_record = record.get();
            m_list.push_back(std::move(record));
            m_head = HeadState();
            m_hadData = false;
            ++m_read;
        }
        if (m_record) {
            const bool isKey = headLine(line, i);
            if (m_record->Keycode.isEmpty())
                m_record->Keycode =
                    m_file.fileName() + QStringLiteral(" #") + QString::number(m_read);
            const SectionKind kind = sectionOf(line);
            if (kind != SectionKind::None) {
                i = readSection(kind, i + 1);
                finishRecord(kind);
                m_hadData = true;
            } else {
                if (!isKey && !m_hadData && !isRecordStart(line))
                    m_record->Header.append(m_file.text(line));
                ++i;
            }
        } else {
            ++i;
        }
        if (i - lastReported >= 100) {
            m_progress.StepInfo(QString::number(i) + QStringLiteral(" lines read"),
                                i - lastReported);
            lastReported = i;
        }
        if (CancelRequested(m_progress, Questions(), QStringLiteral("Cancel parsing FH file?")))
            break;
    }
    if (!sawHeader && !m_failed)
        fail(0, QStringLiteral("No \"HEADER:\" line: this is not a Heidelberg file."));
    return m_read;
}

// Applies a key of the head; true when the line was one of the keys read.
bool FHReader::headLine(std::string_view line, int lineIndex)
{
    TRecord *r = m_record;
    auto after = [&](size_t keyLength) { return m_file.text(line.substr(keyLength)); };
    if (startsWithKey(line, "KEYCODE=")) {
        r->Keycode = after(8);
    } else if (startsWithKey(line, "LENGTH=")) {
        int v = 0;
        if (fixedcol::parseInt(line.substr(7), &v) && v > 0)
            m_head.length = v;
    } else if (startsWithKey(line, "LOCATION=")) {
        r->Location = after(9);
    } else if (startsWithKey(line, "SPECIES=")) {
        r->Species = after(8);
    } else if (startsWithKey(line, "WALDKANTE=")) {
        r->Waldkante = after(10);
    } else if (startsWithKey(line, "DATEENDREL=")) {
        m_head.dateEndRel = parseIntOrZero(line.substr(11));
    } else if (startsWithKey(line, "DATEEND=")) {
        int v = 0;
        if (!fixedcol::parseInt(line.substr(8), &v)) {
            fail(lineIndex, QStringLiteral("The end year \"%1\" is not a number.")
                                .arg(m_file.text(line.substr(8))));
            return true;
        }
        m_head.dateEnd = v;
        r->DData()->Dated = true;
    } else if (startsWithKey(line, "FIRSTVALIDRING=")) {
        m_head.firstValidRing = parseIntOrZero(line.substr(15));
    } else if (startsWithKey(line, "LASTVALIDRING=")) {
        m_head.lastValidRing = parseIntOrZero(line.substr(14));
    } else if (startsWithKey(line, "SAPWOODRINGS=")) {
        r->DData()->SapWood = parseIntOrZero(line.substr(13));
    } else if (startsWithKey(line, "PITH=")) {
        const char c = line.size() > 5 ? upper(line[5]) : ' ';
        r->DData()->Pith = c == 'M' || c == '1';
    } else if (startsWithKey(line, "DATED=")) {
        // Other programs state the dating here; "Undated" must not read as dated.
        const std::string_view v = fixedcol::trimmed(line.substr(6));
        if (startsWithKey(v, "UNDATED"))
            m_head.dated = false;
        else if (startsWithKey(v, "DATED"))
            m_head.dated = true;
        else
            return false;
    } else if (startsWithKey(line, "UNIT=")) {
        const double f = unitFactor(m_file.text(line.substr(5)));
        if (f == 0)
            return false;
        m_head.factor = f;
        m_head.unitStated = true;
    } else {
        return false;
    }
    return true;
}

// A line of plain ring values, as nearly every file writes them: whole numbers of up to
// eight digits, none of them 0 or negative, between blanks. Their rings are added in one
// go; false, with nothing added, for any other line.
bool addPlainLine(std::string_view line, TRingBuilder &rings)
{
    constexpr int MaxValues = 64;
    std::array<int, MaxValues> values;
    const int count = fixedcol::plainIntegers(line, values.data(), MaxValues, 8);
    if (count < 0)
        return false;
    for (int k = 0; k < count; ++k) {
        if (values[size_t(k)] <= 0)
            return false;
    }
    if (count > 0) {
        const std::span<double> out = rings.addPlain(size_t(count));
        for (int k = 0; k < count; ++k)
            out[size_t(k)] = values[size_t(k)];
    }
    return true;
}

// Any other line of a tree section: values straight into the rings; a ';' after a value
// gives that ring its information and ends the line.
void FHReader::readTreeLine(std::string_view line)
{
    size_t p = 0;
    const size_t n = line.size();
    ScannedToken scanned;
    while (scanToken(line, p, scanned)) {
        const int v = scanned.value;
        // A token that is no whole number, or a negative one, is no ring.
        const bool ring = scanned.number && v >= 0;
        if (p < n && line[p] == ';') {
            if (ring) {
                QString info = ringInfo(m_file, line.substr(p + 1));
                if (v == 0 && info.isEmpty())
                    info = QStringLiteral("Ring inserted");
                m_rings.add(double(v), 1, 1, std::move(info));
            }
            return;
        }
        if (!ring)
            continue;
        if (v == 0)
            m_rings.add(0, 1, 1, QStringLiteral("Ring inserted"));
        else
            m_rings.add(double(v), 1, 1);
    }
}

// Reads the data lines from firstLine up to the next "HEADER:" line; returns the index
// of the line after the section.
int FHReader::readSection(SectionKind kind, int firstLine)
{
    const int n = m_file.lineCount();
    m_rings.clear();
    if (kind == SectionKind::Tree) {
        // Room for the stated length or a few centuries. A line of plain values holds no
        // "HEADER:": only the other lines may end the section.
        m_rings.reserve(size_t(std::clamp(m_head.length.value_or(0), 512, 100000)));
        int i = firstLine;
        for (; i < n; ++i) {
            const std::string_view line = m_file.line(i);
            if (addPlainLine(line, m_rings))
                continue;
            if (isRecordStart(line))
                break;
            readTreeLine(line);
        }
        // Trailing zeros are the padding of the last line; the stated length, where
        // there is one, keeps missing rings at the end of the series.
        const int keep = m_head.length.value_or(1);
        while (m_rings.size() > std::max(1, keep) && m_rings.lastValue() == 0)
            m_rings.removeLast();
        return i;
    }
    int end = firstLine;
    while (end < n && !isRecordStart(m_file.line(end)))
        ++end;
    m_rings.reserve(size_t(std::min(end - firstLine, 100000)) * 10);
    std::vector<Token> &tokens = m_tokens;
    tokens.clear();
    std::vector<size_t> &lineStarts = m_lineStarts;
    lineStarts.clear();
    for (int i = firstLine; i < end; ++i) {
        lineStarts.push_back(tokens.size());
        tokenizeLine(m_file, m_file.line(i), tokens);
    }
    const size_t group = kind == SectionKind::Chrono ? 4 : 2;
    auto addGroup = [&](size_t g, size_t stop) {
        auto field = [&](size_t k) {
            return g + k < stop && tokens[g + k].number ? tokens[g + k].value : 0;
        };
        const int value = std::max(0, field(0));
        int members = field(1);
        if (members <= 0)
            members = 1;
        const bool first = m_rings.size() == 0;
        int ascending = 1;
        if (kind == SectionKind::Chrono)
            ascending = first ? members : std::max(0, field(2));
        else if (first)
            ascending = members;
        // The information may follow any field of the group.
        QString info;
        for (size_t k = 0; k < group && g + k < stop && info.isEmpty(); ++k)
            info = std::move(tokens[g + k].info);
        m_rings.add(value, members, ascending, std::move(info));
    };
    if (groupsGoOnOverLines(tokens, lineStarts, group)) {
        for (size_t g = 0; g < tokens.size(); g += group)
            addGroup(g, tokens.size());
    } else {
        // Each line holds whole groups; a field missing at its end reads as 0.
        for (size_t l = 0; l < lineStarts.size(); ++l) {
            const size_t stop = l + 1 < lineStarts.size() ? lineStarts[l + 1] : tokens.size();
            for (size_t g = lineStarts[l]; g < stop; g += group)
                addGroup(g, stop);
        }
    }
    // A value of 0 pads the last line; inside the series it is a year without data.
    const int keep = m_head.length.value_or(0);
    while (m_rings.size() > keep && m_rings.size() > 0 && m_rings.lastValue() == 0)
        m_rings.removeLast();
    return end;
}

void FHReader::finishRecord(SectionKind kind)
{
    TRecord *r = m_record;
    TDendroData *d = r->DData();
    d->Clear();
    if (m_head.factor != 1) {
        m_rings.scale(m_head.factor);
        if (m_head.factor < 1)
            r->Precision = true;
    }
    if (m_head.unitStated && m_unitStated)
        m_unitStated->insert(r);
    m_rings.moveInto(d);
    const int length = d->length();
    if (kind == SectionKind::Chrono)
        r->IsChrono = CalcWeiser(d, m_settings.WeiserMinimalReplication);
    else if (kind == SectionKind::HalfChrono)
        r->IsChrono = true;
    d->SetFirstValidRing(m_head.firstValidRing);
    d->SetLastValidRing(m_head.lastValidRing);
    d->UseMarker = d->FirstValidRing() > 0 || d->LastValidRing() > 0;

    // File years have no year 0 unless the user counts with one: -1 is 1 BC.
    auto internalYear = [&](int fileYear) {
        return (fileYear <= 0 && !m_settings.UseYearZero) ? fileYear + 1 : fileYear;
    };
    int internalEnd = length; // undated: the first ring lies in year 1
    if (m_head.dateEndRel) {
        internalEnd = internalYear(*m_head.dateEndRel);
        d->Dated = false;
    }
    if (m_head.dateEnd) {
        internalEnd = internalYear(*m_head.dateEnd);
        d->Dated = true;
    }
    if (m_head.dated)
        d->Dated = *m_head.dated;
    d->Offset = internalEnd - length + 1;
    d->OriginalDate = d->Date(m_settings.UseYearZero);
}

} // namespace

namespace {

int readLoaded(const TTextFile &file, TRecordList &list, IProgress &progress,
               const TExchangeSettings &settings, TFormatError *error,
               QSet<const TRecord *> *unitStated)
{
    progress.Reset(QStringLiteral("Parsing FH file..."), 0, file.lineCount());
    progress.Info(QString());
    FHReader reader(file, list, progress, settings, error, unitStated);
    const int read = reader.run();
    progress.Finish();
    return read;
}

} // namespace

int ReadFHData(const QByteArray &bytes, const QString &fileName, TRecordList &list, bool append,
               IProgress &progress, const TExchangeSettings &settings, TFormatError *error,
               QSet<const TRecord *> *unitStated)
{
    if (!append)
        list.clear();
    TTextFile file;
    if (!file.setData(bytes, fileName, error))
        return 0;
    return readLoaded(file, list, progress, settings, error, unitStated);
}

int ReadFHFile(const QString &fileName, TRecordList &list, bool append, IProgress &progress,
               const TExchangeSettings &settings, TFormatError *error,
               QSet<const TRecord *> *unitStated)
{
    if (!append)
        list.clear();
    TTextFile file;
    if (!file.load(fileName, error))
        return 0;
    return readLoaded(file, list, progress, settings, error, unitStated);
}
