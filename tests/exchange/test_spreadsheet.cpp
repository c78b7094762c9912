// Records to spreadsheet tables and back: the columns of a worksheet as records, the
// table of records a spreadsheet export writes, its text, HTML and workbook files, and
// workbooks written and read back to the same records.
#include "testsupport.h"
#include "workbooktestutil.h"

#include "exchange/formaterror.h"
#include "exchange/sheettable.h"
#include "exchange/sheettablewriters.h"
#include "exchange/workbook.h"
#include "exchange/worksheetimport.h"
#include "exchange/xlsxreader.h"
#include "model/record.h"
#include "model/yearrule.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Appends each value as a ring with 1 and 1 as its counts, then sets Offset to the given first
// year. Key code and offset are the only other fields it sets.
std::unique_ptr<TRecord> seriesOf(const QString &keycode, int firstInternalYear,
                                  const std::vector<double> &values)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    for (double v : values)
        r->DData()->appendRing(v, 1, 1);
    r->DData()->Offset = firstInternalYear;
    return r;
}

// Count values rising by one from start. For example, 10 and 1 give 1 to 10.
std::vector<double> countingValues(int count, double start)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(start + i);
    return values;
}

// Non-owning pointers for the table builders; the vector of records must outlive every use of
// them.
std::vector<const TRecord *> pointers(const std::vector<std::unique_ptr<TRecord>> &records)
{
    std::vector<const TRecord *> out;
    for (const auto &r : records)
        out.push_back(r.get());
    return out;
}

// Fixture files live under formats/spreadsheet in the test data folder.
QString spreadsheetFixture(const QString &name)
{
    return QDir(testsupport::testDataDir()).filePath(QStringLiteral("formats/spreadsheet/") + name);
}

// Wraps the sheet XML in a workbook, reads it back, and returns the first sheet. If there is none,
// it returns an empty sheet, so later checks fail instead of indexing nothing.
TWorkbookSheet sheetFrom(const QByteArray &sheetData)
{
    TWorkbook book;
    TFormatError error;
    EXPECT_TRUE(ReadXlsxData(workbooktest::workbookOf(sheetData), "t.xlsx", book, &error))
        << error.text().toStdString();
    return book.Sheets.empty() ? TWorkbookSheet() : book.Sheets.front();
}

// Column values as a sheet's XML: one row per entry, "" for an empty cell, text cells
// marked with a leading "'".
QByteArray columnXml(const std::vector<QString> &cells, const QByteArray &column = "A")
{
    // An empty entry writes no row at all, but later rows still take their position as row number.
    // {"'x", "", "", "5"} therefore puts 5 in A4. Numbers go into <v>, texts into an inline string
    // cell.
    QByteArray xml;
    for (size_t i = 0; i < cells.size(); ++i) {
        const QByteArray ref = column + QByteArray::number(qulonglong(i + 1));
        if (cells[i].isEmpty())
            continue;
        if (cells[i].startsWith('\''))
            xml += "<row r=\"" + QByteArray::number(qulonglong(i + 1)) + "\"><c r=\"" + ref +
                   "\" t=\"inlineStr\"><is><t>" + cells[i].mid(1).toUtf8() + "</t></is></c></row>";
        else
            xml += "<row r=\"" + QByteArray::number(qulonglong(i + 1)) + "\"><c r=\"" + ref +
                   "\"><v>" + cells[i].toUtf8() + "</v></c></row>";
    }
    return xml;
}

// The row of each role, in the order ignore, key code, species, location, end year. -1 means the
// role has no row, and rows count from 1 as the cases use them.
TWorksheetRoles rolesOf(int ignore, int keycode, int species, int location, int date)
{
    TWorksheetRoles roles;
    roles.rows = {ignore, keycode, species, location, date};
    return roles;
}

} // namespace

