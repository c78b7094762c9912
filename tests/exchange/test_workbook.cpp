// Workbooks read without a spreadsheet program: .xlsx through libzip and the XML reader,
// .xls through our own reader; what a spreadsheet program and libxlsxwriter save reads
// right, and damaged or crafted files are refused with a message.
#include "testsupport.h"
#include "workbooktestutil.h"

#include "exchange/formaterror.h"
#include "exchange/workbook.h"
#include "exchange/xlsxreader.h"
#include "exchange/xlsxsheet.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

using workbooktest::workbookOf;
using workbooktest::writeBytes;

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using workbooktest::cellOf;
using workbooktest::cellsOf;
using workbooktest::fileBytes;
using workbooktest::spreadsheetFixture;

// Packs sheetData XML and optional shared-string items into a one-sheet .xlsx through workbookOf,
// then reads it and expects success.
TWorkbookSheet readOneSheet(const QByteArray &sheetData, const QByteArray &shared = {})
{
    TWorkbook book;
    TFormatError error;
    // "t.xlsx" is only the name that error text reports.
    EXPECT_TRUE(ReadXlsxData(workbookOf(sheetData, shared), "t.xlsx", book, &error))
        << error.text().toStdString();
    // A failed read leaves Sheets empty; returning an empty sheet then lets the cell checks fail
    // instead of reading past the end.
    return book.Sheets.empty() ? TWorkbookSheet() : book.Sheets.front();
}

} // namespace

