// The spreadsheet import window (a workbook's sheets, row roles, importing the columns of
// the shown sheet), the spreadsheet export window (the table of dragged records, and its
// workbook, text and HTML files), and the menu entries of these and the VIASDAQ import.
#include "../workbooktestutil.h"
#include "exchangeuitestutil.h"
#include "testsupport.h"

#include "base/progress.h"
#include "exchange/ui/excelfileview.h"
#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importvdaqwindow.h"
#include "exchange/workbook.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/extregistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using exchangeui::dragFromTree;
using exchangeui::dropOn;
using exchangeui::selectInTree;
using exchangeui::series;

namespace {

using workbooktest::fileBytes;
using workbooktest::spreadsheetFixture;

// Lists every record of the project in tree order with duplicates kept, so a second OAK01 from an
// import shows up.
QStringList keycodesOf(const TF_Project &w)
{
    QStringList out;
    for (const TRecord *r : w.Project()->Tree().allRecords())
        out.append(r->Keycode);
    return out;
}

QString gridText(const QTableView *grid, int row, int column)
{
    // Reads the cell's display text through the view's model; an empty cell gives "".
    return grid->model()->index(row, column).data().toString();
}

QString rowCaption(const QTableView *grid, int row)
{
    // The vertical header caption is the row number, or the name of the role set on that row.
    return grid->model()->headerData(row, Qt::Vertical).toString();
}

// Forgets what earlier tests stored for a window.
void forgetValues(const QString &prefix)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // Names are matched case-insensitively, so every stored value of the window goes whatever its
    // case; Flush makes the deletions visible to a window opened later in the same test.
    for (const QString &name : store.GetValueNames()) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            store.DeleteValue(name);
    }
    store.CloseKey();
    store.Flush();
}

void triggerRole(TWorkSheet *sheet, int row, const QString &action)
{
    // The action is found by its object name in the menu of that row's number, and triggering it
    // has the same effect as picking it from the menu.
    sheet->roleMenuFor(row)->findChild<QAction *>(action)->trigger();
}

struct ImportExcelFixture
{
    ImportExcelFixture()
    {
        Globals().reset();
        // Stored roles and the last path from other tests would otherwise preset the window.
        forgetValues(QStringLiteral("ExcelImport"));
        target.AddItem(nullptr, series(QStringLiteral("OAK01"), 1950, {100, 110}));
        // Cleared after the seed record is added, so a later true can only come from an import.
        target.Changed = false;
        window.setProgress(&progress);
        // Imports go into the fixture's own project window rather than whatever window is active.
        window.setTargetSource([this] { return static_cast<IProjectWindow *>(&target); });
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    // Declared last, so it is destroyed first, before the project and progress it points at.
    TF_ImportExcel window;
};

} // namespace

TEST(ImportExcel, TheWorkbookShowsItsSheetsAndTheRolesOfRows)
{
    ImportExcelFixture f;
    f.window.show();
    // Works on a copy inside the temporary folder, so the path the window stores lies in that
    // folder.
    const QString oak = workbooktest::copyInto(f.dir, spreadsheetFixture("oak.xlsx"), "oak.xlsx");
    f.window.selectPath(oak);
    TExcelFile *view = f.window.ExcelFile;
    ASSERT_EQ(view->worksheetCount(), 2);
    EXPECT_EQ(view->PC->tabText(0), "Oak");
    EXPECT_EQ(view->PC->tabText(1), "Notes");
    EXPECT_EQ(view->ActiveWorksheet(), 0);
    TWorkSheet *grid = view->worksheet(0);
    EXPECT_EQ(grid->Rows(), 24);
    EXPECT_EQ(grid->Columns(), 4);
    // Column headers are letters: index 3 is "D".
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), "D");
    EXPECT_EQ(gridText(grid, 0, 0), "OAK01");
    EXPECT_EQ(gridText(grid, 4, 0), "123.45");
    EXPECT_EQ(gridText(grid, 0, 2), "");
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 16);

    // Roles from the menu of the row numbers; a role names one row.
    triggerRole(grid, 1, "PM_Keycode");
    // Row numbers passed to the role menus are 1-based, while header sections are 0-based: setting
    // Keycode on row 2 moves it off row 1, and section 0 shows plain "1" again.
    triggerRole(grid, 2, "PM_Species");
    triggerRole(grid, 2, "PM_Keycode");
    EXPECT_EQ(rowCaption(grid, 0), "1");
    EXPECT_EQ(view->roles().row(TWorksheetRole::Keycode), 2);
    // A row of two roles shows the later; the roles hold for every sheet.
    EXPECT_EQ(rowCaption(grid, 1), "Species");
    EXPECT_EQ(rowCaption(view->worksheet(1), 1), "Species");
    // The reset is picked on row 5, yet it clears every role: section 1 falls back to "2".
    triggerRole(grid, 5, "PM_ResetHeaderFields");
    EXPECT_EQ(rowCaption(grid, 1), "2");

    // Selecting the shown workbook again does not read it again.
    triggerRole(grid, 1, "PM_Keycode");
    // Picking the folder empties the view; picking the workbook again reads it anew.
    f.window.selectPath(f.dir.path());
    EXPECT_EQ(view->worksheetCount(), 0);
    f.window.selectPath(oak);
    TWorkSheet *shown = view->worksheet(0);
    // A change event with the same path keeps the same worksheet object, which shows the file was
    // not read again.
    f.window.VETChange();
    EXPECT_EQ(view->worksheet(0), shown);
    f.window.close();
}

