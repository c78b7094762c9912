#pragma once

#include "exchange/workbook.h"
#include "exchange/worksheetimport.h"

#include <QTableView>
#include <QWidget>

class QMenu;
class QTabWidget;
class TExcelFile;
class TFormatError;

// The grid of one worksheet on its tab: the column names on top, the row numbers (or the
// role a row has) at the left, the values in between. A right click on a row number
// offers the roles.
class TWorkSheet : public QTableView
{
    Q_OBJECT
public:
    TWorkSheet(TExcelFile *owner, const TWorkbookSheet *sheet, QWidget *parent);

    const TWorkbookSheet &sheet() const { return *m_sheet; }
    int Columns() const { return m_sheet->columns(); }
    int Rows() const { return m_sheet->rows(); }

    // The role menu for a row (from 1), as a right click on its number shows it.
    QMenu *PM_Roles = nullptr;
    QMenu *roleMenuFor(int row);
    // The row the role menu was last opened on.
    int MousePos = 0;

    // Repaints the row numbers after the roles changed.
    void rolesChanged();

private:
    TExcelFile *m_owner;
    const TWorkbookSheet *m_sheet;
};

// The workbook view of the spreadsheet import: one tab per worksheet, and the rows the
// user gave a role (key code, species, location, end year, or a row to ignore), which
// hold for every sheet.
class TExcelFile : public QWidget
{
    Q_OBJECT
public:
    explicit TExcelFile(QWidget *parent = nullptr);
    ~TExcelFile() override;

    QTabWidget *PC = nullptr;

    // Frees the worksheets and forgets the file.
    void clear();
    // Reads the workbook into tabs; 0 when read, -1 with the error set when not (the view
    // is then empty).
    int ReadExcelFile(const QString &fileName, TFormatError *error);
    QString fileName() const { return m_workbook.FileName; }
    int ActiveWorksheet() const;
    int worksheetCount() const;
    TWorkSheet *worksheet(int index) const;

    const TWorksheetRoles &roles() const { return m_roles; }
    void setRoles(const TWorksheetRoles &roles);
    // Gives a role to a row (a role names one row: assigning it again moves it).
    void assignRole(TWorksheetRole role, int row);
    // "Reset header fields": no row has a role.
    void resetRoles();
    // The row number or the role name the grid shows at the left of a row.
    QString rowCaption(int row) const;

private:
    TWorkbook m_workbook;
    TWorksheetRoles m_roles;
};