TEST(WorksheetImport, EachColumnBecomesARecord)
{
    struct Case
    {
        const char *name;
        std::vector<QString> cells;
        TWorksheetRoles roles;
        QString keycode;
        QString species;
        int endYear;
        std::vector<double> rings;
    };
    // Key code in row 1, species in row 2, end year in row 3, then twenty rings from 10 to 200 in
    // rows 4 to 23.
    std::vector<QString> twenty{"'K1", "'QUSP", "1990"};
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(QString::number(i * 10));
    const std::vector<Case> cases{
        {"key code, species and end year above 20 rings", twenty, rolesOf(-1, 1, 2, -1, 3),
         "K1", "QUSP", 1990, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150,
                              160, 170, 180, 190, 200}},
        // Without roles the first ring falls on the year after the first row's number.
        {"no roles", {"5", "6", "7"}, {}, "Sheet1_1", "", 4, {5, 6, 7}},
        {"rings from row 4", {"'x", "", "", "5", "6"}, rolesOf(-1, 1, -1, -1, -1), "x", "", 6,
         {5, 6}},
        // Texts that are no numbers add nothing; a decimal comma reads; a 0 is a missing ring.
        {"texts and commas", {"'a", "'12,5", "0", "'n/a", "3.25"}, rolesOf(-1, 1, -1, -1, -1),
         "a", "", 5, {12.5, 0, 3.25}},
        {"ignored row", {"999", "1", "2"}, rolesOf(1, -1, -1, -1, -1), "Sheet1_1", "", 4, {1, 2}},
        {"end year no integer", {"1990.5", "1", "2"}, rolesOf(-1, -1, -1, -1, 1), "Sheet1_1", "",
         4, {1, 2}},
        {"end year as text across 0", {"'-12", "1", "2", "3"}, rolesOf(-1, -1, -1, -1, 1),
         "Sheet1_1", "", -12, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TWorkbookSheet sheet = sheetFrom(columnXml(c.cells));
        // Columns count from 1, so 1 is column A.
        const auto record = WorksheetColumnRecord(sheet, 1, c.roles);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Keycode, c.keycode);
        EXPECT_EQ(record->Species, c.species);
        EXPECT_EQ(record->DData()->Date(false), c.endYear);
        EXPECT_EQ(record->DData()->Data.values(), c.rings);
        // Every ring read from a sheet counts one member.
        EXPECT_EQ(record->DData()->Members.values(), std::vector<int32_t>(c.rings.size(), 1));
        EXPECT_TRUE(record->DData()->listsConsistent());
        // A column gives a record with a single version.
        EXPECT_EQ(record->versionCount(), 1);
    }
    // A key code alone still makes a record, without rings; a column without a value
    // gives none.
    const auto keyOnly = WorksheetColumnRecord(sheetFrom(columnXml({"'K"})), 1, rolesOf(-1, 1, -1, -1, -1));
    ASSERT_TRUE(keyOnly);
    EXPECT_EQ(keyOnly->Keycode, "K");
    EXPECT_EQ(keyOnly->DData()->length(), 0);
    // The only value is in column C, so column 2 (B) is empty and gives no record.
    EXPECT_FALSE(WorksheetColumnRecord(sheetFrom(columnXml({"1"}, "C")), 2, {}));
    // A row named by several roles shows the last.
    TWorksheetRole role;
    // Row 2 is both the ignored row and the key code row, row 3 the location, and row 1 has no
    // role. A row of 0 matches nothing, even when every role names it.
    const TWorksheetRoles roles = rolesOf(2, 2, -1, 3, -1);
    ASSERT_TRUE(roles.roleOfRow(2, &role));
    EXPECT_EQ(role, TWorksheetRole::Keycode);
    EXPECT_FALSE(roles.roleOfRow(1, &role));
    EXPECT_FALSE(rolesOf(0, 0, 0, 0, 0).roleOfRow(0, &role));
}