TEST(Workbook, ColumnAndCellNames)
{
    // Names count in base 26 without a zero digit: 26 is Z, 27 AA, 702 (26·26+26) ZZ and 703 AAA.
    // 16384 gives XFD, the last worksheet column, and 0 gives no name.
    const std::vector<std::pair<int, QString>> names{
        {0, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"},
        {703, "AAA"}, {16384, "XFD"}};
    for (const auto &[column, name] : names)
        EXPECT_EQ(ColumnName(column), name) << column;
    // Column first, then row: column 28 is AB.
    EXPECT_EQ(CellName(28, 3), "AB3");
}

// The same workbook saved by LibreOffice Calc as .xlsx and as .xls.
TEST(Workbook, WhatASpreadsheetProgramSavedReadsTheSameInBothFormats)
{
    // One table of expectations serves both files, so the .xlsx and .xls readers must agree cell
    // for cell.
    for (const QString name : {"oak.xlsx", "oak.xls"}) {
        SCOPED_TRACE(name.toStdString());
        TWorkbook book;
        TFormatError error;
        ASSERT_TRUE(ReadWorkbookFile(spreadsheetFixture(name), book, &error))
            << error.text().toStdString();
        // FileName keeps the path as it was passed.
        EXPECT_EQ(book.FileName, spreadsheetFixture(name));
        ASSERT_EQ(book.Sheets.size(), 2u);
        const TWorkbookSheet &oak = book.Sheets[0];
        EXPECT_EQ(oak.Name, "Oak");
        // The used range is 24 rows by 4 columns, so E1, outside it, reads as empty, as does C1
        // inside it.
        EXPECT_EQ(oak.rows(), 24);
        EXPECT_EQ(oak.columns(), 4);
        // cellOf gives "t:" for text, "n:" for a number and nothing for an empty cell; "-12" and
        // "12,5" are read as texts, not numbers.
        const std::vector<std::pair<QString, QString>> cells{
            {"A1", "t:OAK01"}, {"C1", ""},        {"C3", "t:Zürich"}, {"A4", "n:1990"},
            // A formula's value as last calculated.
            {"C4", "n:1995"},  {"D4", "t:-12"},   {"A5", "n:123.45"},
            {"A23", "n:0"},    {"B10", "t:n/a"},  {"D6", "t:12,5"},  {"A24", "n:92.3"},
            {"B15", ""},       {"E1", ""}};
        for (const auto &[cell, value] : cells)
            EXPECT_EQ(cellOf(oak, cell), value) << cell.toStdString();
        // Columns are numbered from 1, as in ColumnName.
        EXPECT_EQ(oak.column(1).size(), 24u);
        EXPECT_EQ(oak.column(3).size(), 6u);

        const TWorkbookSheet &notes = book.Sheets[1];
        EXPECT_EQ(notes.Name, "Notes");
        // A date is the number of days the workbook stores, a truth value 1.
        EXPECT_EQ(cellOf(notes, "B1"), "n:43861");
        EXPECT_EQ(cellOf(notes, "B2"), "n:1");
        EXPECT_EQ(cellOf(notes, "B3"), "n:0.25");
    }
}

// A workbook as libxlsxwriter writes it by default: shared strings, a formula with its
// value, a date.
TEST(Workbook, WhatLibxlsxwriterWritesReadsRight)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.xlsx");
    // workbook_new takes a file-system path, hence encodeName.
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(workbook, "Ringe");
    lxw_worksheet *second = workbook_add_worksheet(workbook, "Two");
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    // The markup characters &, < and > must come back as they were written.
    worksheet_write_string(first, 0, 0, "Bäume & <Äste>", nullptr);
    worksheet_write_number(first, 1, 0, 12.25, nullptr);
    // The value 24.5 is stored beside the formula; the reader returns that value and does not
    // calculate.
    worksheet_write_formula_num(first, 2, 0, "=A2*2", nullptr, 24.5);
    // 2020-01-31 is stored as 43861 days, the number B4 reads as.
    lxw_datetime date = {2020, 1, 31, 0, 0, 0};
    // Rows and columns count from 0 here: (3, 1) is B4, (4, 2) is C5 and (9, 27) is AB10.
    worksheet_write_datetime(first, 3, 1, &date, dateFormat);
    // A truth value reads as the text TRUE, not as 1.
    worksheet_write_boolean(first, 4, 2, 1, nullptr);
    worksheet_write_string(second, 9, 27, "far", nullptr);
    // libxlsxwriter writes the file only on close, so the read must come after it succeeds.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    TWorkbook book;
    TFormatError error;
    ASSERT_TRUE(ReadWorkbookFile(path, book, &error)) << error.text().toStdString();
    ASSERT_EQ(book.Sheets.size(), 2u);
    const TWorkbookSheet &s = book.Sheets[0];
    EXPECT_EQ(s.Name, "Ringe");
    EXPECT_EQ(cellOf(s, "A1"), "t:Bäume & <Äste>");
    EXPECT_EQ(cellOf(s, "A2"), "n:12.25");
    EXPECT_EQ(cellOf(s, "A3"), "n:24.5");
    EXPECT_EQ(cellOf(s, "B4"), "n:43861");
    EXPECT_EQ(cellOf(s, "C5"), "t:TRUE");
    EXPECT_EQ(s.rows(), 5);
    // C5 is the furthest cell, giving 5 rows and 3 columns.
    EXPECT_EQ(s.columns(), 3);
    // The used range counts from A1, as the sheet numbers its rows and columns.
    EXPECT_EQ(book.Sheets[1].rows(), 10);
    EXPECT_EQ(book.Sheets[1].columns(), 28);
    // cellCount counts only the cells that hold something.
    EXPECT_EQ(book.Sheets[1].cellCount(), 1);
}

