/*
 * Shows a workbook as one grid per worksheet on tabs, for the spreadsheet import. TExcelFile owns
 * the workbook and the row roles. Each TWorkSheet grid has a WorksheetModel that reads cells
 * through a pointer into the workbook's sheet list and asks the owner for each row's caption. A
 * role picked from a row's context menu goes to the owner, which stores it and makes every grid
 * repaint its row headers. Because the grids point into m_workbook.Sheets, they are destroyed
 * before the workbook is replaced.
 */
#include "exchange/ui/excelfileview.h"

#include "exchange/formaterror.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A worksheet's values for the grid; only the cells in view are asked for.
class WorksheetModel : public QAbstractTableModel
{
public:
    // Keeps plain pointers: the sheet and the owner must outlive the model.
    WorksheetModel(const TWorkbookSheet *sheet, const TExcelFile *owner, QObject *parent)
        : QAbstractTableModel(parent), m_sheet(sheet), m_owner(owner)
    {
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : m_sheet->rows();
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : m_sheet->columns();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Model indexes count from 0 and sheet cells from 1, so index (0, 0) reads cell(1, 1).
        return m_sheet->cell(index.row() + 1, index.column() + 1).displayText();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return ColumnName(section + 1);
        // A row header shows its role name when the row has one, otherwise its 1-based number.
        return m_owner->rowCaption(section + 1);
    }
    // Only the row captions depend on the roles, so only the vertical header is refreshed. An
    // empty sheet emits nothing, since its range would end at -1.
    void rolesChanged()
    {
        if (m_sheet->rows() > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_sheet->rows() - 1);
    }

private:
    const TWorkbookSheet *m_sheet;
    const TExcelFile *m_owner;
};

// Consolas when it is installed, otherwise the system's fixed-width font; 8 point either way.
QFont worksheetFont()
{
    QFont font(QStringLiteral("Consolas"));
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    return font;
}

} // namespace

TWorkSheet::TWorkSheet(TExcelFile *owner, const TWorkbookSheet *sheet, QWidget *parent)
    : QTableView(parent), m_owner(owner), m_sheet(sheet)
{
    setObjectName(QStringLiteral("DG"));
    setModel(new WorksheetModel(sheet, owner, this));
    setFont(worksheetFont());
    horizontalHeader()->setFont(font());
    verticalHeader()->setFont(font());
    verticalHeader()->setMinimumSectionSize(12);
    // Rows are fixed at 16 pixels high, and the user cannot resize them.
    verticalHeader()->setDefaultSectionSize(16);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #DAE7F5; }"));

    PM_Roles = new QMenu(this);
    PM_Roles->setObjectName(QStringLiteral("PM_Roles"));
    QAction *reset = PM_Roles->addAction(QStringLiteral("Reset header fields"));
    reset->setObjectName(QStringLiteral("PM_ResetHeaderFields"));
    // The reset goes to the owner, so it clears the roles of all sheets at once.
    connect(reset, &QAction::triggered, this, [this] { m_owner->resetRoles(); });
    for (int r = 0; r < WorksheetRoleCount; ++r) {
        const auto role = TWorksheetRole(r);
        QAction *action = PM_Roles->addAction(WorksheetRoleName(role));
        action->setObjectName(QStringLiteral("PM_") + WorksheetRoleName(role));
        connect(action, &QAction::triggered, this,
                [this, role] { m_owner->assignRole(role, MousePos); });
    }
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // logicalIndexAt gives -1 below the last row, and then no menu opens; otherwise the row is
        // converted to 1-based.
        const int row = verticalHeader()->logicalIndexAt(at);
        if (row >= 0)
            roleMenuFor(row + 1)->popup(verticalHeader()->mapToGlobal(at));
    });
}

// One menu is shared by all rows: the row is recorded first so that the actions know where to
// apply.
QMenu *TWorkSheet::roleMenuFor(int row)
{
    MousePos = row;
    return PM_Roles;
}

void TWorkSheet::rolesChanged()
{
    // This cast relies on the model being the WorksheetModel set in the constructor.
    static_cast<WorksheetModel *>(model())->rolesChanged();
}

TExcelFile::TExcelFile(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExcelFile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    layout->addWidget(PC);
}

TExcelFile::~TExcelFile() = default;

// Each tab is taken out before its grid is deleted. The workbook is reset only once no grid refers
// to its sheets any more.
void TExcelFile::clear()
{
    // The grids go before the sheets they show.
    while (PC->count() > 0) {
        QWidget *page = PC->widget(0);
        PC->removeTab(0);
        delete page;
    }
    m_workbook = TWorkbook();
}

int TExcelFile::ReadExcelFile(const QString &fileName, TFormatError *error)
{
    // The old tabs and workbook go first, so after a failed read the view is empty.
    clear();
    if (!ReadWorkbookFile(fileName.trimmed(), m_workbook, error))
        return -1;
    // Each grid holds a pointer into m_workbook.Sheets, which stays valid as long as the list is
    // not changed.
    for (const TWorkbookSheet &sheet : m_workbook.Sheets)
        PC->addTab(new TWorkSheet(this, &sheet, PC), sheet.Name);
    return 0;
}

int TExcelFile::ActiveWorksheet() const
{
    // -1 when there are no tabs, otherwise the index of the visible tab.
    return PC->count() > 0 ? PC->currentIndex() : -1;
}

int TExcelFile::worksheetCount() const
{
    return PC->count();
}

TWorkSheet *TExcelFile::worksheet(int index) const
{
    // Null for an index out of range, because QTabWidget::widget gives null there.
    return qobject_cast<TWorkSheet *>(PC->widget(index));
}

// Stores the roles, then refreshes the row headers of every grid, since one set of roles applies
// to all sheets.
void TExcelFile::setRoles(const TWorksheetRoles &roles)
{
    m_roles = roles;
    for (int i = 0; i < PC->count(); ++i)
        worksheet(i)->rolesChanged();
}

void TExcelFile::assignRole(TWorksheetRole role, int row)
{
    // Works on a copy and applies it through setRoles(), so that every grid is refreshed.
    TWorksheetRoles roles = m_roles;
    roles.set(role, row);
    setRoles(roles);
}

void TExcelFile::resetRoles()
{
    setRoles(TWorksheetRoles());
}

// For example, row 5 with no role shows "5".
QString TExcelFile::rowCaption(int row) const
{
    TWorksheetRole role;
    if (m_roles.roleOfRow(row, &role))
        return WorksheetRoleName(role);
    return QString::number(row);
}