// The workbook LibreOffice saved, imported with its four header rows.
TEST(WorksheetImport, TheSavedWorkbookGivesItsRecords)
{
    // The same document saved as .xlsx and .xls must give the same records with key code, species,
    // location and end year in rows 1 to 4.
    for (const QString name : {"oak.xlsx", "oak.xls"}) {
        SCOPED_TRACE(name.toStdString());
        TWorkbook book;
        ASSERT_TRUE(ReadWorkbookFile(spreadsheetFixture(name), book, nullptr));
        const TRecordList records = WorksheetRecords(book.Sheets[0], rolesOf(-1, 1, 2, 3, 4));
        ASSERT_EQ(records.size(), 4u);
        struct Expected
        {
            QString keycode;
            QString species;
            QString location;
            int endYear;
            int rings;
            double last;
        };
        const std::vector<Expected> expected{{"OAK01", "QUSP", "Köln", 1990, 20, 92.3},
                                             {"OAK02", "QURO", "Köln", 1988, 9, 64.75},
                                             // The end year is a formula's value.
                                             {"Oak_3", "PCAB", "Zürich", 1995, 3, 190.25},
                                             {"OAK04", "QUSP", "Köln", -12, 5, 15}};
        for (size_t i = 0; i < expected.size(); ++i) {
            const TRecord &r = *records[i];
            EXPECT_EQ(r.Keycode, expected[i].keycode);
            EXPECT_EQ(r.Species, expected[i].species);
            EXPECT_EQ(r.Location, expected[i].location);
            EXPECT_EQ(r.DData()->Date(false), expected[i].endYear);
            ASSERT_EQ(r.DData()->length(), expected[i].rings);
            EXPECT_EQ(r.DData()->Data.values().back(), expected[i].last);
        }
        // OAK01's nineteenth ring reads as 0, and OAK04's second ring as 12.5.
        EXPECT_EQ(records[0]->DData()->Data.values()[18], 0);
        EXPECT_EQ(records[3]->DData()->Data.values()[1], 12.5);

        // Without a date row the formula's value is the first ring, and the rows place
        // the years: a formula read as nothing would move the later rings a year back.
        const TRecordList undated = WorksheetRecords(book.Sheets[0], rolesOf(-1, 1, 2, 3, -1));
        ASSERT_EQ(undated.size(), 4u);
        const TDendroData *third = undated[2]->DData();
        EXPECT_EQ(third->Data.values(), (std::vector<double>{1995, 200, 210.5, 190.25}));
        EXPECT_EQ(third->Date(false), 4 + 4);
    }
}

// Formula results in the middle of ring columns, and texts that fill several records of
// the shared-text table: the .xls and the .xlsx LibreOffice saved from one document give
// the same cells and the same records.
TEST(WorksheetImport, FormulaResultsGiveTheSameRecordsFromBothFormats)
{
    // books[0] is read from the .xlsx and books[1] from the .xls.
    std::vector<TWorkbook> books(2);
    for (size_t i = 0; i < books.size(); ++i) {
        const QString name = i == 0 ? "formulas.xlsx" : "formulas.xls";
        TFormatError error;
        ASSERT_TRUE(ReadWorkbookFile(spreadsheetFixture(name), books[i], &error))
            << error.text().toStdString();
        ASSERT_EQ(books[i].Sheets.size(), 2u) << name.toStdString();
    }
    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(books[0].Sheets[s].Name.toStdString());
        EXPECT_EQ(books[1].Sheets[s].Name, books[0].Sheets[s].Name);
        // Both formats must give identical cells on both sheets, not only identical records.
        EXPECT_EQ(workbooktest::cellsOf(books[1].Sheets[s]),
                  workbooktest::cellsOf(books[0].Sheets[s]));
    }
    const TWorkbookSheet &rings = books[1].Sheets[0];
    const std::vector<std::pair<QString, QString>> cells{
        {"A4", "n:121.5"}, {"A6", "n:140"},  {"B3", "t:55,5"},    {"B5", "n:61"},
        {"C3", "t:TRUE"},  {"C5", ""},       {"C9", "t:#DIV/0!"}, {"B7", "t:" + QString(300, 'x')}};
    for (const auto &[cell, value] : cells)
        EXPECT_EQ(workbooktest::cellOf(rings, cell), value) << cell.toStdString();
    EXPECT_EQ(workbooktest::cellOf(books[1].Sheets[1], "A2"),
              "t:Probe 001 " + QString("Kölner Eiche ").repeated(3) + "x");
    // Row 250 holds Probe 249, so row 2 holds the first probe. Texts near the end of the
    // shared-text table and texts outside Latin-1 must read too.
    EXPECT_EQ(workbooktest::cellOf(books[1].Sheets[1], "A250"),
              "t:Probe 249 " + QString("Kölner Eiche ").repeated(3) + QString(9, 'x'));
    EXPECT_EQ(workbooktest::cellOf(books[1].Sheets[1], "A241"),
              "t:Probe 240 " + QString("Кёльнский дуб ").repeated(3));

    // Key codes in row 1 and no date row, so both formats place the years by rows alike.
    const TRecordList fromXlsx = WorksheetRecords(books[0].Sheets[0], rolesOf(-1, 1, -1, -1, -1));
    const TRecordList fromXls = WorksheetRecords(rings, rolesOf(-1, 1, -1, -1, -1));
    ASSERT_EQ(fromXls.size(), 3u);
    ASSERT_EQ(fromXlsx.size(), fromXls.size());
    for (size_t i = 0; i < fromXls.size(); ++i) {
        EXPECT_EQ(fromXls[i]->Keycode, fromXlsx[i]->Keycode);
        EXPECT_EQ(fromXls[i]->DData()->Data.values(), fromXlsx[i]->DData()->Data.values());
        EXPECT_EQ(fromXls[i]->DData()->Date(false), fromXlsx[i]->DData()->Date(false));
    }
    // The first ring column reads as eight rings, with formula results among them.
    EXPECT_EQ(fromXls[0]->DData()->Data.values(),
              (std::vector<double>{100, 110.5, 121.5, 130, 140, 150, 160, 170}));
}

