// The .xls reader on workbooks built record by record: every kind of cell and formula
// result, shared texts that cross record bounds, Excel 95 workbooks, large containers, and
// damaged or crafted files, which are refused with a message.
#include "workbooktestutil.h"
#include "xlsbuilder.h"

#include "exchange/formaterror.h"
#include "exchange/workbook.h"
#include "exchange/xlsreader.h"

#include <gtest/gtest.h>

#include <limits>

using workbooktest::cellOf;
namespace xb = xlsbuild;

namespace {

TWorkbook readXls(const QByteArray &bytes, const TWorkbookLimits &limits = {})
{
    TWorkbook book;
    TFormatError error;
    EXPECT_TRUE(ReadXlsData(bytes, "w.xls", book, &error, limits)) << error.text().toStdString();
    return book;
}

QByteArray continueRecord(const QByteArray &body)
{
    return xb::record(0x003C, body);
}

// Cells for a sheet that are padded past the size of the small-sector stream, so that the
// workbook lies in the file's ordinary sectors.
QByteArray padded(const QByteArray &cells)
{
    QByteArray filler;
    while (filler.size() < 5000)
        filler += xb::record(0x0868, QByteArray(1000, '\0'));
    return cells + filler;
}

} // namespace

TEST(XlsReader, EveryKindOfCellAndFormulaResult)
{
    const QByteArray cells =
        xb::number(0, 0, 12.25) + xb::rk(0, 1, xb::rkInteger(-7)) +
        xb::rk(0, 2, xb::rkInteger(12345, true)) + xb::rk(0, 3, xb::rkDouble(0.5)) +
        xb::rk(0, 4, xb::rkDouble(250, true)) +
        xb::mulRk(1, 0, {xb::rkInteger(1), xb::rkInteger(2), xb::rkInteger(3)}) +
        xb::labelSst(2, 0, 1) + xb::label(2, 1, "Köln") + xb::label(2, 2, "Кёльн") +
        xb::boolErr(3, 0, 1, false) + xb::boolErr(3, 1, 0, false) + xb::boolErr(3, 2, 0x07, true) +
        xb::blank(4, 0) + xb::formulaNumber(5, 0, 1995) +
        // A text result follows its formula, after a shared formula's record.
        xb::formulaOther(5, 1, 0) + xb::record(0x04BC, QByteArray(10, '\0')) +
        xb::stringResult("Text") + xb::formulaOther(5, 2, 1, 1) +
        xb::formulaOther(5, 3, 2, 0x2A) + xb::formulaOther(5, 4, 3) + xb::label(6, 0, "") +
        // The cells of an embedded chart are no cells of the sheet.
        xb::bof(0x0020) + xb::number(7, 0, 99) + xb::eof() +
        // A cell given twice keeps the later value.
        xb::number(8, 0, 1) + xb::number(8, 0, 2) +
        // No spreadsheet stores an infinite number: it reads as the error it would show.
        xb::number(8, 1, std::numeric_limits<double>::infinity());
    const auto workbookWith = [](const QByteArray &sheetCells) {
        return xb::compoundFile(xb::workbookStream(
            {{"Cells", sheetCells}, {"Chart", {}, 2}, {"Zwei", xb::rk(9, 255, xb::rkInteger(5))}},
            xb::sst({"eins", "zwei"})));
    };
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "in ordinary sectors" : "in the small-sector stream");
        const QByteArray file = workbookWith(large ? padded(cells) : cells);
        const TWorkbook book = readXls(file);
        ASSERT_EQ(book.Sheets.size(), 2u);
        const TWorkbookSheet &s = book.Sheets[0];
        EXPECT_EQ(s.Name, "Cells");
        const std::vector<std::pair<QString, QString>> expected{
            {"A1", "n:12.25"}, {"B1", "n:-7"},      {"C1", "n:123.45"},   {"D1", "n:0.5"},
            {"E1", "n:2.5"},   {"A2", "n:1"},       {"C2", "n:3"},        {"A3", "t:zwei"},
            {"B3", "t:Köln"},  {"C3", "t:Кёльн"},   {"A4", "t:TRUE"},     {"B4", "t:FALSE"},
            {"C4", "t:#DIV/0!"}, {"A5", ""},        {"A6", "n:1995"},     {"B6", "t:Text"},
            {"C6", "t:TRUE"},  {"D6", "t:#N/A"},    {"E6", ""},           {"A7", ""},
            {"A8", ""},        {"A9", "n:2"},       {"B9", "t:#NUM!"}};
        for (const auto &[cell, value] : expected)
            EXPECT_EQ(cellOf(s, cell), value) << cell.toStdString();
        EXPECT_EQ(s.rows(), 9);
        EXPECT_EQ(s.columns(), 5);
        EXPECT_EQ(book.Sheets[1].Name, "Zwei");
        EXPECT_EQ(cellOf(book.Sheets[1], "IV10"), "n:5");
        EXPECT_EQ(book.Sheets[1].columns(), 256);
    }
}