TEST(Workbook, CellFormsOfTheXlsxFormat)
{
    const TWorkbookSheet s = readOneSheet(
        // Inline strings, plain and in runs; phonetic readings are no part of the text.
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><r><t>ru</t></r><r><rPr/><t>ns</t></r>"
        "<rPh><t>x</t></rPh></is></c>"
        // Shared strings, one of them in runs.
        "<c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"s\"><v>0</v></c></row>"
        // A formula's text and number, an error, an ISO date, an empty formula.
        "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>A1&amp;\"!\"</f><v>inline!</v></c>"
        "<c r=\"B2\"><f>1+1</f><v>2</v></c><c r=\"C2\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"D2\" t=\"d\"><v>1900-01-01T12:00:00</v></c><c r=\"E2\"><f>X</f></c></row>"
        // Cells and rows without references count on from the last.
        "<row><c><v>1</v></c><c t=\"b\"><v>0</v></c><c r=\"E3\"><v>5</v></c><c><v>6</v></c></row>"
        // Rows out of order, a cell given twice: the later value counts.
        "<row r=\"6\"><c r=\"A6\"><v>60</v></c></row><row r=\"5\"><c r=\"A5\"><v>50</v></c>"
        "<c r=\"A5\"><v>51</v></c></row>",
        "<si><r><t>sha</t></r><r><t>red</t></r></si><si><t xml:space=\"preserve\"> one </t></si>");
    // B1 joins "ru" and "ns" and drops the phonetic "x"; C1 is shared item 1 with its blanks kept;
    // D1 joins item 0's runs. D2, noon of 1900-01-01, reads as 1.5 days. E2's formula has no
    // value, so the cell stays empty. The unreferenced third row follows row 2, its first cells
    // fill A3 and B3, and F3 follows the explicit E3.
    const std::vector<std::pair<QString, QString>> cells{
        {"A1", "t:inline"}, {"B1", "t:runs"},     {"C1", "t: one "},  {"D1", "t:shared"},
        {"A2", "t:inline!"}, {"B2", "n:2"},       {"C2", "t:#DIV/0!"}, {"D2", "n:1.5"},
        {"E2", ""},          {"A3", "n:1"},       {"B3", "t:FALSE"},  {"E3", "n:5"},
        {"F3", "n:6"},       {"A5", "n:51"},      {"A6", "n:60"}};
    for (const auto &[cell, value] : cells)
        EXPECT_EQ(cellOf(s, cell), value) << cell.toStdString();
    // Row 6, read before row 5, still sets the row count, and F3 sets the column count.
    EXPECT_EQ(s.rows(), 6);
    EXPECT_EQ(s.columns(), 6);
    // 14 cells: four in row 1, four in row 2 with E2 left out, four in row 3, then A5 once and A6.
    // The second A5 replaces the first instead of adding a cell.
    EXPECT_EQ(s.cellCount(), 14);
}