TEST(SheetTable, RecordColumnsRingByRingAndYearByYear)
{
    std::vector<std::unique_ptr<TRecord>> three;
    three.push_back(seriesOf("A", 1900, countingValues(10, 1)));
    three.push_back(seriesOf("B", 1900, countingValues(20, 1)));
    three.push_back(seriesOf("C", 1900, countingValues(15, 1)));
    TSheetTableOptions options;
    options.header[size_t(TSheetHeaderField::Keycode)] = true;
    options.header[size_t(TSheetHeaderField::Length)] = true;
    // Two header rows (key code and length) above 20 ring rows, since B is the longest: 2 + 20 =
    // 22 rows. cell takes row, then column.
    TSheetTable table = TSheetTable::recordColumns(pointers(three), options);
    EXPECT_EQ(table.columns(), 3);
    EXPECT_EQ(table.headerRows(), 2);
    EXPECT_EQ(table.rows(), 22);
    EXPECT_EQ(table.cell(0, 1).text, "B");
    EXPECT_TRUE(table.cell(1, 1).isNumber);
    EXPECT_EQ(table.cell(1, 1).number, 20);
    // Row 11 holds A's tenth ring, 10. Rows 12 to 21 are empty because A has only ten rings.
    EXPECT_EQ(table.cell(11, 0).text, "10");
    for (int row = 12; row < 22; ++row)
        EXPECT_TRUE(table.cell(row, 0).isEmpty()) << row;
    EXPECT_EQ(table.cell(21, 1).text, "20");

    // Year by year from the earliest first year to the latest last year.
    std::vector<std::unique_ptr<TRecord>> two;
    two.push_back(seriesOf("E", 1900, countingValues(51, 100)));
    two.push_back(seriesOf("L", 1940, countingValues(61, 200)));
    // The options are reset, so this table has no header rows and its row 0 is the earliest year.
    options = {};
    options.useDates = true;
    table = TSheetTable::recordColumns(pointers(two), options);
    // E runs from 1900 to 1950 and L from 1940 to 2000, so the rows cover 1900 to 2000: 101 rows.
    // Row 50 is 1950, E's last value 100 + 50 = 150, and row 100 is 2000, L's last value 200 + 60
    // = 260.
    EXPECT_EQ(table.rows(), 101);
    EXPECT_EQ(table.cell(50, 0).number, 150);
    EXPECT_TRUE(table.cell(51, 0).isEmpty());
    EXPECT_TRUE(table.cell(39, 1).isEmpty());
    EXPECT_EQ(table.cell(40, 1).number, 200);
    EXPECT_EQ(table.cell(100, 1).number, 260);

    // Across year 0 a row per year that the series has, none for a year 0 that the
    // calendar lacks; the years shown follow the setting.
    two.clear();
    // Z starts at offset -2 with five rings, so it spans -2 to 2 in the year-zero calendar.
    // useDates is still on from above, and the two year headers make 2 + 5 rows.
    two.push_back(seriesOf("Z", -2, {1, 2, 3, 4, 5}));
    options.header[size_t(TSheetHeaderField::StartYear)] = true;
    options.header[size_t(TSheetHeaderField::EndYear)] = true;
    table = TSheetTable::recordColumns(pointers(two), options);
    EXPECT_EQ(table.rows(), 2 + 5);
    // Without year zero the shown first year is -3 and the last 2. With year zero, below, the
    // first year shows as -2.
    EXPECT_EQ(table.cell(0, 0).text, "-3");
    EXPECT_EQ(table.cell(1, 0).text, "2");
    options.useYearZero = true;
    table = TSheetTable::recordColumns(pointers(two), options);
    EXPECT_EQ(table.cell(0, 0).text, "-2");

    // No records: an empty table.
    EXPECT_EQ(TSheetTable::recordColumns({}, options).rows(), 0);
}