// A text of the shared-text table, or a formula's text, that does not fit its record goes
// on in CONTINUE records; where its characters go on, a new option byte says whether they
// take one byte or two.
TEST(XlsReader, TextsThatCrossIntoContinueRecords)
{
    using xb::u16;
    using xb::u32;
    using xb::u8;
    // Counts far beyond what is there size nothing: the texts there are read.
    const QByteArray sstBody = u32(0xFFFFFFFF) + u32(0xFFFFFFFF) +
                               // "ab" here, "цд" as two-byte characters in the next record
                               u16(4) + u8(0) + "ab";
    const QByteArray first =
        u8(1) + xb::characters("цд", true) +
        // Rich text: the formatting runs cross the record bound without an option byte.
        u16(3) + u8(0x08) + u16(1) + "xyz" + QByteArray(2, '\0');
    const QByteArray second = QByteArray(2, '\0') +
                              // Phonetic data after the characters.
                              u16(2) + u8(0x04) + u32(3) + "ok" + QByteArray(3, 'p') +
                              // The header ends with the record: the characters begin in
                              // the next one, behind its option byte.
                              u16(2) + u8(0);
    const QByteArray third = u8(1) + xb::characters("дд", true);
    const QByteArray globals = xb::record(0x00FC, sstBody) + continueRecord(first) +
                               continueRecord(second) + continueRecord(third);
    const QByteArray cells = xb::labelSst(0, 0, 0) + xb::labelSst(1, 0, 1) +
                             xb::labelSst(2, 0, 2) + xb::labelSst(3, 0, 3) +
                             xb::formulaOther(4, 0, 0) +
                             xb::record(0x0207, u16(6) + u8(0) + "abc") +
                             continueRecord(u8(1) + xb::characters("дей", true));
    const TWorkbook book = readXls(xb::compoundFile(xb::workbookStream({{"S", cells}}, globals)));
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TWorkbookSheet &s = book.Sheets[0];
    EXPECT_EQ(cellOf(s, "A1"), "t:abцд");
    EXPECT_EQ(cellOf(s, "A2"), "t:xyz");
    EXPECT_EQ(cellOf(s, "A3"), "t:ok");
    EXPECT_EQ(cellOf(s, "A4"), "t:дд");
    EXPECT_EQ(cellOf(s, "A5"), "t:abcдей");
}

// Excel 5 and 95 name their stream "Book" and write texts as bytes of the code page.
TEST(XlsReader, Excel95Workbooks)
{
    const QByteArray cells = xb::label(0, 0, "Zürich", false) + xb::number(1, 0, 1.5) +
                             xb::formulaOther(2, 0, 0) + xb::stringResult("Köln", false) +
                             xb::rk(3, 0, xb::rkInteger(42));
    const QByteArray stream = xb::workbookStream({{"Bäume", cells}}, {}, 0x0500);
    const TWorkbook book = readXls(xb::compoundFile(stream, "Book"));
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TWorkbookSheet &s = book.Sheets[0];
    EXPECT_EQ(s.Name, "Bäume");
    EXPECT_EQ(cellOf(s, "A1"), "t:Zürich");
    EXPECT_EQ(cellOf(s, "A2"), "n:1.5");
    EXPECT_EQ(cellOf(s, "A3"), "t:Köln");
    EXPECT_EQ(cellOf(s, "A4"), "n:42");
}

