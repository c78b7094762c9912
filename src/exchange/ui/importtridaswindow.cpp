#include "exchange/ui/importtridaswindow.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/recordimport.h"
#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importintowindow.h"
#include "exchange/ui/problemslabel.h"
#include "model/record.h"
#include "model/windowinterfaces.h"
#include "model/yearrule.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// What a content row stands for: its entity kind, and for series rows the series.
constexpr int TridasKindRole = Qt::UserRole + 1;
constexpr int TridasSeriesRole = Qt::UserRole + 2;

QStyle::StandardPixmap tridasRowPicture(TTridasEntity::Kind kind)
{
    switch (kind) {
    case TTridasEntity::Kind::Project:
        return QStyle::SP_DirHomeIcon;
    case TTridasEntity::Kind::Object:
        return QStyle::SP_DirIcon;
    case TTridasEntity::Kind::Element:
        return QStyle::SP_FileDialogContentsView;
    case TTridasEntity::Kind::Sample:
        return QStyle::SP_FileDialogDetailedView;
    case TTridasEntity::Kind::Radius:
    case TTridasEntity::Kind::Series:
        break;
    }
    return QStyle::SP_FileIcon;
}

} // namespace

// A tool window of the main window, like the other import windows; the menu shows it
// modal.
TF_ImportTridas::TF_ImportTridas(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Import TRiDaS data"));
    auto *layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);

    auto *left = new QWidget(m_splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    VET = new TFolderTreeView(left);
    VET->setObjectName(QStringLiteral("VET"));
    VET->setSelectionMode(QAbstractItemView::SingleSelection);
    leftLayout->addWidget(VET, 1);
    FCB_Mask = new QComboBox(left);
    FCB_Mask->setObjectName(QStringLiteral("FCB_Mask"));
    FCB_Mask->addItem(QStringLiteral("TRiDas XML files"), QStringLiteral("*.xml"));
    FCB_Mask->addItem(QStringLiteral("All files"), QStringLiteral("*.*"));
    leftLayout->addWidget(FCB_Mask);
    VET->folders()->setFileFilter([this](const QString &name) {
        return FCB_Mask->currentData().toString() == QLatin1String("*.*") ||
               name.toUpper().contains(QLatin1String(".XML"));
    });

    auto *right = new QWidget(m_splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    VST = new QTreeWidget(right);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Length"), QStringLiteral("Date"),
                          QStringLiteral("Species")});
    VST->header()->resizeSection(0, 67);
    VST->header()->resizeSection(1, 100);
    VST->header()->resizeSection(2, 100);
    VST->setUniformRowHeights(true);
    rightLayout->addWidget(VST, 1);
    L_Problems = NewProblemsLabel(right);
    rightLayout->addWidget(L_Problems);
    CB_IgnoreFileStructure =
        new QCheckBox(QStringLiteral("Ignore file &structure (records only)"), right);
    CB_IgnoreFileStructure->setObjectName(QStringLiteral("CB_IgnoreFileStructure"));
    CB_IgnoreFileStructure->setChecked(true);
    rightLayout->addWidget(CB_IgnoreFileStructure);
    m_splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    buttons->addStretch();
    buttons->addWidget(BB_Import);
    buttons->addWidget(B_Close);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(FCB_Mask, &QComboBox::currentIndexChanged, VET->folders(), &TFolderTreeModel::refilter);
    connect(VET, &TFolderTreeView::selectionSettled, this, &TF_ImportTridas::VETChange);
    connect(CB_IgnoreFileStructure, &QCheckBox::clicked, this, &TF_ImportTridas::VETChange);
    connect(VST, &QTreeWidget::itemChanged, this, &TF_ImportTridas::updateButtons);
    connect(BB_Import, &QPushButton::clicked, this,
            [this] { Import(m_target ? m_target() : nullptr); });
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(720, 480);
    updateButtons();
}

TF_ImportTridas::~TF_ImportTridas() = default;

void TF_ImportTridas::setTargetSource(std::function<IProjectWindow *()> source)
{
    m_target = std::move(source);
}

void TF_ImportTridas::selectPath(const QString &path)
{
    const QModelIndex index = VET->folders()->index(path);
    if (!index.isValid())
        return;
    VET->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
}

QString TF_ImportTridas::selectedPath() const
{
    const QModelIndex index = VET->currentIndex();
    if (!index.isValid() || !VET->selectionModel()->isSelected(index))
        return QString();
    return VET->folders()->filePath(index);
}

void TF_ImportTridas::VETChange()
{
    if (m_importing)
        return;
    m_document.clear();
    m_problems.clear();
    const QString path = selectedPath();
    if (QFileInfo(path).isFile()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TFormatError error;
        if (!ReadTridasFile(path, m_document, &error)) {
            AddLogEntry(TLogType::Error, error.text());
            m_problems.append(error.text());
        }
        for (const int index : m_document.seriesInTreeOrder()) {
            const TTridasSeries &series = m_document.series[size_t(index)];
            if (series.problem.isError())
                m_problems.append(series.problem.text());
        }
        QApplication::restoreOverrideCursor();
    }
    fillTree();
}

void TF_ImportTridas::fillTree()
{
    const QSignalBlocker block(VST);
    VST->clear();
    for (const TTridasEntity &project : m_document.projects) {
        if (CB_IgnoreFileStructure->isChecked()) {
            TTridasEntity head;
            head.title = project.title;
            QTreeWidgetItem *row = addEntity(nullptr, head);
            for (const int index : project.seriesInTreeOrder())
                addSeries(row, index);
        } else {
            addEntity(nullptr, project);
        }
    }
    VST->expandAll();
    // Titles under check boxes and pictures need more room than the header's first width.
    VST->resizeColumnToContents(0);
    VST->header()->resizeSection(0, std::max(67, VST->header()->sectionSize(0)));
    L_Problems->setText(m_problems.join(QLatin1Char('\n')));
    L_Problems->setVisible(!m_problems.isEmpty());
    updateButtons();
}