TEST(SheetTable, ValueTexts)
{
    // Each case gives a value, whether integers are wanted, and the expected text. Integers round
    // halves to even, so 12.5 gives 12, 13.5 gives 14 and -0.5 gives 0. Other values keep at most
    // five significant digits, so 123.456 gives 123.46 and 12345.6 gives 12346.
    const std::vector<std::tuple<double, bool, QString>> cases{
        {12.5, true, "12"},   {13.5, true, "14"},    {-0.5, true, "0"},
        {12.5, false, "12.5"}, {123.456, false, "123.46"}, {1234.5, false, "1234.5"},
        {0, false, "0"},      {12345.6, false, "12346"}};
    for (const auto &[value, integers, text] : cases)
        EXPECT_EQ(TSheetTable::valueText(value, integers), text) << value;
    // In the user's locale, without group separators.
    const QLocale before;
    // setDefault changes the default locale for the whole process, so the earlier one is restored
    // before the test ends.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TSheetTable::valueText(1234.5, false), "1234,5");
    QLocale::setDefault(before);
}

TEST(SheetTable, DelimitedAndHtmlFiles)
{
    std::vector<std::unique_ptr<TRecord>> records;
    // A key code with a comma, one with quotes, one with HTML characters and no rings, and a
    // species with a line end: each needs quoting or escaping in some output.
    records.push_back(seriesOf("A,1", 1900, {12.5, 3}));
    records.push_back(seriesOf("say \"B\"", 1900, {7}));
    records.push_back(seriesOf("<C&D>", 1900, {}));
    records[0]->Species = QStringLiteral("Eiche\nalt");
    TSheetTableOptions options;
    options.header[size_t(TSheetHeaderField::Keycode)] = true;
    options.header[size_t(TSheetHeaderField::Species)] = true;
    const TSheetTable table = TSheetTable::recordColumns(pointers(records), options);

    // A field holding the delimiter, a quote or a line end is quoted, and inner quotes are
    // doubled. "A,1" stays bare with tabs but is quoted with commas, empty cells are empty fields,
    // and each row ends in CRLF.
    EXPECT_EQ(SheetTableDelimited(table, '\t').toStdString(),
              "A,1\t\"say \"\"B\"\"\"\t<C&D>\r\n"
              "\"Eiche\nalt\"\t\t\r\n"
              "12.5\t7\t\r\n"
              "3\t\t\r\n");
    EXPECT_EQ(SheetTableDelimited(table, ',').toStdString(),
              "\"A,1\",\"say \"\"B\"\"\",<C&D>\r\n"
              "\"Eiche\nalt\",,\r\n"
              "12.5,7,\r\n"
              "3,,\r\n");
    // A decimal comma stays inside its field.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With a German default locale, 12.5 is written as "12,5" and quoted so that its comma does
    // not split the field.
    EXPECT_TRUE(SheetTableDelimited(table, ',').contains("\r\n\"12,5\",7,\r\n"));
    QLocale::setDefault(before);

    // Text is escaped for HTML. The header row has an empty corner cell, then the column letters,
    // and each data row starts with its table row number counted from 1: row 4 holds A's second
    // ring, 3.
    const QByteArray html = SheetTableHtml(table, "Export & more");
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains("<title>Export &amp; more</title>"));
    EXPECT_TRUE(html.contains("<tr><th></th><th>A</th><th>B</th><th>C</th></tr>"));
    EXPECT_TRUE(html.contains("<tr><td>1</td><td>A,1</td><td>say &quot;B&quot;</td>"
                              "<td>&lt;C&amp;D&gt;</td></tr>"));
    EXPECT_TRUE(html.contains("<tr><td>4</td><td>3</td><td></td><td></td></tr>"));

    // The header list: one row per record under its captions.
    const TSheetTable list = TSheetTable::headerList(pointers(records), false);
    // Six columns per record: key code, length, start year, end year, location and species. A with
    // two rings from 1900 shows 1900 and 1901 and an empty location.
    EXPECT_EQ(list.rows(), 3);
    EXPECT_EQ(list.columns(), 6);
    EXPECT_TRUE(SheetTableDelimited(list, '\t').startsWith("A,1\t2\t1900\t1901\t\t\"Eiche\nalt\"\r\n"));
    EXPECT_TRUE(SheetTableHtml(list, "h").contains(
        "<tr><th>Keycode</th><th>Length</th><th>Start Year</th><th>End year</th>"
        "<th>Location</th><th>Species</th></tr>"));
}

