/*
 * Reads the cells of an .xls workbook. readXls takes the workbook stream out of the compound file,
 * checks the version in its first BOF record and hands the stream to XlsReader. XlsReader first
 * walks the global records for the code page, the sheet list and, in BIFF8, the shared texts; it
 * then seeks to each sheet's recorded offset and turns that sheet's cell records into
 * TWorkbookSheet values. RecordStream splits the stream into type, size and body, and
 * ContinuedReader lets one value run on into the CONTINUE records after it. Every shared text and
 * stored cell spends one shared budget, and each sheet's byte span is kept so that overlapping
 * sheets are refused.
 */
#include "exchange/xlsreader.h"

#include "base/windows1252.h"
#include "exchange/compoundfile.h"
#include "exchange/formaterror.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Record types of the workbook stream.
namespace biff {
constexpr quint16 Formula = 0x0006;
constexpr quint16 Eof = 0x000A;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 Continue = 0x003C;
constexpr quint16 CodePage = 0x0042;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 RString = 0x00D6;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Number = 0x0203;
constexpr quint16 Label = 0x0204;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 String = 0x0207;
constexpr quint16 Array = 0x0221;
constexpr quint16 Table = 0x0236;
constexpr quint16 Rk = 0x027E;
constexpr quint16 SharedFormula = 0x04BC;
constexpr quint16 Bof = 0x0809;
} // namespace biff

// The bounds of an .xls worksheet.
constexpr int XlsMaxColumns = 256;