QTreeWidgetItem *TF_ImportTridas::addEntity(QTreeWidgetItem *parent, const TTridasEntity &entity)
{
    if (entity.kind == TTridasEntity::Kind::Series)
        return addSeries(parent, entity.series);
    auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(VST);
    row->setText(0, entity.title);
    row->setIcon(0, m_icons.icon(tridasRowPicture(entity.kind)));
    row->setData(0, TridasKindRole, int(entity.kind));
    if (entity.kind == TTridasEntity::Kind::Element)
        row->setText(3, entity.taxon);
    for (const TTridasEntity &child : entity.children)
        addEntity(row, child);
    return row;
}

QTreeWidgetItem *TF_ImportTridas::addSeries(QTreeWidgetItem *parent, int index)
{
    const TTridasSeries &series = m_document.series[size_t(index)];
    auto *row = new QTreeWidgetItem(parent);
    row->setText(0, series.title);
    row->setData(0, TridasKindRole, int(TTridasEntity::Kind::Series));
    row->setData(0, TridasSeriesRole, index);
    if (series.problem.isError()) {
        // Refused: shown, but it cannot be checked.
        row->setIcon(0, m_icons.icon(QStyle::SP_MessageBoxWarning));
        row->setToolTip(0, series.problem.Message);
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
        return row;
    }
    row->setIcon(0, m_icons.icon(tridasRowPicture(TTridasEntity::Kind::Series)));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Checked);
    const TTridasValues *widths = series.ringWidths();
    const int rings = widths ? widths->size() : 0;
    row->setText(1, QString::number(rings));
    if (const auto end = TridasSeriesEndYear(series, rings))
        row->setText(2, QString::number(yearrule::shownFromInternal(
                            *end, CurrentExchangeSettings().UseYearZero)));
    // The species the record will get, also where the element rows are not shown.
    row->setText(3, series.taxon);
    return row;
}

void TF_ImportTridas::updateButtons()
{
    // Only checked series are imported: with none the button would do nothing.
    bool anyChecked = false;
    for (QTreeWidgetItemIterator it(VST); *it && !anyChecked; ++it) {
        anyChecked = (*it)->data(0, TridasKindRole).toInt() == int(TTridasEntity::Kind::Series) &&
                     (*it)->checkState(0) == Qt::Checked;
    }
    BB_Import->setEnabled(anyChecked);
}

int TF_ImportTridas::Import(IProjectWindow *target)
{
    // The file of letters typed a moment ago is read before it is imported.
    VET->settleTyping();
    if (!target || m_importing)
        return 0;
    // The checked series in tree order; each takes the taxon of its own element.
    const TExchangeSettings settings = CurrentExchangeSettings();
    std::vector<std::unique_ptr<TRecord>> records;
    for (QTreeWidgetItemIterator it(VST); *it; ++it) {
        const QTreeWidgetItem *row = *it;
        if (row->data(0, TridasKindRole).toInt() != int(TTridasEntity::Kind::Series) ||
            row->checkState(0) != Qt::Checked)
            continue;
        const TTridasSeries &series =
            m_document.series[size_t(row->data(0, TridasSeriesRole).toInt())];
        auto record = TridasSeriesToRecord(series, series.taxon, settings);
        if (record)
            records.push_back(std::move(record));
    }
    std::vector<const TRecord *> sources;
    for (const auto &r : records)
        sources.push_back(r.get());
    TRecordImport import;
    import.path = selectedPath();
    import.askDuplicates = false;
    import.progressTitle = QStringLiteral("Importing records from TRiDaS file...");
    import.progressFormat = QStringLiteral("%1 records imported");
    // The progress window lets events run: the folder tree holds still meanwhile.
    const TFolderWork work(m_importing, VET->folders());
    return ImportIntoWindow(*target, sources, import, ProgressOrShared(m_progress)).imported;
}

void TF_ImportTridas::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, QStringLiteral("TridasImport"));
    m_lastPath = store.ReadString(QStringLiteral("TridasImport_LastPath"), GetDataFolder());
    const int folderWidth = store.ReadInteger(QStringLiteral("TridasImport_DirWidth"), -1);
    m_fitFolderPanel = folderWidth < 0;
    PlaceFolderPanel(m_splitter, folderWidth);
    const int type = store.ReadInteger(QStringLiteral("TridasImport_LastFileType"), 0);
    FCB_Mask->setCurrentIndex(std::clamp(type, 0, FCB_Mask->count() - 1));
    store.CloseKey();
}

void TF_ImportTridas::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, QStringLiteral("TridasImport"));
    store.WriteString(QStringLiteral("TridasImport_LastPath"), m_lastPath);
    store.WriteInteger(QStringLiteral("TridasImport_DirWidth"), m_splitter->sizes().value(0));
    store.WriteInteger(QStringLiteral("TridasImport_LastFileType"), FCB_Mask->currentIndex());
    store.CloseKey();
    store.Flush();
}

void TF_ImportTridas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    readSettings();
    VET->browseTo(m_lastPath);
    if (m_fitFolderPanel)
        FitFolderPanel(m_splitter, VET);
}

void TF_ImportTridas::closeEvent(QCloseEvent *event)
{
    const QModelIndex current = VET->currentIndex();
    if (current.isValid())
        m_lastPath = VET->folders()->filePath(current);
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
