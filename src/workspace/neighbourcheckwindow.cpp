/*
 * A tool window that compares the records in its list with CompareNeighbours and shows one row per
 * result, with its overlap and three statistics. Whenever the record list or the thresholds panel
 * changes, RefreshNeighbours builds a crossdate series for each record with the current statistic
 * settings, compares them and rebuilds the table. It keeps the results and a link to each record
 * in parallel vectors, which selectRow and activateRow use to select a pair or to set it as
 * reference and sample. Window bounds and thresholds are read on the first show and written when
 * the user confirms closing.
 */
#include "workspace/neighbourcheckwindow.h"

#include "base/numberformat.h"
#include "base/questions.h"
#include "model/record.h"
#include "model/statsettings.h"
#include "stats/crossdateseries.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/columnwidths.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistbox.h"
#include "widgets/recordlistview.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "workspace/gridthresholdspanel.h"
#include "workspace/projectwindow.h"
#include "workspace/reportrecordlist.h"
#include "workspace/searchrecordswindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TF_CheckNeighbour::TF_CheckNeighbour(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("TF_CheckNeighbour"));
    setWindowTitle(QStringLiteral("Check neighbours"));
    setMinimumSize(640, 600);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The list box gets a test that holds only while an active-project source is set and it
    // returns a project.
    CP_Records = new TRecordListBox(
        [this] { return m_activeProject && m_activeProject() != nullptr; }, left);
    VST_Records = CP_Records->list;
    VST_Records->useRecordTreeColumns();
    listActions = CP_Records->actions;
    listActions->setFindRecords(
        [this] { OpenSearchRecords(m_activeProject ? m_activeProject() : nullptr); });
    auto *settings = new QGroupBox(QStringLiteral("Settings"), left);
    settings->setObjectName(QStringLiteral("CP_Settings"));
    auto *settingsLayout = new QVBoxLayout(settings);
    P_Thresholds = new TGridThresholdsPanel(settings);
    settingsLayout->addWidget(P_Thresholds);
    leftLayout->addWidget(CP_Records, 1);
    leftLayout->addWidget(settings);

    // "Record B" shows a result's Reference record and "Record A" its Sample record.
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Record B"), QStringLiteral("Record A"),
                                        QStringLiteral("OL"), QStringLiteral("TBP"),
                                        QStringLiteral("THO"), QStringLiteral("GL")});
    VST = new QTreeView(splitter);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setModel(m_model);
    VST->setRootIsDecorated(false);
    VST->setUniformRowHeights(true);
    VST->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST->setSelectionMode(QAbstractItemView::SingleSelection);
    // As wide as the captions; the rows widen them to what they show (RefreshNeighbours), so
    // that all six columns fit the list even at the window's smallest size. The GL column
    // stays beside the others, its values under its caption.
    VST->header()->setStretchLastSection(false);
    FitColumnsToContents(VST);
    splitter->setStretchFactor(1, 1);

    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(B_Close);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // A change to either the list or the thresholds rebuilds the whole table.
    connect(VST_Records, &TRecordListView::recordsChanged, this,
            &TF_CheckNeighbour::RefreshNeighbours);
    connect(P_Thresholds, &TGridThresholdsPanel::statisticsChanged, this,
            &TF_CheckNeighbour::RefreshNeighbours);
    // Moving the current row selects that pair; double-clicking makes the pair reference and
    // sample.
    connect(VST->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    selectRow(current.row());
            });
    connect(VST, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { activateRow(index.row()); });
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(760, 640);
}

void TF_CheckNeighbour::setActiveProjectSource(std::function<TF_Project *()> source)
{
    m_activeProject = std::move(source);
}

void TF_CheckNeighbour::RefreshNeighbours()
{
    // The table is emptied first, so rows always match m_results, which is replaced below.
    m_model->removeRows(0, m_model->rowCount());
    const QList<TRecord *> records = VST_Records->records();
    const TStatSettings settings = TStatSettings::current();
    std::vector<TCrossdateSeries> series;
    // Pointers are taken only after every series has been built, so the vector's growth cannot
    // invalidate them. series lives only for this call.
    series.reserve(size_t(records.size()));
    std::vector<const TCrossdateSeries *> pointers;
    m_links.clear();
    for (const TRecord *r : records) {
        series.emplace_back(r, settings);
        // m_links follows the order of records, so a result's Reference and Sample indices address
        // both records and m_links.
        m_links.push_back(TRecordLink::of(r));
    }
    for (const TCrossdateSeries &s : series)
        pointers.push_back(&s);
    m_results = CompareNeighbours(pointers, settings);
    // The statistics are shown with two decimals and right-aligned; the overlap is shown as a
    // whole number.
    const auto fixed = [](double v) {
        auto *item = new QStandardItem(formatFixed(v, 2));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (const TGridResult &row : m_results) {
        auto *overlap = new QStandardItem(QString::number(row.OL));
        overlap->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({new QStandardItem(records[row.Reference]->Keycode),
                            new QStandardItem(records[row.Sample]->Keycode), overlap, fixed(row.BP),
                            fixed(row.HO), fixed(row.GL)});
    }
    // Columns are widened to the new contents after each refresh.
    WidenColumnsToContents(VST);
}

void TF_CheckNeighbour::selectRow(int row)
{
    // Rows beyond the current results are ignored.
    if (row < 0 || row >= int(m_results.size()))
        return;
    const TGridResult &r = m_results[size_t(row)];
    SelectLinkedPair(m_links[size_t(r.Reference)], m_links[size_t(r.Sample)], false, true);
}

void TF_CheckNeighbour::activateRow(int row)
{
    if (row < 0 || row >= int(m_results.size()))
        return;
    const TDialogCaller caller(this);
    const TGridResult &r = m_results[size_t(row)];
    SetLinkedReferenceAndSample(m_links[size_t(r.Reference)], m_links[size_t(r.Sample)]);
}

void TF_CheckNeighbour::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tree's columns are copied from the active project on every show.
    CopyActiveTreeColumns(m_activeProject, VST_Records);
    // Bounds and thresholds are read only once, on the first show, under the name "Print".
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBoundsBesideTree(this, store, QStringLiteral("Print"),
                               m_activeProject ? m_activeProject() : nullptr);
    P_Thresholds->load(store);
    store.CloseKey();
}

void TF_CheckNeighbour::closeEvent(QCloseEvent *event)
{
    const TDialogCaller caller(this);
    // Declining keeps the window open and stores nothing.
    if (!Questions().confirm(QStringLiteral("Close report?"))) {
        event->ignore();
        return;
    }
    // Settings are written only after they were read, so a window that was never shown does not
    // overwrite the stored values with its defaults.
    if (m_settingsRead) {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        WriteWindowBounds(this, store, QStringLiteral("Print"));
        P_Thresholds->save(store);
        store.CloseKey();
        store.Flush();
    }
    event->accept();
}
