/*
 * Builds and inspects spreadsheet workbooks for the exchange tests. zipOf packs named parts into a
 * zip with libzip, through a file in a temporary directory, and returns the bytes. workbookParts
 * lays out a minimal Office Open XML package with one sheet, using sheetXml for the sheet part,
 * and workbookOf chains the two. withStatedSize patches the size fields in a finished package's
 * headers. cellOf and cellsOf turn the cells of a TWorkbookSheet into strings that tests compare.
 */
#pragma once

#include "testsupport.h"

#include "exchange/workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <utility>
#include <vector>

namespace workbooktest {

// A workbook of tests/data/formats/spreadsheet.
inline QString spreadsheetFixture(const QString &name)
{
    // Only joins the path; the file's existence is not checked.
    return QDir(testsupport::testDataDir()).filePath(QStringLiteral("formats/spreadsheet/") + name);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

using Parts = std::vector<std::pair<QString, QByteArray>>;

// A zip package of these parts, compressed as usual.
inline QByteArray zipOf(const Parts &parts)
{
    // The directory and p.zip are removed when dir leaves scope, which happens after the bytes
    // have been read back.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
    int error = 0;
    // ZIP_TRUNCATE starts an empty archive even if the path already exists; a null handle gives an
    // empty result.
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    // The sources read from these copies when the package is closed.
    std::vector<QByteArray> data;
    // Reserving keeps the vector from reallocating while libzip still holds pointers into earlier
    // elements.
    data.reserve(parts.size());
    for (const auto &[name, bytes] : parts) {
        data.push_back(bytes);
        zip_source_t *source =
            zip_source_buffer(zip, data.back().constData(), zip_uint64_t(data.back().size()), 0);
        // With ZIP_FL_OVERWRITE, a duplicate name replaces the earlier entry instead of failing.
        zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
    }
    // libzip reads the sources, compresses them and writes the file only here, so any failure
    // shows up at this point as an empty result.
    if (zip_close(zip) != 0)
        return {};
    QFile file(QFile::decodeName(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// sheetData goes in verbatim, so callers pass ready-made row and cell elements.
inline QByteArray sheetXml(const QByteArray &sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// The parts of a workbook with one sheet "Sheet1" holding the sheet data, and the shared
// strings when given.
inline Parts workbookParts(const QByteArray &sheetData, const QByteArray &sharedStrings = {})
{
    // The workbook relationships always name sharedStrings.xml as rId2, even when no shared
    // strings are given; the part itself is added only below.
    Parts parts{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml(sheetData)},
    };
    // An empty argument leaves the part out; otherwise the caller's si elements are wrapped in
    // sst.
    if (!sharedStrings.isEmpty())
        parts.push_back({"xl/sharedStrings.xml",
                         "<?xml version=\"1.0\"?><sst "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                             sharedStrings + "</sst>"});
    return parts;
}

inline QByteArray workbookOf(const QByteArray &sheetData, const QByteArray &sharedStrings = {})
{
    return zipOf(workbookParts(sheetData, sharedStrings));
}

// The package with the size that its headers state for one part replaced: the sizes a
// package states need not be true.
inline QByteArray withStatedSize(QByteArray zip, const QByteArray &part, quint32 size)
{
    // Patches both the local file header (PK 3 4) and the central directory header (PK 1 2) of the
    // part, since each states the size.
    for (const QByteArray &signature : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
        // The third signature byte tells the two apart: 3 for a local header, 1 for a central one.
        const bool local = signature[2] == 3;
        // Each match is checked; the next search starts past this signature's four bytes.
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
            // The name length is little-endian 16-bit, at offset 26 locally or 28 centrally; for
            // example, "xl/worksheets/sheet1.xml" gives 24.
            const qsizetype nameLength =
                uchar(zip[at + (local ? 26 : 28)]) | uchar(zip[at + (local ? 27 : 29)]) << 8;
            // The name follows the fixed header at offset 30 or 46 and must match the part byte
            // for byte.
            if (zip.mid(at + (local ? 30 : 46), nameLength) != part)
                continue;
            // Offset 22 or 24 is the uncompressed size, after the CRC and the compressed size.
            const qsizetype sizeAt = at + (local ? 22 : 24);
            // Written little-endian: 300 (0x12C) becomes 2C 01 00 00.
            for (int i = 0; i < 4; ++i)
                zip[sizeAt + i] = char((size >> (8 * i)) & 0xFF);
        }
    }
    // zip was taken by value, so the caller's bytes are untouched; an unknown part returns them
    // unchanged.
    return zip;
}

inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Returns an empty string if the file cannot be opened, and the path otherwise, so a call can
    // be used inline.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// A copy of a fixture in the folder, under the name.
inline QString copyInto(const QTemporaryDir &dir, const QString &source, const QString &name)
{
    const QString path = dir.filePath(name);
    // QFile::copy does not overwrite, so the name must be new within the folder.
    QFile::copy(source, path);
    return path;
}

// "n:12.5", "t:text" or "" for a cell named as the spreadsheet program names it ("B3").
inline QString cellOf(const TWorkbookSheet &sheet, const QString &name)
{
    // The column letters count in base 26 from 1, so "B3" gives column 2 and "AA10" gives column
    // 27. Only upper-case ASCII letters fit this arithmetic.
    int column = 0;
    int i = 0;
    while (i < name.size() && name[i].isLetter())
        column = column * 26 + (name[i++].unicode() - 'A' + 1);
    // cell takes the row first; if no digits follow the letters, toInt gives row 0.
    const TCellValue v = sheet.cell(name.mid(i).toInt(), column);
    switch (v.kind) {
    case TCellValue::Kind::Number:
        // The shortest form that reads back exactly, so 12.5 gives "n:12.5" and 0.1 gives "n:0.1".
        return QStringLiteral("n:") + QString::number(v.number, 'g', QLocale::FloatingPointShortest);
    case TCellValue::Kind::Text:
        return QStringLiteral("t:") + v.text;
    case TCellValue::Kind::Empty:
        break;
    }
    return QString();
}

// Every cell of a sheet, column by column.
inline QStringList cellsOf(const TWorkbookSheet &sheet)
{
    QStringList out;
    // Columns are counted from 1, with each column's entries in the order sheet.column yields
    // them, giving lines such as B3=12.5 or A1="x".
    for (int c = 1; c <= sheet.columns(); ++c) {
        for (const TWorkbookSheet::Entry &e : sheet.column(c)) {
            const TCellValue v = sheet.value(e);
            out.append(CellName(c, e.row) + QLatin1Char('=') +
                       (v.kind == TCellValue::Kind::Number
                            ? QString::number(v.number, 'g', 17)
                            : QLatin1Char('"') + v.text + QLatin1Char('"')));
        }
    }
    return out;
}

} // namespace workbooktest