// The main part is found only through _rels/.rels, here at the absolute /book/main.xml. Sheet
// targets resolve against book/, or, when absolute, from the root with ".." taken out, so
// /sheets/../sheets/data.xml is sheets/data.xml. All elements use the x: prefix and the strict
// namespace.
TEST(Workbook, PackagesLaidOutOtherwiseAreFollowedByTheirRelationships)
{
    using workbooktest::Parts;
    // The workbook part elsewhere, absolute targets, a chart sheet, prefixed elements.
    const Parts parts{
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"a\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/"
         "officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
        {"book/main.xml",
         "<x:workbook xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\" "
         "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\"><x:sheets>"
         "<x:sheet name=\"Chart\" sheetId=\"2\" r:id=\"c\"/>"
         "<x:sheet name=\"Data\" sheetId=\"1\" r:id=\"d\"/></x:sheets></x:workbook>"},
        {"book/_rels/main.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"d\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/"
         "worksheet\" Target=\"/sheets/../sheets/data.xml\"/>"
         "<Relationship Id=\"c\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/"
         "chartsheet\" Target=\"charts/c.xml\"/></Relationships>"},
        {"sheets/data.xml",
         "<x:worksheet xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><x:sheetData>"
         "<x:row r=\"2\"><x:c r=\"B2\"><x:v>7.5</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
    };
    TWorkbook book;
    TFormatError error;
    // zipOf packs exactly the listed parts, without the layout workbookOf builds.
    ASSERT_TRUE(ReadXlsxData(workbooktest::zipOf(parts), "p.xlsx", book, &error))
        << error.text().toStdString();
    // The chartsheet is listed first but is no worksheet, so Data is the only sheet.
    ASSERT_EQ(book.Sheets.size(), 1u);
    EXPECT_EQ(book.Sheets[0].Name, "Data");
    EXPECT_EQ(cellOf(book.Sheets[0], "B2"), "n:7.5");
}

TEST(Workbook, DamagedAndCraftedWorkbooksAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    // oak.xlsx serves as a sound package for the truncated, sheet-count and part-count cases.
    const QByteArray oak = fileBytes(spreadsheetFixture("oak.xlsx"));
    // 3 MB of blanks inside the sheet pack into a few kilobytes.
    const QByteArray bomb = workbookOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                                       QByteArray(3 * 1024 * 1024, ' '));
    // The same package stating a small size for the sheet part: the unpacked bytes count.
    const QByteArray lying = workbooktest::withStatedSize(bomb, "xl/worksheets/sheet1.xml", 100);
    // A size beyond the limit is refused before anything is unpacked.
    const QByteArray huge =
        workbooktest::withStatedSize(workbookOf({}), "xl/worksheets/sheet1.xml", 0xF0000000u);
    // Each limits object changes one bound and keeps the defaults for the rest; under the defaults
    // the stated 0xF0000000 bytes exceed 256 MB, as the expected message shows.
    TWorkbookLimits small;
    small.maxPartBytes = 1024 * 1024;
    TWorkbookLimits fewCells;
    fewCells.maxCells = 3;
    TWorkbookLimits oneSheet;
    oneSheet.maxSheets = 1;
    TWorkbookLimits fewParts;
    fewParts.maxParts = 4;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        TWorkbookLimits limits;
        QString message;
    };
    // Against oak, 2 worksheets exceed maxSheets 1 and its 10 parts exceed maxParts 4; the two
    // rows hold 4 values against maxCells 3. XFE is column 16385, one past XFD, and row 1048577 is
    // one past the last row. Shared index 3 points past the single item.
    const std::vector<Case> cases{
        {"truncated", oak.left(oak.size() / 2), {},
         "The file is no .xlsx workbook, or it is truncated or damaged (Not a zip archive)."},
        {"zip bomb", bomb, small,
         "The workbook part xl/worksheets/sheet1.xml unpacks to more than 1 MB; the workbook is "
         "refused."},
        {"size stated falsely", lying, small, ""},
        {"size stated huge", huge, {},
         "The workbook part xl/worksheets/sheet1.xml unpacks to more than 256 MB; the workbook "
         "is refused."},
        {"billion cells", workbookOf("<row><c><v>1</v></c><c><v>2</v></c></row>"
                                     "<row><c><v>3</v></c><c><v>4</v></c></row>"),
         fewCells, "The workbook holds more texts and values than can be read; it is refused."},
        {"too many sheets", oak, oneSheet,
         "The workbook holds 2 worksheets, more than the 1 that are read; it is refused."},
        {"too many parts", oak, fewParts,
         "The workbook holds 10 parts, more than the 4 a workbook may hold; it is refused."},
        {"beyond the last column", workbookOf("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), {},
         "The worksheet part xl/worksheets/sheet1.xml names the cell \"XFE1\", which no "
         "worksheet has (line 2)."},
        {"beyond the last row", workbookOf("<row r=\"1048577\"/>"), {},
         "The worksheet part xl/worksheets/sheet1.xml names the row \"1048577\", which no "
         "worksheet has (line 2)."},
        {"shared text missing", workbookOf("<row><c t=\"s\"><v>3</v></c></row>", "<si><t>a</t></si>"),
         {}, "The cell A1 of the worksheet part xl/worksheets/sheet1.xml refers to a shared "
             "text the workbook does not hold."},
        {"a DTD",
         workbooktest::zipOf([] {
             // Starts from workbookParts' package with no sheet content and replaces its last
             // part, the sheet part named in the message, with a sheet that declares a DTD.
             workbooktest::Parts parts = workbooktest::workbookParts({});
             parts.back().second = "<?xml version=\"1.0\"?>\n<!DOCTYPE w [<!ENTITY a \"aa\">]>"
                                   "<worksheet><sheetData/></worksheet>";
             return parts;
         }()),
         {}, "The workbook part xl/worksheets/sheet1.xml declares a DTD; it is not read."},
        {"no workbook part", workbooktest::zipOf({{"a.txt", "x"}}), {},
         "The file is no .xlsx workbook: it holds no workbook part."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same w.xlsx in the temporary directory.
        const QString path = writeBytes(dir.filePath("w.xlsx"), c.bytes);
        TWorkbook book;
        TFormatError error;
        // c.limits is {} in most cases, which gives the default bounds.
        EXPECT_FALSE(ReadWorkbookFile(path, book, &error, c.limits));
        // A refused workbook keeps no sheets and no file name.
        EXPECT_TRUE(book.Sheets.empty());
        EXPECT_TRUE(book.FileName.isEmpty());
        // The error names the file by its base name, not by the temporary path.
        EXPECT_EQ(error.FileName, "w.xlsx");
        EXPECT_FALSE(error.Message.isEmpty());
        // An empty expected message only asks for some text, as for the falsely stated size.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error.Message, c.message);
        }
    }
}