TEST(ImportExcel, ImportMakesARecordOfEveryColumnOfTheShownSheet)
{
    ImportExcelFixture f;
    f.window.show();
    const QString oak = workbooktest::copyInto(f.dir, spreadsheetFixture("oak.xlsx"), "oak.xlsx");
    f.window.selectPath(oak);
    TWorkSheet *grid = f.window.ExcelFile->worksheet(0);
    triggerRole(grid, 1, "PM_Keycode");
    triggerRole(grid, 2, "PM_Species");
    triggerRole(grid, 3, "PM_Location");
    triggerRole(grid, 4, "PM_Date");

    QTest::mouseClick(f.window.BB_Import, Qt::LeftButton);
    // OAK01 is in the project already: no question is asked.
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
    // Row 1 holds the keycodes; column 3's keycode cell is empty, so that record is named after
    // the sheet and column number, Oak_3. The existing OAK01 is simply duplicated.
    EXPECT_EQ(keycodesOf(f.target), (QStringList{"OAK01", "OAK01", "OAK02", "Oak_3", "OAK04"}));
    EXPECT_TRUE(f.target.Changed);
    EXPECT_EQ(f.progress.action(), "Importing records from Excel worksheet...");
    // The info text begins with a line break before the count.
    EXPECT_EQ(f.progress.info(), "\r\n4 records imported.");
    // Index 0 is the seed record, so index 1 is the first imported one.
    const TRecord *oak1 = f.target.Project()->Tree().allRecords()[1];
    EXPECT_EQ(oak1->Header, QStringList{"Import_Excel=" + oak});
    EXPECT_EQ(oak1->Species, "QUSP");
    EXPECT_EQ(oak1->Location, "Köln");
    // Four of the 24 rows carry roles, so each column gives 20 values; the row given the Date role
    // supplies the date, 1990.
    EXPECT_EQ(oak1->DData()->Date(), 1990);
    EXPECT_EQ(oak1->DData()->length(), 20);
    EXPECT_FALSE(oak1->GUID.isEmpty());

    // The second sheet, without roles.
    f.window.ExcelFile->resetRoles();
    f.window.ExcelFile->PC->setCurrentIndex(1);
    EXPECT_EQ(f.window.Import(f.window.target()), 2);
    EXPECT_EQ(keycodesOf(f.target).mid(5), (QStringList{"Notes_1", "Notes_2"}));
    f.window.close();
}