quint16 u16At(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32At(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// The eight bytes are read as a little-endian integer and copied bit for bit into the double, so
// the result does not depend on the host's byte order.
double f64At(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// An RK value: a number packed into 30 bits, as an integer or as the upper bits of a
// double, either of them possibly a hundredth of the value.
double rkValue(quint32 rk)
{
    double v;
    // Bit 1 marks an integer in the upper 30 bits, taken with a signed shift so that negatives
    // keep their sign. Otherwise those 30 bits become the top of a double whose other bits are
    // zero. Bit 0 then divides by 100: 0x0000000F gives 3 and then 0.03.
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        break;
    }
    // A code not listed above is shown as #N/A.
    return QStringLiteral("#N/A");
}

// One record as RecordStream found it. data points into the stream's bytes and is valid only while
// they are; offset is where the record's header starts and is used in messages.
struct Record
{
    quint16 type = 0;
    const char *data = nullptr;
    int size = 0;
    qsizetype offset = 0;
};

// The records of the workbook stream, one after the other.
class RecordStream
{
public:
    // Only a reference is kept, so the byte array must outlive the stream.
    explicit RecordStream(const QByteArray &bytes) : m_bytes(bytes) {}

    qsizetype position() const { return m_at; }
    void seek(qsizetype at) { m_at = at; }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    // The next record; false at the end of the stream, or when its header or body is cut
    // short (cut() then tells).
    bool next(Record *r)
    {
        // Each record is a 16-bit type and a 16-bit body size, both little-endian, followed by the
        // body, so a body is at most 65535 bytes.
        m_cut = false;
        // With no bytes left this is a clean end; with one to three bytes left the header is cut.
        if (m_at + 4 > m_bytes.size()) {
            m_cut = m_at < m_bytes.size();
            return false;
        }
        const char *h = m_bytes.constData() + m_at;
        r->type = u16At(h);
        r->size = u16At(h + 2);
        r->offset = m_at;
        // On a cut body the position does not move, so the next call fails the same way.
        if (m_at + 4 + r->size > m_bytes.size()) {
            m_cut = true;
            return false;
        }
        r->data = h + 4;
        m_at += 4 + r->size;
        return true;
    }
    // Reads the next type without moving, so callers can test for CONTINUE or STRING before they
    // take a record.
    bool peekType(quint16 *type) const
    {
        if (m_at + 4 > m_bytes.size())
            return false;
        *type = u16At(m_bytes.constData() + m_at);
        return true;
    }
    bool cut() const { return m_cut; }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    bool m_cut = false;
};

// The body of a record with the CONTINUE records that follow it, read as one: a text
// whose characters cross into the next record takes a new option byte there (BIFF8).
// The CONTINUE records are taken from the stream as the reading reaches them.
class ContinuedReader
{
public:
    // Reading starts at byte 0 of the first record. The stream must already stand just after that
    // record, so the CONTINUE records taken are the ones that follow it.
    ContinuedReader(const Record &first, RecordStream &stream)
        : m_stream(stream), m_data(first.data), m_size(first.size)
    {
    }
    // Starts at byte at of the first record.
    void skipInFirst(int at) { m_at = std::min(at, m_size); }

    bool u8(quint8 *v) { return bytes(reinterpret_cast<char *>(v), 1); }
    // A multi-byte value may be split across a record boundary, so its bytes are gathered into a
    // small buffer first.
    bool u16(quint16 *v)
    {
        char b[2];
        if (!bytes(b, 2))
            return false;
        *v = u16At(b);
        return true;
    }
    bool u32(quint32 *v)
    {
        char b[4];
        if (!bytes(b, 4))
            return false;
        *v = u32At(b);
        return true;
    }
    // Moves n bytes on across record boundaries. When n is zero or negative it succeeds, even at
    // the end of the stream.
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (!nextPartIfDone())
                return false;
            const int step = int(std::min<qint64>(n, m_size - m_at));
            m_at += step;
            n -= step;
        }
        return true;
    }
    // count characters, one byte each or two when highByte, in BIFF8's string layout.
    bool characters(int count, bool highByte, QString *out)
    {
        out->reserve(count);
        while (count > 0) {
            // At a boundary the next CONTINUE record opens with its own option byte, whose bit 0
            // may switch the width between one and two bytes in the middle of the text.
            if (m_at >= m_size) {
                if (!nextPart())
                    return false;
                quint8 options = 0;
                if (!u8(&options))
                    return false;
                highByte = options & 1;
            }
            const int width = highByte ? 2 : 1;
            // Example: with 5 bytes left and two-byte characters n is 2, and the leftover byte
            // then gives n = 0, which fails the read.
            const int n = std::min(count, (m_size - m_at) / width);
            if (n == 0)
                return false; // half a character before the record's end
            const char *c = m_data + m_at;
            if (highByte) {
                for (int i = 0; i < n; ++i)
                    out->append(QChar(u16At(c + 2 * i)));
            } else {
                for (int i = 0; i < n; ++i)
                    out->append(QChar(uchar(c[i])));
            }
            m_at += n * width;
            count -= n;
        }
        return true;
    }
    // count bytes of text in the workbook's code page (BIFF5).
    bool byteText(int count, QByteArray *out)
    {
        // Unlike characters, these bytes cross into CONTINUE records with no option byte.
        out->resize(count);
        return bytes(out->data(), count);
    }

private:
    // Only a CONTINUE record directly after the current part is taken. Any other record is left in
    // the stream for the caller.
    bool nextPart()
    {
        quint16 type = 0;
        Record r;
        if (!m_stream.peekType(&type) || type != biff::Continue || !m_stream.next(&r))
            return false;
        m_data = r.data;
        m_size = r.size;
        m_at = 0;
        return true;
    }
    // The loop also passes over empty CONTINUE records.
    bool nextPartIfDone()
    {
        while (m_at >= m_size) {
            if (!nextPart())
                return false;
        }
        return true;
    }
    // Copies n bytes and moves into the next CONTINUE record each time the current part is used
    // up.
    bool bytes(char *out, int n)
    {
        while (n > 0) {
            if (!nextPartIfDone())
                return false;
            const int step = std::min(n, m_size - m_at);
            std::memcpy(out, m_data + m_at, size_t(step));
            m_at += step;
            out += step;
            n -= step;
        }
        return true;
    }

    RecordStream &m_stream;
    const char *m_data;
    int m_size;
    int m_at = 0;
};

