/*
 * Builds the spreadsheet import window on the folder import window. The splitter's right pane
 * holds the workbook view with a problems label under it, and a row of buttons sits below the
 * splitter. A click in the folder tree or a settled selection runs VETChange, which reads the
 * selected workbook. Import turns the active worksheet's columns into records using the row roles
 * and adds them to the target project window. Each role's row is stored as one numbered value,
 * read by readOptions and written by writeOptions.
 */
#include "exchange/ui/importexcelwindow.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/recordimport.h"
#include "exchange/ui/excelfileview.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importintowindow.h"
#include "exchange/ui/problemslabel.h"
#include "model/record.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/sharedwindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A single instance built on first use, handed by reference to the base constructor of every
// window.
const TImportWindowValues &excelWindowValues()
{
    static const TImportWindowValues values{QStringLiteral("ExcelImport"),
                                            QStringLiteral("ExcelImport_DirWidth")};
    return values;
}

QString headerFieldsValue(int role)
{
    // Role 2, for example, gives "ExcelImport_HeaderFields2".
    return QStringLiteral("ExcelImport_HeaderFields") + QString::number(role);
}

} // namespace

// Shown modally by the main window's import action, freed when closed.
TF_ImportExcel::TF_ImportExcel(QWidget *parent)
    : TFolderImportWindow(
          excelWindowValues(), QStringLiteral("MS Excel files|*.xls;*.xlsx|All files|*.*"),
          [](const QString &upperName) { return upperName.contains(QLatin1String(".XLS")); },
          parent)
{
    setWindowTitle(QStringLiteral("Import MS Excel worksheet data"));
    auto *right = new QWidget(splitter());
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ExcelFile = new TExcelFile(right);
    rightLayout->addWidget(ExcelFile, 1);
    L_Problems = NewProblemsLabel(right);
    rightLayout->addWidget(L_Problems);
    // Only the right pane stretches, so a wider window widens the workbook and not the folder
    // tree.
    splitter()->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Ok = new QPushButton(QStringLiteral("&Close"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    buttons->addStretch();
    buttons->addWidget(BB_Import);
    buttons->addWidget(B_Ok);
    buttons->addStretch();
    // The cast relies on the base class giving the window a vertical box layout; the buttons go
    // below the splitter.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);

    // A click on the item that is already selected changes no selection, so clicks call VETChange
    // as well; VETChange itself skips the workbook already shown.
    connect(VET, &QTreeView::clicked, this, &TF_ImportExcel::VETChange);
    connect(BB_Import, &QPushButton::clicked, this, [this] { Import(target()); });
    connect(B_Ok, &QPushButton::clicked, this, &QWidget::close);
    updateButtons();
}

TF_ImportExcel::~TF_ImportExcel() = default;

void TF_ImportExcel::VETChange()
{
    const QString path = selectedPath();
    // The workbook shown is not read again.
    if (m_importing || path == ExcelFile->fileName())
        return;
    // Cleared before any read, so selecting a folder or a path that is no file leaves the view
    // empty.
    ExcelFile->clear();
    QStringList problems;
    if (QFileInfo(path).isFile()) {
        // The wait cursor is set only around the read and restored on both success and failure.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TFormatError error;
        if (ExcelFile->ReadExcelFile(path, &error) != 0) {
            AddLogEntry(TLogType::Error, error.text());
            problems.append(error.text());
        }
        QApplication::restoreOverrideCursor();
    }
    // The label shows the read's problem and hides itself when there is none.
    L_Problems->setText(problems.join(QLatin1Char('\n')));
    L_Problems->setVisible(!problems.isEmpty());
    updateButtons();
}

void TF_ImportExcel::updateButtons()
{
    // A negative active worksheet means no sheet is shown, for example after a failed read, so
    // Import stays disabled.
    BB_Import->setEnabled(ExcelFile->ActiveWorksheet() >= 0);
}

int TF_ImportExcel::Import(IProjectWindow *target)
{
    // The file of letters typed a moment ago is read before it is imported.
    VET->settleTyping();
    const int active = ExcelFile->ActiveWorksheet();
    // With no target, no worksheet or an import already running, nothing is imported and 0 is
    // returned.
    if (!target || active < 0 || m_importing)
        return 0;
    const TWorkbookSheet &sheet = ExcelFile->worksheet(active)->sheet();
    const TRecordList records =
        WorksheetRecords(sheet, ExcelFile->roles(), CurrentExchangeSettings());
    // records owns the records for the whole import; ImportIntoWindow gets only raw pointers to
    // them.
    std::vector<const TRecord *> sources;
    for (const auto &r : records)
        sources.push_back(r.get());
    TRecordImport import;
    import.path = selectedPath();
    import.headerKey = QStringLiteral("Import_Excel");
    // Columns of one sheet often share a key code: no question is asked.
    import.askDuplicates = false;
    import.progressTitle = QStringLiteral("Importing records from Excel worksheet...");
    import.progressFormat = QStringLiteral("%1 records imported.");
    // The progress window lets events run: the folder tree holds still meanwhile.
    const TFolderWork work(m_importing, VET->folders());
    return ImportIntoWindow(*target, sources, import, ProgressOrShared(m_progress)).imported;
}

void TF_ImportExcel::readOptions(TExtRegistry &store)
{
    TWorksheetRoles roles;
    // A role with no stored row reads as -1.
    for (int r = 0; r < WorksheetRoleCount; ++r)
        roles.rows[size_t(r)] = store.ReadInteger(headerFieldsValue(r), -1);
    ExcelFile->setRoles(roles);
}

void TF_ImportExcel::writeOptions(TExtRegistry &store)
{
    for (int r = 0; r < WorksheetRoleCount; ++r)
        store.WriteInteger(headerFieldsValue(r), ExcelFile->roles().rows[size_t(r)]);
}