TEST(ImportExcel, DamagedWorkbooksAreRefusedAndNothingIsImported)
{
    ImportExcelFixture f;
    const QByteArray oak = fileBytes(spreadsheetFixture("oak.xlsx"));
    struct Case
    {
        QString file;
        QByteArray bytes;
        QString message;
    };
    // The first case is cut to 3000 bytes so it is no longer a zip archive. The second states a
    // size of 0xF0000000 for one part, above the 256 MB limit. The third has no fixed text, so
    // only the refusal is checked.
    const std::vector<Case> cases{
        {"cut.xlsx", oak.left(3000),
         "cut.xlsx: The file is no .xlsx workbook, or it is truncated or damaged (Not a zip "
         "archive)."},
        // A sheet that would unpack to 4 GB.
        {"bomb.xlsx",
         workbooktest::withStatedSize(workbooktest::workbookOf({}), "xl/worksheets/sheet1.xml",
                                      0xF0000000u),
         "bomb.xlsx: The workbook part xl/worksheets/sheet1.xml unpacks to more than 256 MB; "
         "the workbook is refused."},
        {"overread.xls", fileBytes(spreadsheetFixture("overread.xls")), ""},
    };
    f.window.show();
    // The folder tree lists the files as they are when it first reads the folder.
    for (const Case &c : cases)
        workbooktest::writeBytes(f.dir.filePath(c.file), c.bytes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        f.window.selectPath(f.dir.filePath(c.file));
        EXPECT_EQ(f.window.ExcelFile->worksheetCount(), 0);
        EXPECT_TRUE(f.window.L_Problems->isVisible());
        // An empty message means only the visible problem label is checked, not its words.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f.window.L_Problems->text().toStdString(), c.message.toStdString());
        }
        // The import button is disabled, and calling Import directly also gives 0, so neither path
        // imports.
        EXPECT_FALSE(f.window.BB_Import->isEnabled());
        EXPECT_EQ(f.window.Import(f.window.target()), 0);
    }
    // After all three refusals the project still holds only its seed record and is unchanged.
    EXPECT_EQ(keycodesOf(f.target), QStringList{"OAK01"});
    EXPECT_FALSE(f.target.Changed);
    f.window.close();
}

TEST(ImportExcel, RolesAndTheLastPathAreKept)
{
    ImportExcelFixture f;
    f.window.show();
    const QString oak = workbooktest::copyInto(f.dir, spreadsheetFixture("oak.xls"), "oak.xls");
    f.window.selectPath(oak);
    triggerRole(f.window.ExcelFile->worksheet(0), 3, "PM_Date");
    // Closing the window writes the roles and the last path to the store.
    f.window.close();
    TExtRegistry store;
    store.OpenKey(QString(), true);
    EXPECT_EQ(store.ReadString("ExcelImport_LastPath", QString()), oak);
    // The Date role on row 3 is stored under HeaderFields4. Another role, left unset, is stored as
    // -1 rather than being absent, since the read default here is 0.
    EXPECT_EQ(store.ReadInteger("ExcelImport_HeaderFields4", 0), 3);
    EXPECT_EQ(store.ReadInteger("ExcelImport_HeaderFields1", 0), -1);
    store.CloseKey();
    TF_ImportExcel again;
    again.show();
    EXPECT_EQ(again.ExcelFile->roles().row(TWorksheetRole::Date), 3);
    // A new window restores the roles but opens no workbook, although the last path is kept.
    EXPECT_EQ(again.ExcelFile->worksheetCount(), 0);
    again.close();
}

namespace {

struct ExportExcelFixture
{
    ExportExcelFixture()
    {
        Globals().reset();
        // Forgets stored export options so the header list, zoom and checkboxes start at their
        // defaults.
        forgetValues(QStringLiteral("ExportExcel"));
        // The second argument is the end year: B2 shows 1912 in its EndYear row. So A1 spans
        // 1908–1910 and B2 spans 1908–1912.
        a = GetNodeObjectAs<TRecord>(
            project.AddItem(nullptr, series(QStringLiteral("A1"), 1910, {12.5, 13.5, 14})));
        b = GetNodeObjectAs<TRecord>(
            project.AddItem(nullptr, series(QStringLiteral("B2"), 1912, {20, 21, 22, 23, 24})));
        // The nodes must be in the view before selectInTree and dragFromTree can reach them.
        project.RecMan->refreshTree();
        // Each path the window wants opened is recorded instead, and openWorks decides the
        // reported outcome.
        window.setWorkbookOpener([this](const QString &path) {
            opened.append(path);
            return openWorks;
        });
    }
    void dropBoth()
    {
        selectInTree(project, {a->Node, b->Node});
        auto data = dragFromTree(project);
        // Goes through a real selection, drag payload and drop on the window's record list.
        ASSERT_TRUE(dropOn(window.VST_Records, data.get()));
    }
    void check(TSheetHeaderField field)
    {
        // Item index equals the field's enum value; checking an item adds one header row per field
        // to the grid.
        window.CLB_Header->item(int(field))->setCheckState(Qt::Checked);
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TF_Project project{1};
    TRecord *a = nullptr;
    TRecord *b = nullptr;
    QStringList opened;
    bool openWorks = true;
    // Declared last, so it is destroyed first, before the project whose records it lists.
    TF_ExportExcel window;
};

} // namespace

TEST(ExportExcel, DroppedRecordsAreLaidOutAsAGrid)
{
    ExportExcelFixture f;
    f.window.show();
    // Export stays disabled until records are dropped.
    EXPECT_FALSE(f.window.BB_Export->isEnabled());
    f.dropBoth();
    EXPECT_EQ(f.window.CP_Records->title(), "Selected records [2]");
    EXPECT_TRUE(f.window.BB_Export->isEnabled());
    const QAbstractItemModel *grid = f.window.VST->model();
    // One column per record; the rows follow the longest series, B2 with 5 values.
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "B");
    EXPECT_EQ(grid->headerData(0, Qt::Vertical).toInt(), 1);