TEST(Workbook, FilesThatAreNoWorkbookOrADamagedXlsAreRefused)
{
    QTemporaryDir dir;
    // The .xls twin of oak, cut in half or down to its first 512 bytes for the last two cases.
    const QByteArray xls = fileBytes(spreadsheetFixture("oak.xls"));
    struct Case
    {
        const char *name;
        QString file;
        QByteArray bytes;
        QString message;
    };
    // notes.xlsx holds plain text and gets the general message, not the .xlsx message that a cut
    // zip gets above; for the cut .xls files any message is accepted.
    const std::vector<Case> cases{
        {"text", "notes.xlsx", "Keycode;Species\n", "The file is no Excel workbook (.xlsx or .xls)."},
        {"empty", "empty.xls", "", "The file is no Excel workbook (.xlsx or .xls)."},
        {"truncated xls", "cut.xls", xls.left(xls.size() / 2), ""},
        {"xls header only", "head.xls", xls.left(512), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWorkbook book;
        TFormatError error;
        EXPECT_FALSE(ReadWorkbookFile(writeBytes(dir.filePath(c.file), c.bytes), book, &error));
        EXPECT_TRUE(book.Sheets.empty());
        // Here too the error carries the bare file name.
        EXPECT_EQ(error.FileName, c.file);
        EXPECT_FALSE(error.Message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error.Message, c.message);
        }
    }
    TWorkbook book;
    TFormatError error;
    // A path that cannot be opened gets a message of its own.
    EXPECT_FALSE(ReadWorkbookFile(dir.filePath("missing.xlsx"), book, &error));
    EXPECT_TRUE(error.Message.startsWith("The file cannot be opened"));
}

