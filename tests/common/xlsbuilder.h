#pragma once

// Builds .xls workbooks byte by byte for tests and benchmarks: the records of a workbook
// stream (BIFF8, or BIFF5 for Excel 5 and 95) and the compound file that holds it, laid
// out so that a test can find and damage any part of it.
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace xlsbuild {

inline QByteArray u8(quint8 v)
{
    return QByteArray(1, char(v));
}

inline QByteArray u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

inline QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}

inline QByteArray record(quint16 type, const QByteArray &body)
{
    return u16(type) + u16(quint16(body.size())) + body;
}

// Characters of a BIFF8 text: one byte each when they all fit, else UTF-16.
inline bool needsHighByte(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

inline QByteArray characters(const QString &text, bool highByte)
{
    QByteArray out;
    for (const QChar c : text)
        out += highByte ? u16(c.unicode()) : u8(quint8(c.unicode()));
    return out;
}

// A BIFF8 text: count (two bytes, or one in sheet names), option byte, characters.
inline QByteArray unicodeText(const QString &text, bool shortCount = false)
{
    const bool high = needsHighByte(text);
    return (shortCount ? u8(quint8(text.size())) : u16(quint16(text.size()))) + u8(high ? 1 : 0) +
           characters(text, high);
}

// A BIFF5 text: count and Windows-1252 bytes (only Latin-1 letters are written here).
inline QByteArray byteText(const QString &text, bool shortCount = false)
{
    return (shortCount ? u8(quint8(text.size())) : u16(quint16(text.size()))) + text.toLatin1();
}

inline QByteArray cellHead(int row, int column)
{
    return u16(quint16(row)) + u16(quint16(column)) + u16(15);
}

inline QByteArray bof(quint16 kind, quint16 version = 0x0600)
{
    QByteArray body = u16(version) + u16(kind);
    if (version == 0x0600)
        body += u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6);
    else
        body += u16(0x0DBB) + u16(0x07CC);
    return record(0x0809, body);
}

inline QByteArray eof()
{
    return record(0x000A, {});
}

inline QByteArray number(int row, int column, double v)
{
    return record(0x0203, cellHead(row, column) + f64(v));
}

// RK values: an integer, or a double whose lower 34 bits are zero; either may be
// stored as a hundredth of itself.
inline quint32 rkInteger(qint32 v, bool hundredth = false)
{
    return (quint32(v) << 2) | 2u | (hundredth ? 1u : 0u);
}

inline quint32 rkDouble(double v, bool hundredth = false)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    return (quint32(bits >> 32) & 0xFFFFFFFCu) | (hundredth ? 1u : 0u);
}

// The RK form of a value when it has one, as Excel writes it; false when it has none.
inline bool rkOf(double v, quint32 *rk)
{
    if (v == double(qint32(v)) && v >= -(1 << 29) && v < (1 << 29)) {
        *rk = rkInteger(qint32(v));
        return true;
    }
    const double hundred = v * 100;
    if (hundred == double(qint32(hundred)) && hundred >= -(1 << 29) && hundred < (1 << 29)) {
        *rk = rkInteger(qint32(hundred), true);
        return true;
    }
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        *rk = rkDouble(v);
        return true;
    }
    return false;
}

inline QByteArray rk(int row, int column, quint32 value)
{
    return record(0x027E, cellHead(row, column) + u32(value));
}

inline QByteArray mulRk(int row, int firstColumn, const std::vector<quint32> &values)
{
    QByteArray body = u16(quint16(row)) + u16(quint16(firstColumn));
    for (const quint32 v : values)
        body += u16(15) + u32(v);
    return record(0x00BD, body + u16(quint16(firstColumn + int(values.size()) - 1)));
}

inline QByteArray labelSst(int row, int column, quint32 index)
{
    return record(0x00FD, cellHead(row, column) + u32(index));
}

inline QByteArray label(int row, int column, const QString &text, bool biff8 = true)
{
    return record(0x0204, cellHead(row, column) + (biff8 ? unicodeText(text) : byteText(text)));
}

inline QByteArray boolErr(int row, int column, quint8 value, bool isError)
{
    return record(0x0205, cellHead(row, column) + u8(value) + u8(isError ? 1 : 0));
}

inline QByteArray blank(int row, int column)
{
    return record(0x0201, cellHead(row, column));
}

// A formula cell with its last result; the formula itself is a constant 0 (tInt).
inline QByteArray formulaWithResult(int row, int column, const QByteArray &result)
{
    return record(0x0006, cellHead(row, column) + result + u16(0) + u32(0) + u16(3) + u8(0x1E) +
                              u16(0));
}

inline QByteArray formulaNumber(int row, int column, double v)
{
    return formulaWithResult(row, column, f64(v));
}