// More than 109 sectors of the allocation table: the header names the first 109, the
// others are listed in sectors of their own.
TEST(XlsReader, ALargeContainerListsItsAllocationSectorsApart)
{
    const QByteArray filler = xb::record(0x0868, QByteArray(8000, '\0'));
    const QByteArray cells = xb::number(0, 0, 1) + filler.repeated(1000) + xb::number(1, 0, 2);
    xb::Layout layout;
    const QByteArray file = xb::compoundFile(xb::workbookStream({{"S", cells}}), "Workbook", &layout);
    ASSERT_GT(layout.difatSectors, 0u);
    const TWorkbook book = readXls(file);
    ASSERT_EQ(book.Sheets.size(), 1u);
    EXPECT_EQ(cellOf(book.Sheets[0], "A1"), "n:1");
    EXPECT_EQ(cellOf(book.Sheets[0], "A2"), "n:2");
}

namespace {

// The offset of a sheet's position in the n-th sheet-list record of a stream.
qsizetype sheetPositionAt(const QByteArray &stream, int n)
{
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i)
        at = stream.indexOf(QByteArray("\x85\x00", 2), at + 1);
    return at + 4;
}

} // namespace

TEST(XlsReader, DamagedAndCraftedWorkbooksAreRefusedWithAMessage)
{
    const QByteArray cells = xb::labelSst(0, 0, 1) + xb::number(1, 0, 2.5) + xb::number(2, 0, 3);
    const QByteArray globals = xb::sst({"a", "b"});
    const QByteArray smallStream = xb::workbookStream({{"S", cells}}, globals);
    const QByteArray largeStream = xb::workbookStream({{"S", padded(cells)}}, globals);
    xb::Layout small;
    xb::Layout large;
    const QByteArray smallFile = xb::compoundFile(smallStream, "Workbook", &small);
    const QByteArray largeFile = xb::compoundFile(largeStream, "Workbook", &large);
    ASSERT_TRUE(small.inMiniStream);
    ASSERT_FALSE(large.inMiniStream);
    // Stream edits are made on the small workbook.
    const auto withStream = [](const QByteArray &stream) { return xb::compoundFile(stream); };
    const auto patched = [](QByteArray bytes, qsizetype at, quint32 v) {
        xb::put32(bytes, at, v);
        return bytes;
    };
    const qsizetype largeDirectory = xb::sectorOffset(large.directorySector);

    // The list of allocation sectors of a large container, made to run in a loop.
    xb::Layout huge;
    QByteArray difatLoop = xb::compoundFile(
        xb::workbookStream({{"S", xb::record(0x0868, QByteArray(8000, '\0')).repeated(1000)}}),
        "Workbook", &huge);
    xb::put32(difatLoop, 44, huge.fatSectors + 200);
    xb::put32(difatLoop, xb::sectorOffset(huge.firstDifatSector) + 127 * 4, huge.firstDifatSector);

    TWorkbookLimits fewCells;
    fewCells.maxCells = 3;
    TWorkbookLimits oneSheet;
    oneSheet.maxSheets = 1;
    QByteArray overlapping =
        xb::workbookStream({{"S", cells}, {"T", xb::number(0, 0, 1)}}, globals);
    xb::put32(overlapping, sheetPositionAt(overlapping, 1),
              qFromLittleEndian<quint32>(overlapping.constData() + sheetPositionAt(overlapping, 0)));
    QByteArray misplaced = smallStream;
    xb::put32(misplaced, sheetPositionAt(misplaced, 0), 3);
    QByteArray renamed = smallFile;
    renamed[xb::sectorOffset(small.directorySector) + 128] = 'X';
    const QString damaged = "The .xls workbook is truncated or damaged (%1).";
    const QByteArray unevenRow =
        xb::record(0x00BD, xb::u16(0) + xb::u16(0) + QByteArray(12, '\0') + xb::u16(5));
    const QByteArray unevenStream = xb::workbookStream({{"S", unevenRow}});

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;
        TWorkbookLimits limits = {};
    };
    const std::vector<Case> cases{
        {"header cut short", smallFile.left(300), damaged.arg("its header is cut short")},
        {"header invalid", patched(smallFile, 28, 0x000AFFFE), damaged.arg("its header is invalid")},
        {"more allocation sectors than the file", patched(smallFile, 44, 0x7FFFFFFF),
         damaged.arg("its header counts more sectors than the file holds")},
        {"a chain in a loop", patched(largeFile, xb::fatEntryOffset(large, 0), 0),
         damaged.arg("a chain of its sectors runs in a loop")},
        {"a sector beyond the end", patched(largeFile, xb::fatEntryOffset(large, 0), 100000),
         damaged.arg("it refers to sector 100000, beyond the end of the file")},
        {"a chain ending early", patched(largeFile, xb::fatEntryOffset(large, 0), xb::EndOfChain),
         damaged.arg("its stream \"Workbook\" ends early")},
        {"the directory in a loop",
         patched(largeFile, xb::fatEntryOffset(large, large.directorySector), large.directorySector),
         damaged.arg("a chain of its sectors runs in a loop")},
        {"a small-sector chain in a loop",
         patched(smallFile, xb::sectorOffset(small.miniFatSector), 0),
         damaged.arg("a chain of its sectors runs in a loop")},
        {"a small sector not held",
         patched(smallFile, xb::sectorOffset(small.miniFatSector), 5000),
         damaged.arg("it refers to small sector 5000, which it does not hold")},
        {"the list of allocation sectors in a loop", difatLoop,
         damaged.arg("a chain of its sectors runs in a loop")},
        {"a stream larger than the file", patched(largeFile, largeDirectory + 128 + 120, 0x7FFFFFFF),
         damaged.arg("its stream \"Workbook\" claims 2147483647 bytes, more than the file holds")},
        {"no workbook stream", renamed,
         "The file is no .xls workbook: it holds no workbook stream."},
        {"a password", withStream(xb::workbookStream({{"S", cells}}, xb::record(0x002F, QByteArray(2, 0)))),
         "The workbook is protected by a password; it cannot be read."},
        {"Excel 4", withStream(xb::workbookStream({{"S", cells}}, {}, 0x0400)),
         "The workbook is in a version of the .xls format that cannot be read (0400)."},
        {"a formula text missing",
         withStream(xb::workbookStream({{"S", xb::formulaOther(0, 0, 0) + xb::number(1, 0, 1)}})),
         "The cell A1 of the worksheet \"S\" holds a formula whose text is missing; the workbook "
         "is damaged."},
        {"a formula result of no kind",
         withStream(xb::workbookStream({{"S", xb::formulaOther(3, 1, 9)}})),
         "The cell B4 of the worksheet \"S\" holds a formula whose value cannot be read; the "
         "workbook is damaged."},
        {"a shared text missing", withStream(xb::workbookStream({{"S", xb::labelSst(0, 0, 5)}}, globals)),
         "The cell A1 of the worksheet \"S\" refers to a shared text the workbook does not hold."},
        {"beyond the last column", withStream(xb::workbookStream({{"S", xb::number(0, 256, 1)}})),
         "The worksheet \"S\" names the cell \"IW1\", which no .xls worksheet has."},
        {"cells of a row that do not add up", withStream(unevenStream),
         QString("The worksheet \"S\" is damaged: its record 00bd at byte %1 cannot be read.")
             .arg(unevenStream.indexOf(unevenRow))},
        {"a record cut short", withStream(smallStream.left(smallStream.size() - 2)),
         "The .xls workbook is truncated or damaged (its workbook stream ends inside a record)."},
        {"a sheet without end", withStream(smallStream.left(smallStream.size() - 4)),
         "The .xls workbook is truncated or damaged (the worksheet \"S\" has no end)."},
        {"a sheet not where the list says", withStream(misplaced),
         "The .xls workbook is damaged: the worksheet \"S\" is not where the workbook says."},
        {"sheets that overlap", withStream(overlapping),
         "The .xls workbook is damaged: its worksheets overlap."},
        {"too many cells", smallFile,
         "The workbook holds more texts and values than can be read; it is refused.", fewCells},
        {"too many sheets", withStream(xb::workbookStream({{"S", cells}, {"T", cells}}, globals)),
         "The workbook holds 2 worksheets, more than the 1 that are read; it is refused.", oneSheet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWorkbook book;
        book.Sheets.emplace_back();
        TFormatError error;
        EXPECT_FALSE(ReadXlsData(c.bytes, "/tmp/w.xls", book, &error, c.limits));
        EXPECT_TRUE(book.Sheets.empty());
        EXPECT_TRUE(book.FileName.isEmpty());
        EXPECT_EQ(error.FileName, "w.xls");
        EXPECT_EQ(error.Message.toStdString(), c.message.toStdString());
    }
    // The untouched workbooks read.
    EXPECT_EQ(cellOf(readXls(smallFile).Sheets.at(0), "A2"), "n:2.5");
    EXPECT_EQ(cellOf(readXls(largeFile).Sheets.at(0), "A1"), "t:b");
}