    f.check(TSheetHeaderField::Keycode);
    f.check(TSheetHeaderField::EndYear);
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->index(0, 1).data().toString(), "B2");
    EXPECT_EQ(grid->index(1, 1).data().toString(), "1912");
    EXPECT_EQ(grid->index(2, 0).data().toString(), "12.5");
    // Row 5 is A1's fourth value after two header rows; A1 has only three, so the cell is empty.
    EXPECT_EQ(grid->index(5, 0).data().toString(), "");

    // Integers round halves to even; dates put the rings on their years.
    f.window.CB_Integers->setChecked(true);
    // 12.5 becomes 12 and 13.5 becomes 14, both rounded to the even neighbour.
    EXPECT_EQ(grid->index(2, 0).data().toString(), "12");
    EXPECT_EQ(grid->index(3, 0).data().toString(), "14");
    f.window.CB_UseDates->setChecked(true);
    // Both series start in 1908, so laying them out by year gives the same 5 rows: 1911 is empty
    // for A1, and 1912 holds B2's 24.
    EXPECT_EQ(grid->rowCount(), 2 + 5);
    EXPECT_EQ(grid->index(2, 0).data().toString(), "12");
    EXPECT_EQ(grid->index(5, 0).data().toString(), "");
    EXPECT_EQ(grid->index(6, 1).data().toString(), "24");

    // Headers only: one row per record in the header list.
    f.window.CB_HeadersOnly->setChecked(true);
    EXPECT_TRUE(f.window.VST_Header->isVisible());
    EXPECT_FALSE(f.window.VST->isVisible());
    ASSERT_EQ(f.window.VST_Header->topLevelItemCount(), 2);
    EXPECT_EQ(f.window.VST_Header->topLevelItem(1)->text(0), "B2");
    // Column 2 shows B2's first year: 1912 - 5 + 1 = 1908.
    EXPECT_EQ(f.window.VST_Header->topLevelItem(1)->text(2), "1908");

    // The zoom sets the cell size and the font.
    f.window.TB_Zoom->setValue(60);
    // Zoom 60 gives rows 60 high, columns twice that, and a 19-point font.
    EXPECT_EQ(f.window.VST->horizontalHeader()->defaultSectionSize(), 120);
    EXPECT_EQ(f.window.VST->verticalHeader()->defaultSectionSize(), 60);
    EXPECT_EQ(f.window.VST->font().pointSize(), 19);
    f.window.close();
}

TEST(ExportExcel, SaveAsWritesTheTypeTheFileNameSays)
{
    ExportExcelFixture f;
    f.window.show();
    f.dropBoth();
    f.check(TSheetHeaderField::Keycode);
    const QString txt = f.dir.filePath("t.txt");
    const QString csv = f.dir.filePath("t.csv");
    const QString html = f.dir.filePath("t.html");
    // Three queued answers are used in turn, one per SaveAs call; the extension alone picks the
    // format.
    for (const QString &path : {txt, csv, html})
        f.answers.files.answers.push_back(path);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f.window.SaveAs());
    EXPECT_EQ(f.answers.files.asked.front().caption, "Export data");
    EXPECT_EQ(f.answers.files.asked.front().defaultSuffix, "txt");
    // Tab-separated with CRLF; A1's missing fourth and fifth values leave an empty field before
    // B2's.
    EXPECT_EQ(fileBytes(txt), "A1\tB2\r\n12.5\t20\r\n13.5\t21\r\n14\t22\r\n\t23\r\n\t24\r\n");
    EXPECT_TRUE(fileBytes(csv).startsWith("A1,B2\r\n12.5,20\r\n"));
    // The HTML table starts with the column letters after an empty corner cell.
    EXPECT_TRUE(fileBytes(html).contains("<tr><th></th><th>A</th><th>B</th></tr>"));
    EXPECT_EQ(f.window.lastFolder(), f.dir.path());

    // Headers only saves the header list.
    f.window.CB_HeadersOnly->setChecked(true);
    f.answers.files.answers.push_back(txt);
    EXPECT_TRUE(f.window.SaveAs());
    // One line per record: keycode, number of values, first year and end year, then the remaining
    // header fields.
    EXPECT_EQ(fileBytes(txt), "A1\t3\t1908\t1910\t\tQUSP\r\nB2\t5\t1908\t1912\t\tQUSP\r\n");

    // Cancelled: nothing; a folder that cannot be written: a message.
    EXPECT_FALSE(f.window.SaveAs());
    // The missing subfolder makes the write fail, which is reported by a message and a false
    // result.
    f.answers.files.answers.push_back(f.dir.filePath("missing/t.txt"));
    EXPECT_FALSE(f.window.SaveAs());
    EXPECT_FALSE(f.answers.questions.asked.isEmpty());
    f.window.close();
}