// One worksheet from a BoundSheet record: its name and the stream offset of its BOF record.
struct SheetEntry
{
    QString name;
    quint32 position;
};

class XlsReader
{
public:
    // m_stream and m_records both refer to the caller's byte array. m_budget starts at maxCells
    // and is lowered by spend() for each stored value.
    XlsReader(const QByteArray &stream, bool biff8, const TWorkbookLimits &limits)
        : m_stream(stream), m_records(stream), m_biff8(biff8), m_limits(limits),
          m_budget(limits.maxCells)
    {
    }

    bool read(TWorkbook &workbook, QString *message);

private:
    bool readGlobals(QString *message);
    bool readSharedStrings(const Record &sst, QString *message);
    bool readSheet(const SheetEntry &entry, TWorkbookSheet &sheet, QString *message);
    // A text in the layout of the workbook's version: BIFF8's 16-bit count (8-bit in
    // sheet names), option byte and characters; BIFF5's count and bytes.
    bool text(ContinuedReader &in, bool shortCount, QString *out);
    QString decode(const QByteArray &bytes) const;
    bool spend(QString *message);

    const QByteArray &m_stream;
    RecordStream m_records;
    bool m_biff8;
    const TWorkbookLimits &m_limits;
    qint64 m_budget;
    // The parts of the stream read as worksheets so far. They never overlap: a crafted
    // list of sheets cannot make the reader go over the same bytes again and again.
    std::vector<std::pair<qsizetype, qsizetype>> m_sheetSpans;
    // Used to decode BIFF5 texts until a CODEPAGE record changes it.
    quint16 m_codePage = 1252;
    std::vector<SheetEntry> m_sheets;
    // Shared texts, looked up by index by the LabelSst cells of BIFF8 sheets.
    std::vector<QString> m_shared;
};

// The record type is shown as four hex digits, and the offset is that of the record header.
QString damagedRecord(const QString &sheet, const Record &r)
{
    return QStringLiteral("The worksheet \"%1\" is damaged: its record %2 at byte %3 cannot be "
                          "read.")
        .arg(sheet)
        .arg(r.type, 4, 16, QLatin1Char('0'))
        .arg(r.offset);
}

QString damagedRecord(const Record &r)
{
    return QStringLiteral("The .xls workbook is damaged: its record %1 at byte %2 cannot be read.")
        .arg(r.type, 4, 16, QLatin1Char('0'))
        .arg(r.offset);
}

QString cutShort()
{
    return QStringLiteral("The .xls workbook is truncated or damaged (its workbook stream ends "
                          "inside a record).");
}

// Example: with maxCells 2 the first two calls leave 1 and 0 and succeed; the third leaves -1 and
// fails.
bool XlsReader::spend(QString *message)
{
    if (--m_budget >= 0)
        return true;
    *message = QStringLiteral("The workbook holds more texts and values than can be read; it is "
                              "refused.");
    return false;
}

// Example: code page 1251 is tried as "windows-1251" and then as "cp1251". 0x8000 is tried as
// "macintosh" and then under its number.
QString XlsReader::decode(const QByteArray &bytes) const
{
    QByteArray name;
    switch (m_codePage) {
    case 1252:
    case 0x8001: // the Windows code page, as Excel 5 names it
        return windows1252::decode(bytes);
    case 367: // ASCII
        return QString::fromLatin1(bytes);
    case 0x8000:
        name = "macintosh";
        break;
    default:
        name = "windows-" + QByteArray::number(m_codePage);
        break;
    }
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QByteArray("cp" + QByteArray::number(m_codePage)).constData());
    // Texts in a code page this build does not know are read as the Windows one.
    if (!decoder.isValid())
        return windows1252::decode(bytes);
    return decoder.decode(bytes);
}