// Kinds of a formula's result besides a number: 0 text (a STRING record follows), 1 truth
// value, 2 error, 3 empty text.
inline QByteArray formulaOther(int row, int column, quint8 kind, quint8 value = 0)
{
    return formulaWithResult(row, column,
                             u8(kind) + u8(0) + u8(value) + u8(0) + u8(0) + u8(0) + u16(0xFFFF));
}

inline QByteArray stringResult(const QString &text, bool biff8 = true)
{
    return record(0x0207, biff8 ? unicodeText(text) : byteText(text));
}

// A table of shared texts in one record (no CONTINUE).
inline QByteArray sst(const std::vector<QString> &texts)
{
    QByteArray body = u32(quint32(texts.size())) + u32(quint32(texts.size()));
    for (const QString &t : texts)
        body += unicodeText(t);
    return record(0x00FC, body);
}

struct Sheet
{
    QString name;
    QByteArray cells; // the records between the sheet's BOF and EOF
    quint8 kind = 0;  // 0 worksheet, 2 chart
};

// A workbook stream: the globals (code page, extra records such as the shared texts,
// the sheet list with the sheets' positions) and the sheets.
inline QByteArray workbookStream(const std::vector<Sheet> &sheets,
                                 const QByteArray &globals = {}, quint16 version = 0x0600)
{
    const bool biff8 = version == 0x0600;
    const auto boundSheet = [&](const Sheet &s, quint32 position) {
        return record(0x0085, u32(position) + u8(0) + u8(s.kind) +
                                  (biff8 ? unicodeText(s.name, true) : byteText(s.name, true)));
    };
    QByteArray head = bof(0x0005, version) + record(0x0042, u16(biff8 ? 1200 : 1252)) + globals;
    qsizetype sheetList = 0;
    for (const Sheet &s : sheets)
        sheetList += boundSheet(s, 0).size();
    const qsizetype bofSize = bof(0x0010, version).size();
    qsizetype position = head.size() + sheetList + eof().size();
    QByteArray stream = head;
    for (const Sheet &s : sheets) {
        stream += boundSheet(s, quint32(position));
        position += bofSize + s.cells.size() + eof().size();
    }
    stream += eof();
    stream.reserve(position);
    for (const Sheet &s : sheets)
        stream += bof(s.kind == 2 ? 0x0020 : 0x0010, version) + s.cells + eof();
    return stream;
}

// Where the parts of a compound file were put (sector numbers, counting from 0 after
// the header).
struct Layout
{
    quint32 streamStart = 0;  // first sector, or small sector, of the stream
    bool inMiniStream = false;
    quint32 miniStreamStart = 0;
    quint32 directorySector = 0;
    quint32 miniFatSector = 0;
    quint32 firstFatSector = 0;
    quint32 fatSectors = 0;
    quint32 firstDifatSector = 0;
    quint32 difatSectors = 0;
};

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr int SectorSize = 512;

inline qsizetype sectorOffset(quint32 sector)
{
    return (qsizetype(sector) + 1) * SectorSize;
}

// Writes a 32-bit value into the bytes at an offset.
inline void put32(QByteArray &bytes, qsizetype at, quint32 v)
{
    qToLittleEndian(v, bytes.data() + at);
}

// The offset of the allocation-table entry of a sector.
inline qsizetype fatEntryOffset(const Layout &layout, quint32 sector)
{
    return sectorOffset(layout.firstFatSector + sector / (SectorSize / 4)) +
           qsizetype(sector % (SectorSize / 4)) * 4;
}