TEST(ExportExcel, ANameWithoutExtensionGetsTheTypeTheUserPicked)
{
    ExportExcelFixture f;
    f.window.show();
    f.dropBoth();
    struct Case
    {
        const char *name;
        const char *filter;
        const char *written;
    };
    const Case cases[] = {
        {"exp_alge", "Excel workbook (*.xlsx)", "exp_alge.xlsx"},
        {"exp_csv", "Comma separated values file (*.csv)", "exp_csv.csv"},
        {"exp_html", "HTML file (*.html)", "exp_html.html"},
        // A name with one of the offered extensions keeps it, whatever filter is shown.
        {"named.csv", "Excel workbook (*.xlsx)", "named.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.answers.files.answers.push_back(f.dir.filePath(QLatin1String(c.name)));
        f.answers.files.chosenFilters.push_back(QLatin1String(c.filter));
        ASSERT_TRUE(f.window.SaveAs());
        const QString written = f.dir.filePath(QLatin1String(c.written));
        ASSERT_TRUE(QFileInfo::exists(written));
        // No .txt variant is written, so the filter's extension replaces the default suffix rather
        // than being added alongside it.
        EXPECT_FALSE(QFileInfo::exists(f.dir.filePath(QLatin1String(c.name) + ".txt")));
    }
    // Workbooks are zip archives, which start with the bytes "PK".
    EXPECT_TRUE(fileBytes(f.dir.filePath("exp_alge.xlsx")).startsWith("PK"));
    EXPECT_TRUE(fileBytes(f.dir.filePath("exp_csv.csv")).contains("12.5,20\r\n"));
    EXPECT_TRUE(fileBytes(f.dir.filePath("exp_html.html")).contains("<tr>"));
    EXPECT_TRUE(fileBytes(f.dir.filePath("named.csv")).contains("12.5,20\r\n"));
    f.window.close();
}

TEST(ExportExcel, ExportWritesAWorkbookAndOpensIt)
{
    ExportExcelFixture f;
    f.window.show();
    f.dropBoth();
    f.check(TSheetHeaderField::Keycode);
    f.check(TSheetHeaderField::EndYear);
    // Given "book" without an extension, Export writes book.xlsx and hands exactly that path to
    // the opener.
    f.answers.files.answers.push_back(f.dir.filePath("book"));
    ASSERT_TRUE(f.window.Export());
    const QString book = f.dir.filePath("book.xlsx");
    EXPECT_EQ(f.opened, QStringList{book});
    EXPECT_EQ(f.answers.files.asked.back().defaultSuffix, "xlsx");
    TWorkbook workbook;
    ASSERT_TRUE(ReadWorkbookFile(book, workbook, nullptr));
    const TWorkbookSheet &sheet = workbook.Sheets.front();
    // Cells are addressed (row, column) from 1: row 1 holds keycodes and row 2 the end years, and
    // values stay unrounded (12.5).
    EXPECT_EQ(sheet.cell(1, 2).text, "B2");
    EXPECT_EQ(sheet.cell(2, 1).number, 1910);
    EXPECT_EQ(sheet.cell(3, 1).number, 12.5);
    EXPECT_EQ(sheet.rows(), 7);
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());

    // No program to show it: the workbook stays written and the user is told.
    f.openWorks = false;
    f.answers.files.answers.push_back(book);
    EXPECT_TRUE(f.window.Export());
    ASSERT_EQ(f.answers.questions.asked.size(), 1);
    EXPECT_TRUE(f.answers.questions.asked.front().contains("no spreadsheet program"));
    f.window.close();
}