bool XlsReader::text(ContinuedReader &in, bool shortCount, QString *out)
{
    out->clear();
    int count = 0;
    // Sheet names carry an 8-bit count and all other texts a 16-bit one, in both versions.
    if (shortCount) {
        quint8 n = 0;
        if (!in.u8(&n))
            return false;
        count = n;
    } else {
        quint16 n = 0;
        if (!in.u16(&n))
            return false;
        count = n;
    }
    // A BIFF5 text has no option byte: the count is in bytes, decoded with the workbook's code
    // page.
    if (!m_biff8) {
        QByteArray bytes;
        if (!in.byteText(count, &bytes))
            return false;
        *out = decode(bytes);
        return true;
    }
    // In BIFF8, bit 0 of the option byte picks two-byte characters. Bit 0x08 adds a 16-bit count
    // of four-byte entries and bit 0x04 a 32-bit byte count; both are read before the characters
    // and skipped after them.
    quint8 options = 0;
    if (!in.u8(&options))
        return false;
    quint16 runs = 0;
    quint32 extra = 0;
    if ((options & 0x08) && !in.u16(&runs))
        return false;
    if ((options & 0x04) && !in.u32(&extra))
        return false;
    return in.characters(count, options & 1, out) && in.skip(qint64(runs) * 4 + extra);
}

bool XlsReader::readSharedStrings(const Record &sst, QString *message)
{
    // The SST record and its CONTINUE records are read as one. Those records are taken from
    // m_records, so readGlobals carries on after them.
    ContinuedReader in(sst, m_records);
    quint32 total = 0;
    quint32 unique = 0;
    if (!in.u32(&total) || !in.u32(&unique)) {
        *message = damagedRecord(sst);
        return false;
    }
    // Each text takes at least three bytes: the count claimed sizes nothing beyond that.
    m_shared.reserve(std::min<size_t>(unique, size_t(m_stream.size() / 3)));
    QString s;
    for (quint32 i = 0; i < unique; ++i) {
        if (!text(in, false, &s)) {
            // Some writers count more texts than they write: those that are there count.
            break;
        }
        // Each shared text spends one unit of the budget, whether or not any cell uses it.
        if (!spend(message))
            return false;
        m_shared.push_back(s);
    }
    return true;
}

bool XlsReader::readGlobals(QString *message)
{
    Record r;
    // The global part must open with BOF, and its records run until the first EOF.
    if (!m_records.next(&r) || r.type != biff::Bof) {
        *message = QStringLiteral("The .xls workbook is damaged: its workbook stream does not "
                                  "begin as a workbook.");
        return false;
    }
    while (m_records.next(&r)) {
        switch (r.type) {
        case biff::Eof:
            return true;
        case biff::FilePass:
            *message = QStringLiteral("The workbook is protected by a password; it cannot be "
                                      "read.");
            return false;
        case biff::CodePage:
            // A CODEPAGE record shorter than two bytes leaves the current code page in place.
            if (r.size >= 2)
                m_codePage = u16At(r.data);
            break;
        case biff::BoundSheet: {
            // Seven bytes are needed: the 32-bit sheet offset, a byte passed over, the sheet type
            // byte and the name's 8-bit count.
            if (r.size < 7) {
                *message = damagedRecord(r);
                return false;
            }
            ContinuedReader in(r, m_records);
            in.skipInFirst(6);
            SheetEntry entry{QString(), u32At(r.data)};
            // The name is read before the type is checked, so a damaged name refuses the workbook
            // even for a sheet that would be dropped.
            if (!text(in, true, &entry.name)) {
                *message = damagedRecord(r);
                return false;
            }
            // Chart sheets, macro sheets and modules hold no cells.
            if (quint8(r.data[5]) != 0)
                break;
            m_sheets.push_back(entry);
            break;
        }
        // SST is read only in BIFF8; in BIFF5 it is passed over.
        case biff::Sst:
            if (m_biff8 && !readSharedStrings(r, message))
                return false;
            break;
        default:
            break;
        }
    }
    *message = m_records.cut() ? cutShort()
                               : QStringLiteral("The .xls workbook is truncated or damaged (its "
                                                "workbook part has no end).");
    return false;
}