// A version 3 compound file (512-byte sectors) holding one stream. Streams under 4096
// bytes go to the small-sector stream, as the format wants.
inline QByteArray compoundFile(const QByteArray &stream, const QString &name = QStringLiteral("Workbook"),
                               Layout *layoutOut = nullptr)
{
    Layout layout;
    const bool mini = stream.size() < 4096;
    layout.inMiniStream = mini;
    const auto sectorsFor = [](qsizetype bytes, int size) {
        return quint32((bytes + size - 1) / size);
    };
    QByteArray data; // the sectors holding the stream, or the small-sector stream
    std::vector<quint32> miniFat;
    quint32 miniStreamSize = 0;
    if (mini) {
        const quint32 miniSectors = sectorsFor(stream.size(), 64);
        data = stream;
        data.resize(qsizetype(miniSectors) * 64, '\0');
        miniStreamSize = quint32(data.size());
        for (quint32 i = 0; i < miniSectors; ++i)
            miniFat.push_back(i + 1 < miniSectors ? i + 1 : EndOfChain);
    } else {
        data = stream;
    }
    const quint32 dataSectors = sectorsFor(data.size(), SectorSize);
    data.resize(qsizetype(dataSectors) * SectorSize, '\0');
    const quint32 miniFatSectors = mini ? sectorsFor(qsizetype(miniFat.size()) * 4, SectorSize) : 0;
    quint32 fat = 1;
    quint32 difat = 0;
    for (;;) {
        const quint32 total = dataSectors + 1 + miniFatSectors + fat + difat;
        const quint32 neededFat = sectorsFor(qsizetype(total) * 4, SectorSize);
        const quint32 neededDifat = neededFat > 109 ? (neededFat - 109 + 126) / 127 : 0;
        if (neededFat == fat && neededDifat == difat)
            break;
        fat = neededFat;
        difat = neededDifat;
    }
    layout.directorySector = dataSectors;
    layout.miniFatSector = dataSectors + 1;
    layout.firstFatSector = dataSectors + 1 + miniFatSectors;
    layout.fatSectors = fat;
    layout.firstDifatSector = layout.firstFatSector + fat;
    layout.difatSectors = difat;
    const quint32 total = layout.firstDifatSector + difat;

    std::vector<quint32> table(size_t(fat) * (SectorSize / 4), FreeSector);
    const auto chain = [&](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            table[first + i] = i + 1 < count ? first + i + 1 : EndOfChain;
    };
    chain(0, dataSectors);
    chain(layout.directorySector, 1);
    chain(layout.miniFatSector, miniFatSectors);
    for (quint32 i = 0; i < fat; ++i)
        table[layout.firstFatSector + i] = 0xFFFFFFFD;
    for (quint32 i = 0; i < difat; ++i)
        table[layout.firstDifatSector + i] = 0xFFFFFFFC;
    layout.streamStart = 0;
    layout.miniStreamStart = 0;

    QByteArray header(SectorSize, '\0');
    const QByteArray signature = QByteArray::fromHex("d0cf11e0a1b11ae1");
    std::memcpy(header.data(), signature.constData(), 8);
    const auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, header.data() + at); };
    put16(24, 0x3E);
    put16(26, 3);
    put16(28, 0xFFFE);
    put16(30, 9);
    put16(32, 6);
    put32(header, 44, fat);
    put32(header, 48, layout.directorySector);
    put32(header, 56, 4096);
    put32(header, 60, mini ? layout.miniFatSector : EndOfChain);
    put32(header, 64, miniFatSectors);
    put32(header, 68, difat ? layout.firstDifatSector : EndOfChain);
    put32(header, 72, difat);
    for (int i = 0; i < 109; ++i)
        put32(header, 76 + 4 * i, quint32(i) < fat ? layout.firstFatSector + quint32(i) : FreeSector);

    const auto entry = [](const QString &entryName, quint8 type, quint32 child, quint32 start,
                          quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < entryName.size() && i < 31; ++i)
            qToLittleEndian(entryName[i].unicode(), e.data() + 2 * i);
        qToLittleEndian(quint16(entryName.isEmpty() ? 0 : (entryName.size() + 1) * 2), e.data() + 64);
        e[66] = char(type);
        e[67] = 1;
        qToLittleEndian(quint32(0xFFFFFFFF), e.data() + 68);
        qToLittleEndian(quint32(0xFFFFFFFF), e.data() + 72);
        qToLittleEndian(child, e.data() + 76);
        qToLittleEndian(start, e.data() + 116);
        qToLittleEndian(size, e.data() + 120);
        return e;
    };
    QByteArray directory =
        entry(QStringLiteral("Root Entry"), 5, 1, mini ? 0 : EndOfChain,
              miniStreamSize) +
        entry(name, 2, 0xFFFFFFFF, 0, quint32(stream.size())) +
        entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);

    QByteArray miniFatBytes;
    for (const quint32 v : miniFat)
        miniFatBytes += u32(v);
    miniFatBytes.resize(qsizetype(miniFatSectors) * SectorSize, char(0xFF));

    QByteArray fatBytes;
    for (const quint32 v : table)
        fatBytes += u32(v);
    QByteArray difatBytes;
    for (quint32 d = 0; d < difat; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + d * 127 + i;
            difatBytes += u32(k < fat ? layout.firstFatSector + k : FreeSector);
        }
        difatBytes += u32(d + 1 < difat ? layout.firstDifatSector + d + 1 : EndOfChain);
    }
    if (layoutOut)
        *layoutOut = layout;
    Q_ASSERT(total == dataSectors + 1 + miniFatSectors + fat + difat);
    QByteArray file;
    file.reserve(header.size() + data.size() + directory.size() + miniFatBytes.size() +
                 fatBytes.size() + difatBytes.size());
    for (const QByteArray *part : {&header, &data, &directory, &miniFatBytes, &fatBytes, &difatBytes})
        file += *part;
    return file;
}

} // namespace xlsbuild