// Sheets are read by a quick scanner that leaves every form it does not know to the full
// XML reader; both give the same cells.
TEST(Workbook, TheQuickAndTheFullSheetReaderAgree)
{
    // Shared text 1 is empty, so a reference to it must give the same result from both readers.
    const std::vector<QString> shared{"eins", "", "drei"};
    const std::vector<std::pair<const char *, QByteArray>> sheets{
        {"plain", workbooktest::sheetXml("<row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"2\"><v>1.5</v></c>"
                                         "<c r=\"C1\" t=\"s\"><v>2</v></c></row><row r=\"3\">"
                                         "<c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"C3\"/></row>")},
        {"prefixes, blanks and quotes",
         "<?xml version='1.0' encoding='utf-8'?><x:worksheet xmlns:x='m'>\n <x:sheetData >\n"
         "  <x:row r='2' ><x:c r='B2' t='n' ><x:v > 7 </x:v ></x:c></x:row>\n </x:sheetData>"
         "</x:worksheet>"},
        {"formulas, inline texts, references",
         workbooktest::sheetXml("<row><c t=\"str\"><f>A1&amp;\"x\"</f><v>a&lt;b &#228;&#x263A;</v></c>"
                                "<c t=\"inlineStr\"><is><t xml:space=\"preserve\"> in </t><t>line</t>"
                                "</is></c><c><f t=\"shared\" si=\"0\"/><v>3</v></c>"
                                "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c>"
                                "<c t=\"d\"><v>2000-02-29</v></c><c><v></v></c><c><v>x1</v></c></row>")},
        {"rows and cells without references, twice given",
         workbooktest::sheetXml("<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C2\"><v>3</v>"
                                "</c><c><v>4</v></c><c r=\"C2\"><v>5</v></c></row>")},
        {"a comment (full reader)",
         workbooktest::sheetXml("<row><!-- note --><c><v>1</v></c></row>")},
        {"rich text (full reader)",
         workbooktest::sheetXml("<row><c t=\"inlineStr\"><is><r><rPr><b/></rPr><t>ri</t></r>"
                                "<r><t>ch</t></r><rPh><t>x</t></rPh></is></c></row>")},
        {"CDATA and line ends (full reader)",
         workbooktest::sheetXml("<row><c t=\"str\"><v><![CDATA[a<b]]></v></c><c t=\"str\">"
                                "<v>two\r\nlines</v></c></row>")},
        {"another encoding (full reader)",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData><row><c "
         "t=\"str\"><v>K\xf6ln</v></c></row></sheetData></worksheet>"},
        {"an empty sheet", workbooktest::sheetXml("")},
        {"no sheet data", "<worksheet/>"},
    };
    for (const auto &[name, xml] : sheets) {
        SCOPED_TRACE(name);
        TWorkbookSheet quick;
        TWorkbookSheet full;
        // Both readers start from the same budget of 100 and must spend the same amount of it on
        // each sheet.
        qint64 quickBudget = 100;
        qint64 fullBudget = 100;
        QString quickMessage;
        QString fullMessage;
        // The last argument picks the quick scanner (true) or the full XML reader (false).
        ASSERT_TRUE(ReadXlsxSheetXml(xml, {"s.xml", &shared, false, &quickBudget}, quick,
                                     &quickMessage, true))
            << quickMessage.toStdString();
        ASSERT_TRUE(ReadXlsxSheetXml(xml, {"s.xml", &shared, false, &fullBudget}, full,
                                     &fullMessage, false))
            << fullMessage.toStdString();
        EXPECT_EQ(cellsOf(quick), cellsOf(full));
        EXPECT_EQ(quickBudget, fullBudget);
        // The row counts must agree as well, also for the empty sheet and the one without
        // sheetData.
        EXPECT_EQ(quick.rows(), full.rows());
    }
    // A few of them in full.
    TWorkbookSheet sheet;
    qint64 budget = 100;
    QString message;
    // The third sheet read once more, to check its cells one by one.
    ASSERT_TRUE(ReadXlsxSheetXml(sheets[2].second, {"s.xml", &shared, false, &budget}, sheet,
                                 &message));
    // Entities decode, and B1's two t elements join with the leading blank kept. The shared
    // formula gives its value 3, and 2000-02-29 becomes day 36585. The empty v of G1 gives no
    // cell, and "x1" in an untyped cell stays a text.
    EXPECT_EQ(cellsOf(sheet), (QStringList{"A1=\"a<b ä☺\"", "B1=\" in line\"", "C1=3",
                                           "D1=\"TRUE\"", "E1=\"#N/A\"", "F1=36585", "H1=\"x1\""}));
}