bool XlsReader::readSheet(const SheetEntry &entry, TWorkbookSheet &sheet, QString *message)
{
    sheet.Name = entry.name;
    Record r;
    // Each sheet is reached by jumping to the offset from its BoundSheet record, so the order of
    // the sheets in the stream does not matter.
    m_records.seek(entry.position);
    if (!m_records.next(&r) || r.type != biff::Bof) {
        *message = QStringLiteral("The .xls workbook is damaged: the worksheet \"%1\" is not "
                                  "where the workbook says.")
                       .arg(entry.name);
        return false;
    }
    // Only the column is bounded, since a 16-bit row always fits. CellName takes the 1-based
    // column first and then the row.
    const auto place = [&](quint16 row, quint16 column) {
        if (column < XlsMaxColumns)
            return true;
        *message = QStringLiteral("The worksheet \"%1\" names the cell \"%2\", which no .xls "
                                  "worksheet has.")
                       .arg(entry.name, CellName(column + 1, row + 1));
        return false;
    };
    // Each stored number spends budget. NaN or infinity is stored as the text #NUM! and not as a
    // number.
    const auto number = [&](quint16 row, quint16 column, double v) {
        if (!place(row, column) || !spend(message))
            return false;
        if (std::isfinite(v))
            sheet.setNumber(row + 1, column + 1, v);
        else
            sheet.setText(row + 1, column + 1, errorText(0x24));
        return true;
    };
    // An empty text still has its place checked, but it stores nothing and spends no budget.
    const auto textCell = [&](quint16 row, quint16 column, const QString &t) {
        if (!place(row, column))
            return false;
        if (t.isEmpty())
            return true;
        if (!spend(message))
            return false;
        sheet.setText(row + 1, column + 1, t);
        return true;
    };
    // Returns true, with the message set, when the record is shorter than minimum, so callers
    // return false on true.
    const auto shortRecord = [&](int minimum) {
        if (r.size >= minimum)
            return false;
        *message = damagedRecord(entry.name, r);
        return true;
    };

    // Embedded charts are streams of their own inside the sheet's.
    int depth = 1;
    QString t;
    while (m_records.next(&r)) {
        // Each BOF inside the sheet opens a nested stream, and every record until its EOF is
        // passed over.
        if (r.type == biff::Bof) {
            ++depth;
            continue;
        }
        if (r.type == biff::Eof) {
            if (--depth > 0)
                continue;
            // The sheet spans from its BOF offset to just past its closing EOF, as a half-open
            // range. Example: an earlier [100, 500) and this [300, 700) overlap because 300 < 500
            // and 100 < 700, so the workbook is refused.
            const qsizetype end = m_records.position();
            for (const auto &[from, to] : m_sheetSpans) {
                if (entry.position < to && from < end) {
                    *message = QStringLiteral("The .xls workbook is damaged: its worksheets "
                                              "overlap.");
                    return false;
                }
            }
            m_sheetSpans.emplace_back(qsizetype(entry.position), end);
            return true;
        }
        if (depth > 1)
            continue;
        // Every cell record begins with a 16-bit row and column, both counted from 0. A record
        // under four bytes gets 0 for both, and the size checks below reject such cell records.
        const quint16 row = r.size >= 4 ? u16At(r.data) : 0;
        const quint16 column = r.size >= 4 ? u16At(r.data + 2) : 0;
        switch (r.type) {
        // NUMBER: row, column, two bytes passed over, then the double at byte 6.
        case biff::Number:
            if (shortRecord(14) || !number(row, column, f64At(r.data + 6)))
                return false;
            break;
        // RK: a packed number at byte 6, unpacked by rkValue.
        case biff::Rk:
            if (shortRecord(10) || !number(row, column, rkValue(u32At(r.data + 6))))
                return false;
            break;
        case biff::MulRk: {
            // Row, first column, six bytes per cell, last column.
            if (shortRecord(12))
                return false;
            // The six fixed bytes are the row, the first column and the last column. Example: size
            // 24 gives 3 cells, and the last column must then be the first plus 2.
            const int cells = (r.size - 6) / 6;
            const quint16 last = u16At(r.data + r.size - 2);
            if ((r.size - 6) % 6 != 0 || int(last) - int(column) + 1 != cells) {
                *message = damagedRecord(entry.name, r);
                return false;
            }
            for (int i = 0; i < cells; ++i) {
                // Each cell has two bytes passed over and then its RK value, so cell i's value
                // starts at byte 6 + 6 * i.
                if (!number(row, quint16(column + i), rkValue(u32At(r.data + 6 + 6 * i))))
                    return false;
            }
            break;
        }
        case biff::LabelSst: {
            if (shortRecord(10))
                return false;
            // A BIFF5 workbook has no shared texts, so there any such cell is refused.
            const quint32 index = u32At(r.data + 6);
            if (index >= m_shared.size()) {
                *message = QStringLiteral("The cell %1 of the worksheet \"%2\" refers to a shared "
                                          "text the workbook does not hold.")
                               .arg(CellName(column + 1, row + 1), entry.name);
                return false;
            }
            if (!textCell(row, column, m_shared[index]))
                return false;
            break;
        }
        case biff::Label:
        case biff::RString: {
            // LABEL and RSTRING hold their text from byte 6 with a 16-bit count. Anything after
            // the text in the record is not read.
            if (shortRecord(8))
                return false;
            ContinuedReader in(r, m_records);
            in.skipInFirst(6);
            if (!text(in, false, &t)) {
                *message = damagedRecord(entry.name, r);
                return false;
            }
            if (!textCell(row, column, t))
                return false;
            break;
        }
        case biff::BoolErr: {
            if (shortRecord(8))
                return false;
            // Byte 6 is the value and byte 7 says what it means: when byte 7 is nonzero the value
            // is an error code shown through errorText, when zero it is a boolean shown as the
            // text TRUE or FALSE.
            const quint8 value = quint8(r.data[6]);
            const QString shown = r.data[7] ? errorText(value)
                                            : value ? QStringLiteral("TRUE")
                                                    : QStringLiteral("FALSE");
            if (!textCell(row, column, shown))
                return false;
            break;
        }
        case biff::Formula: {
            // The value of the last calculation: a number, or a kind marked by 0xFFFF in
            // the top bytes with a text in the STRING record that follows.
            if (shortRecord(20))
                return false;
            const char *result = r.data + 6;
            // Bytes 6 and 7 of the 8-byte result hold 0xFFFF only for the non-number kinds; any
            // other result is the double itself.
            if (u16At(result + 6) != 0xFFFF) {
                if (!number(row, column, f64At(result)))
                    return false;
                break;
            }
            // Kind 0 is a text, 1 a boolean and 2 an error; the last two keep their value in byte
            // 2 of the result.
            const quint8 kind = quint8(result[0]);
            if (kind == 1) {
                if (!textCell(row, column,
                              result[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")))
                    return false;
            } else if (kind == 2) {
                if (!textCell(row, column, errorText(quint8(result[2]))))
                    return false;
            } else if (kind == 0) {
                quint16 next = 0;
                // SharedFormula, Array and Table records between the formula and its STRING record
                // are passed over. After this r holds the STRING record.
                while (m_records.peekType(&next) &&
                       (next == biff::SharedFormula || next == biff::Array || next == biff::Table))
                    m_records.next(&r);
                if (!m_records.peekType(&next) || next != biff::String || !m_records.next(&r) ||
                    r.size < 2) {
                    *message = QStringLiteral("The cell %1 of the worksheet \"%2\" holds a formula "
                                              "whose text is missing; the workbook is damaged.")
                                   .arg(CellName(column + 1, row + 1), entry.name);
                    return false;
                }
                // The STRING body begins with the text's count, so no bytes are skipped first.
                ContinuedReader in(r, m_records);
                if (!text(in, false, &t)) {
                    *message = damagedRecord(entry.name, r);
                    return false;
                }
                if (!textCell(row, column, t))
                    return false;
            } else if (kind != 3) {
                // 3 is an empty text: no value.
                *message = QStringLiteral("The cell %1 of the worksheet \"%2\" holds a formula "
                                          "whose value cannot be read; the workbook is damaged.")
                               .arg(CellName(column + 1, row + 1), entry.name);
                return false;
            }
            break;
        }
        default:
            break;
        }
    }
    *message = m_records.cut()
                   ? cutShort()
                   : QStringLiteral("The .xls workbook is truncated or damaged (the worksheet "
                                    "\"%1\" has no end).")
                         .arg(entry.name);
    return false;
}

bool XlsReader::read(TWorkbook &workbook, QString *message)
{
    // The globals come first because the sheets need the code page and the shared texts collected
    // there.
    if (!readGlobals(message))
        return false;
    // The number of sheets is checked before any sheet is read.
    if (qint64(m_sheets.size()) > m_limits.maxSheets) {
        *message = QStringLiteral("The workbook holds %1 worksheets, more than the %2 that are "
                                  "read; it is refused.")
                       .arg(m_sheets.size())
                       .arg(m_limits.maxSheets);
        return false;
    }
    workbook.Sheets.reserve(m_sheets.size());
    for (const SheetEntry &entry : m_sheets) {
        TWorkbookSheet sheet;
        if (!readSheet(entry, sheet, message))
            return false;
        sheet.finish();
        workbook.Sheets.push_back(std::move(sheet));
    }
    return true;
}

bool readXls(const QByteArray &bytes, TWorkbook &workbook, const TWorkbookLimits &limits,
             QString *message)
{
    CompoundFile container;
    if (!container.open(bytes, message))
        return false;
    // Excel 97 and later name the stream "Workbook", Excel 5 and 95 "Book".
    QByteArray stream;
    // A stream named Workbook is preferred when both exist. The name only picks the stream; the
    // version below picks the layout.
    const bool biff8Name = container.hasStream(QStringLiteral("Workbook"));
    if (!biff8Name && !container.hasStream(QStringLiteral("Book"))) {
        *message = QStringLiteral("The file is no .xls workbook: it holds no workbook stream.");
        return false;
    }
    if (!container.readStream(biff8Name ? QStringLiteral("Workbook") : QStringLiteral("Book"),
                              &stream, message))
        return false;
    // The version stands in the first record.
    if (stream.size() < 6 || u16At(stream.constData()) != biff::Bof) {
        *message = QStringLiteral("The .xls workbook is damaged: its workbook stream does not "
                                  "begin as a workbook.");
        return false;
    }
    const quint16 version = u16At(stream.constData() + 4);
    if (version != 0x0600 && version != 0x0500) {
        *message = QStringLiteral("The workbook is in a version of the .xls format that cannot be "
                                  "read (%1).")
                       .arg(version, 4, 16, QLatin1Char('0'));
        return false;
    }
    // 0x0600 reads texts in the BIFF8 layout and 0x0500 in the BIFF5 one.
    XlsReader reader(stream, version == 0x0600, limits);
    return reader.read(workbook, message);
}

} // namespace

bool ReadXlsData(const QByteArray &bytes, const QString &fileName, TWorkbook &workbook,
                 TFormatError *error, const TWorkbookLimits &limits)
{
    // The workbook is cleared before reading and again after a failure, so a caller never sees
    // sheets read before the error.
    workbook = TWorkbook();
    QString message;
    // The size limit is checked before the container is opened. The message shows whole megabytes,
    // rounded down: a limit one byte over 50 MiB shows 50.
    if (bytes.size() > limits.maxFileBytes) {
        message = QStringLiteral("The file is larger than %1 MB; it is not read.")
                      .arg(limits.maxFileBytes / (1024 * 1024));
    } else if (readXls(bytes, workbook, limits, &message)) {
        workbook.FileName = fileName;
        return true;
    }
    workbook = TWorkbook();
    if (error)
        *error = TFormatError(QFileInfo(fileName).fileName(), 0, message);
    return false;
}