// Written as a workbook and read back, ring by ring and year by year, the records come
// back as they were: years across 0, thousandths, missing rings, 1 and 3,000 rings.
TEST(SheetTable, WorkbooksWrittenAndReadBackGiveTheSameRecords)
{
    std::vector<std::unique_ptr<TRecord>> records;
    // Nine rings from -6, crossing year 0, with 0 for missing rings.
    records.push_back(seriesOf("ACROSS0", -6, {10.5, 0, 12.3, 13.4, 0, 15.6, 16.7, 17.8, 0}));
    std::vector<double> thousandths;
    for (int i = 0; i < 3000; ++i)
        thousandths.push_back((1000 + (i * 37) % 2000) / 10.0);
    records.push_back(seriesOf("LONG3000", -1499, thousandths));
    records.push_back(seriesOf("ONE", 1995, {42.1}));
    records[0]->Species = QStringLiteral("QUSP");
    records[1]->Location = QStringLiteral("Müllheim");
    QTemporaryDir dir;
    for (const bool yearZero : {false, true}) {
        for (const bool dates : {false, true}) {
            SCOPED_TRACE(testing::Message() << "year 0 " << yearZero << ", dates " << dates);
            TSheetTableOptions options;
            options.useDates = dates;
            options.useYearZero = yearZero;
            // Row 1 is the key code, then end year, location and species, which is the order of
            // the roles passed to WorksheetRecords below.
            for (const TSheetHeaderField f : {TSheetHeaderField::Keycode, TSheetHeaderField::EndYear,
                                              TSheetHeaderField::Location, TSheetHeaderField::Species})
                options.header[size_t(f)] = true;
            const QString path = dir.filePath("t.xlsx");
            QString message;
            ASSERT_TRUE(WriteSheetTableXlsx(TSheetTable::recordColumns(pointers(records), options),
                                            path, &message))
                << message.toStdString();
            TWorkbook book;
            TFormatError error;
            ASSERT_TRUE(ReadWorkbookFile(path, book, &error)) << error.text().toStdString();
            TExchangeSettings settings;
            // The sheet is read in the same calendar it was written in, so offsets must match
            // exactly in all four passes.
            settings.UseYearZero = yearZero;
            const TRecordList back =
                WorksheetRecords(book.Sheets[0], rolesOf(-1, 1, 4, 3, 2), settings);
            ASSERT_EQ(back.size(), records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(back[i]->Keycode, records[i]->Keycode);
                EXPECT_EQ(back[i]->Species, records[i]->Species);
                EXPECT_EQ(back[i]->Location, records[i]->Location);
                EXPECT_EQ(back[i]->DData()->Offset, records[i]->DData()->Offset);
                EXPECT_EQ(back[i]->DData()->Data.values(), records[i]->DData()->Data.values());
            }
        }
    }
}

TEST(SheetTable, AWorkbookHoldsTheTableFromA1)
{
    std::vector<std::unique_ptr<TRecord>> records;
    // Thirty records with one ring each, wider than the 26 single-letter columns.
    for (int i = 1; i <= 30; ++i)
        records.push_back(seriesOf(QStringLiteral("R%1").arg(i), 1900, {double(i)}));
    TSheetTableOptions options;
    options.header[size_t(TSheetHeaderField::Keycode)] = true;
    options.integers = true;
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.xlsx");
    QString message;
    ASSERT_TRUE(WriteSheetTableXlsx(TSheetTable::recordColumns(pointers(records), options), path,
                                    &message));
    TWorkbook book;
    ASSERT_TRUE(ReadWorkbookFile(path, book, nullptr));
    const TWorkbookSheet &sheet = book.Sheets[0];
    // The 28th record's key code lands in AB1.
    EXPECT_EQ(sheet.cell(1, 28).text, "R28");
    EXPECT_EQ(sheet.cell(2, 28).number, 28);
    // One header row and one ring row, thirty columns, with no blank rows or columns before the
    // table.
    EXPECT_EQ(sheet.rows(), 2);
    EXPECT_EQ(sheet.columns(), 30);
    // The written file can be read by other users.
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wide.xlsx"});

    // A folder that cannot be written to leaves a message and no file.
    EXPECT_FALSE(WriteSheetTableXlsx(TSheetTable::recordColumns(pointers(records), options),
                                     dir.filePath("no/such/folder/w.xlsx"), &message));
    // The message names the file it could not write.
    EXPECT_TRUE(message.startsWith("The file ")) << message.toStdString();
}