TEST(ExportExcel, TheOptionsAreKept)
{
    ExportExcelFixture f;
    f.window.show();
    // Species is item 5 of the header list, so it is stored as ExportExcel_Header5 while the
    // unchecked item 0 is stored false.
    f.check(TSheetHeaderField::Species);
    f.window.CB_Integers->setChecked(true);
    f.window.TB_Zoom->setValue(44);
    f.window.close();
    TExtRegistry store;
    store.OpenKey(QString(), true);
    EXPECT_TRUE(store.ReadBool("ExportExcel_Header5", false));
    EXPECT_FALSE(store.ReadBool("ExportExcel_Header0", true));
    EXPECT_TRUE(store.ReadBool("ExportExcel_Integers", false));
    EXPECT_EQ(store.ReadInteger("ExportExcel_Zoom", 0), 44);
    store.CloseKey();
    TF_ExportExcel again;
    again.show();
    EXPECT_EQ(again.CLB_Header->item(5)->checkState(), Qt::Checked);
    EXPECT_TRUE(again.CB_Integers->isChecked());
    EXPECT_EQ(again.TB_Zoom->value(), 44);
    again.close();
}

TEST(ExchangeMenus, VdaqAndSpreadsheetWindowsAreReachable)
{
    Globals().reset();
    exchangeui::Answers answers;
    TF_DORVAMain main;
    // Keeps stored settings from being loaded when the main window shows, so the test sees default
    // menus.
    main.LoadSettingsOnShow = false;
    auto *importMenu = main.findChild<QMenu *>(QStringLiteral("MI_Import"));
    auto *exportMenu = main.findChild<QMenu *>(QStringLiteral("MI_Export"));
    ASSERT_TRUE(importMenu && exportMenu);
    QStringList imports;
    for (const QAction *a : importMenu->actions())
        imports.append(a->objectName());
    // In the menu's order: VIASDAQ before TRiDaS, the worksheets after it.
    const qsizetype tridas = imports.indexOf("A_ImportTridas");
    // VIASDAQ must sit directly before TRiDaS; the spreadsheet import only needs to come somewhere
    // after it.
    EXPECT_EQ(imports.indexOf("A_ImportVIASDAQ"), tridas - 1);
    EXPECT_GT(imports.indexOf("A_ImportExcel"), tridas);
    auto *importVdaq = main.findChild<QAction *>(QStringLiteral("A_ImportVIASDAQ"));
    auto *importExcel = main.findChild<QAction *>(QStringLiteral("A_ImportExcel"));
    auto *exportExcel = main.findChild<QAction *>(QStringLiteral("A_ExportExcel"));
    ASSERT_TRUE(importVdaq && importExcel && exportExcel);
    EXPECT_EQ(importVdaq->text(), "&VIASDAQ files");
    EXPECT_EQ(importExcel->text(), "M&S Excel worksheet data");
    EXPECT_EQ(exportExcel->text(), "&MS Excel");

    // The imports: a new modal window each time, freed when closed.
    importVdaq->trigger();
    importExcel->trigger();
    // Each trigger adds one import window as a child of the main window, and the VIASDAQ one is
    // modal.
    ASSERT_EQ(main.findChildren<TF_ImportVDAQ *>().size(), 1);
    ASSERT_EQ(main.findChildren<TF_ImportExcel *>().size(), 1);
    TF_ImportVDAQ *vdaq = main.findChildren<TF_ImportVDAQ *>().first();
    EXPECT_TRUE(vdaq->isModal());
    vdaq->close();
    main.findChildren<TF_ImportExcel *>().first()->close();
    // Closing only posts the deletion; processing the deferred-delete events runs it, so the
    // windows are gone before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TF_ImportVDAQ *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TF_ImportExcel *>().isEmpty());

    // The export: one window, shown without waiting.
    exportExcel->trigger();
    // The second trigger reuses the first export window instead of adding another.
    exportExcel->trigger();
    ASSERT_EQ(main.findChildren<TF_ExportExcel *>().size(), 1);
    EXPECT_FALSE(main.findChildren<TF_ExportExcel *>().first()->isModal());
    main.findChildren<TF_ExportExcel *>().first()->close();

    // Without an active project window they are disabled when their menu opens.
    emit importMenu->aboutToShow();
    emit exportMenu->aboutToShow();
    EXPECT_FALSE(importVdaq->isEnabled());
    EXPECT_FALSE(importExcel->isEnabled());
    EXPECT_FALSE(exportExcel->isEnabled());
}
