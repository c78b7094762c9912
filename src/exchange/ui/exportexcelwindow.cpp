#include "exchange/ui/exportexcelwindow.h"

#include "base/questions.h"
#include "exchange/sheettablewriters.h"
#include "exchange/ui/sheettablemodel.h"
#include "model/globals.h"
#include "model/record.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/filedialogs.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistdrop.h"
#include "widgets/recordlistview.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ExportExcelPrefix = QStringLiteral("ExportExcel");

QString exportHeaderValue(int field)
{
    return ExportExcelPrefix + QStringLiteral("_Header") + QString::number(field);
}

enum class ExportFileType
{
    Tabs,
    Commas,
    Html,
    Workbook
};

ExportFileType exportFileTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return ExportFileType::Commas;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFileType::Html;
    if (suffix == QLatin1String("xlsx"))
        return ExportFileType::Workbook;
    return ExportFileType::Tabs;
}

} // namespace

// A tool window of the main window: records are dragged into it from a project's record
// tree, so a press in the tree must not send it behind the main window.
TF_ExportExcel::TF_ExportExcel(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Export to MS Excel"));
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    splitter->addWidget(buildSettings());

    auto *views = new QStackedWidget(splitter);
    VST = new QTableView(views);
    VST->setObjectName(QStringLiteral("VST"));
    m_model = new TSheetTableModel(this);
    VST->setModel(m_model);
    VST->setSelectionMode(QAbstractItemView::ContiguousSelection);
    VST->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    VST->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Marked cells in light blue; the frame of every cell in grey blue.
    VST->setStyleSheet(QStringLiteral(
        "QTableView { background-color: white; gridline-color: #728EAD; "
        "selection-background-color: #B7DBFF; selection-color: black; }"
        "QHeaderView::section { background-color: #DAE7F5; border: 1px solid #728EAD; }"));
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    VST->setFont(QFont(fixed.isEmpty() ? QStringLiteral("Lucida Console") : fixed));
    views->addWidget(VST);
    VST_Header = new QTreeWidget(views);
    VST_Header->setObjectName(QStringLiteral("VST_Header"));
    VST_Header->setRootIsDecorated(false);
    VST_Header->setHeaderLabels(TSheetTable::headerList({}, false).captions());
    views->addWidget(VST_Header);
    splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    BB_Export = new QPushButton(QStringLiteral("&Export"), this);
    BB_Export->setObjectName(QStringLiteral("BB_Export"));
    BB_SaveAs = new QPushButton(QStringLiteral("&Save as..."), this);
    BB_SaveAs->setObjectName(QStringLiteral("BB_SaveAs"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    buttons->addStretch();
    buttons->addWidget(BB_Export);
    buttons->addWidget(BB_SaveAs);
    buttons->addSpacing(20);
    buttons->addWidget(B_Close);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(CB_HeadersOnly, &QCheckBox::toggled, views, [this, views](bool headersOnly) {
        views->setCurrentWidget(headersOnly ? static_cast<QWidget *>(VST_Header) : VST);
        Rebuild();
    });
    for (QCheckBox *box : {CB_Integers, CB_UseDates})
        connect(box, &QCheckBox::toggled, this, &TF_ExportExcel::Rebuild);
    connect(CLB_Header, &QListWidget::itemChanged, this, &TF_ExportExcel::Rebuild);
    connect(TB_Zoom, &QSlider::valueChanged, this, &TF_ExportExcel::applyZoom);
    connect(VST_Records, &TRecordListView::recordsChanged, this, &TF_ExportExcel::Rebuild);
    connect(VST_Records->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_ExportExcel::updateActions);
    connect(BB_Export, &QPushButton::clicked, this, [this] { Export(); });
    connect(BB_SaveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    m_opener = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    resize(900, 560);
    applyZoom();
    Rebuild();
}

TF_ExportExcel::~TF_ExportExcel() = default;

QWidget *TF_ExportExcel::buildSettings()
{
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    CP_Settings = new QGroupBox(QStringLiteral("Export Settings"), left);
    CP_Settings->setObjectName(QStringLiteral("CP_Settings"));
    auto *settings = new QVBoxLayout(CP_Settings);
    CB_Integers = new QCheckBox(QStringLiteral("Values as &integers"), CP_Settings);
    CB_Integers->setObjectName(QStringLiteral("CB_Integers"));
    CB_UseDates = new QCheckBox(QStringLiteral("&Use dates"), CP_Settings);
    CB_UseDates->setObjectName(QStringLiteral("CB_UseDates"));
    CB_HeadersOnly = new QCheckBox(QStringLiteral("&Headers only"), CP_Settings);
    CB_HeadersOnly->setObjectName(QStringLiteral("CB_HeadersOnly"));
    CB_ExportDynMeanContent =
        new QCheckBox(QStringLiteral("Export &Dynamic mean value members"), CP_Settings);
    CB_ExportDynMeanContent->setObjectName(QStringLiteral("CB_ExportDynMeanContent"));
    for (QCheckBox *box : {CB_Integers, CB_UseDates, CB_HeadersOnly, CB_ExportDynMeanContent})
        settings->addWidget(box);
    settings->addWidget(new QLabel(QStringLiteral("Header fields"), CP_Settings));
    CLB_Header = new QListWidget(CP_Settings);
    CLB_Header->setObjectName(QStringLiteral("CLB_Header"));
    for (int f = 0; f < SheetHeaderFieldCount; ++f) {
        auto *item = new QListWidgetItem(SheetHeaderFieldName(TSheetHeaderField(f)), CLB_Header);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    CLB_Header->setMaximumHeight(CLB_Header->sizeHintForRow(0) * SheetHeaderFieldCount + 6);
    settings->addWidget(CLB_Header);
    settings->addWidget(new QLabel(QStringLiteral("Zoom"), CP_Settings));
    TB_Zoom = new QSlider(Qt::Horizontal, CP_Settings);
    TB_Zoom->setObjectName(QStringLiteral("TB_Zoom"));
    TB_Zoom->setRange(7, 150);
    TB_Zoom->setValue(30);
    settings->addWidget(TB_Zoom);
    leftLayout->addWidget(CP_Settings);

    CP_Records = new QGroupBox(left);
    CP_Records->setObjectName(QStringLiteral("CP_Records"));
    auto *recordsLayout = new QVBoxLayout(CP_Records);
    VST_Records = new TRecordListView(CP_Records);
    VST_Records->setContextMenuPolicy(Qt::ActionsContextMenu);
    recordsLayout->addWidget(VST_Records);
    leftLayout->addWidget(CP_Records, 1);

    // Select All, removal and the record search; a removal rebuilds through recordsChanged.
    auto *actions = new TRecordListActions(VST_Records, [] { return true; });
    A_SelectAll = actions->A_SelectAll;
    A_Delete = actions->A_Delete;
    // Drops take a dynamic mean's members as this window's box says, not as the global
    // drop setting does.
    VST_Records->setDropOptionsSource([this] {
        TRecordDropOptions options = TRecordDropOptions::fromSettings();
        options.getDynMeanContent = CB_ExportDynMeanContent->isChecked();
        return options;
    });
    return left;
}

void TF_ExportExcel::setWorkbookOpener(std::function<bool(const QString &)> opener)
{
    m_opener = std::move(opener);
}

void TF_ExportExcel::setProjectSource(std::function<IProjectWindow *()> source)
{
    m_projectSource = std::move(source);
}

void TF_ExportExcel::Rebuild()
{
    CP_Records->setTitle(QStringLiteral("Selected records [%1]").arg(VST_Records->count()));
    std::vector<const TRecord *> records;
    for (const TRecord *r : VST_Records->records())
        records.push_back(r);
    const bool yearZero = Globals().Settings.UseYearZero;
    m_model->setTable(nullptr);
    if (CB_HeadersOnly->isChecked()) {
        m_table = TSheetTable::headerList(records, yearZero);
        fillHeaderList();
    } else {
        TSheetTableOptions options;
        for (int f = 0; f < SheetHeaderFieldCount; ++f)
            options.header[size_t(f)] = CLB_Header->item(f)->checkState() == Qt::Checked;
        options.useDates = CB_UseDates->isChecked();
        options.integers = CB_Integers->isChecked();
        options.useYearZero = yearZero;
        m_table = TSheetTable::recordColumns(records, options);
        m_model->setTable(&m_table);
    }
    updateActions();
}

void TF_ExportExcel::fillHeaderList()
{
    VST_Header->clear();
    for (int r = 0; r < m_table.rows(); ++r) {
        auto *row = new QTreeWidgetItem(VST_Header);
        for (int c = 0; c < m_table.columns(); ++c)
            row->setText(c, m_table.cell(r, c).text);
    }
}

void TF_ExportExcel::applyZoom()
{
    const int zoom = TB_Zoom->value();
    VST->horizontalHeader()->setDefaultSectionSize(2 * zoom);
    VST->verticalHeader()->setDefaultSectionSize(zoom);
    QFont font = VST->font();
    font.setPointSize(std::max(1, zoom / 3 - 1));
    VST->setFont(font);
}

void TF_ExportExcel::updateActions()
{
    const bool any = VST_Records->count() > 0;
    BB_Export->setEnabled(any);
    BB_SaveAs->setEnabled(any);
    A_SelectAll->setEnabled(any);
    A_Delete->setEnabled(VST_Records->selectionModel()->hasSelection());
}

bool TF_ExportExcel::Export()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Export data");
    request.start = m_lastPath;
    request.filter = QStringLiteral("Excel workbook (*.xlsx)");
    request.defaultSuffix = QStringLiteral("xlsx");
    QString path = FileDialogs().saveFile(this, request);
    if (path.isEmpty())
        return false;
    if (exportFileTypeOf(path) != ExportFileType::Workbook)
        path += QStringLiteral(".xlsx");
    m_lastPath = QFileInfo(path).absolutePath();
    if (!writeTable(path))
        return false;
    if (m_opener && !m_opener(path))
        Questions().error(QStringLiteral("The workbook was saved as %1, but no spreadsheet "
                                         "program could be started to show it.")
                              .arg(QDir::toNativeSeparators(path)));
    return true;
}

bool TF_ExportExcel::SaveAs()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Export data");
    request.start = m_lastPath;
    request.filter = QStringLiteral("Tab delimited text file (*.txt);;Comma separated values "
                                    "file (*.csv);;HTML file (*.html);;Excel workbook (*.xlsx)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = AskSaveFileOfType(this, request).path;
    if (path.isEmpty())
        return false;
    m_lastPath = QFileInfo(path).absolutePath();
    return writeTable(path);
}

bool TF_ExportExcel::writeTable(const QString &path)
{
    if (!CheckWriteAccess(path, true))
        return false;
    const ExportFileType type = exportFileTypeOf(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    bool written = false;
    if (type == ExportFileType::Workbook) {
        written = WriteSheetTableXlsx(m_table, path, &message);
    } else {
        QByteArray bytes;
        if (type == ExportFileType::Html)
            bytes = SheetTableHtml(m_table, windowTitle());
        else
            bytes = SheetTableDelimited(m_table, type == ExportFileType::Commas ? ',' : '\t');
        // A save that fails half-way leaves the old file whole.
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                  file.commit();
        if (!written)
            message = QStringLiteral("The file %1 cannot be written: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString());
    }
    QApplication::restoreOverrideCursor();
    if (!written)
        Questions().error(message);
    return written;
}

void TF_ExportExcel::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const QString &p = ExportExcelPrefix;
    ReadWindowBoundsBesideTree(this, store, p, m_projectSource ? m_projectSource() : nullptr);
    m_lastPath = store.ReadString(p + QStringLiteral("_LastPath"), GetDataFolder());
    CB_Integers->setChecked(store.ReadBool(p + QStringLiteral("_Integers"), false));
    TB_Zoom->setValue(store.ReadInteger(p + QStringLiteral("_Zoom"), 30));
    {
        const QSignalBlocker block(CLB_Header);
        for (int f = 0; f < SheetHeaderFieldCount; ++f)
            CLB_Header->item(f)->setCheckState(store.ReadBool(exportHeaderValue(f), false)
                                                   ? Qt::Checked
                                                   : Qt::Unchecked);
    }
    CB_ExportDynMeanContent->setChecked(
        store.ReadBool(p + QStringLiteral("ExportDynMeanContent"), false));
    store.CloseKey();
}

void TF_ExportExcel::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const QString &p = ExportExcelPrefix;
    WriteWindowBounds(this, store, p);
    store.WriteString(p + QStringLiteral("_LastPath"), m_lastPath);
    store.WriteBool(p + QStringLiteral("_Integers"), CB_Integers->isChecked());
    store.WriteInteger(p + QStringLiteral("_Zoom"), TB_Zoom->value());
    for (int f = 0; f < SheetHeaderFieldCount; ++f)
        store.WriteBool(exportHeaderValue(f), CLB_Header->item(f)->checkState() == Qt::Checked);
    store.WriteBool(p + QStringLiteral("ExportDynMeanContent"),
                    CB_ExportDynMeanContent->isChecked());
    store.CloseKey();
    store.Flush();
}

void TF_ExportExcel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    CB_HeadersOnly->setChecked(false);
    readSettings();
    Rebuild();
    applyZoom();
}

void TF_ExportExcel::closeEvent(QCloseEvent *event)
{
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
