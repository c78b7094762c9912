#include "stats/ui/syncwindow.h"

#include "stats/ui/syncresultdelegate.h"
#include "storage/extregistry.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/referencesample.h"
#include "storage/recordcolumns.h"
#include "widgets/actionbar.h"
#include "widgets/altletters.h"
#include "widgets/columnwidths.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"
#include "widgets/flowlayout.h"
#include "widgets/progresswindow.h"
#include "widgets/recordlistlook.h"
#include "widgets/ruleupdates.h"
#include "widgets/settingsopener.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "widgets/windowhelpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Columns by index: 0 date, 1 TBP, 2 THO, 3 GL, 4 marks, 5 GlSig, 6 NumPtr, 7 dating
// index, 8 overlap, 9 (tree column), 10 CC. Shown order of the two lists:
constexpr int kOrder1[] = {0, 1, 2, 9, 10, 7, 3, 4, 5, 6, 8};
constexpr int kOrder2[] = {9, 0, 1, 2, 10, 3, 4, 5, 6, 7, 8};

// The captions by column index; the GL marks have three blanks over them, the second
// list's tree column (the tests and their agreement marks) none. The dating index's column
// is named after the index of each run.
QStringList captions(bool first)
{
    return {first ? QStringLiteral("Date ") : QStringLiteral("Date"),
            QStringLiteral("TBP"),
            QStringLiteral("THO"),
            QStringLiteral("GL"),
            QStringLiteral("   "),
            QStringLiteral("GlSig"),
            QStringLiteral("NumPtr"),
            QStringLiteral("Slot"),
            QStringLiteral("Overlap"),
            QString(),
            QStringLiteral("CC")};
}

void setColumnOrder(QTreeView *view, const int (&order)[11])
{
    QHeaderView *h = view->header();
    for (int visual = 0; visual < 11; ++visual)
        h->moveSection(h->visualIndex(order[visual]), visual);
}

} // namespace

TF_Sync::TF_Sync(TProject *project, IProjectWindow *window, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_project(project), m_window(window)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_Sync"));
    setMinimumSize(400, 200);
    RestoreWindowBounds(this, boundsFields());
    const TGlobalSettings &s = Globals().Settings;
    m_sortColumn = std::clamp(s.SyncSortColumn, 0, 10);

    // The buttons wrap onto a second row in a narrow window instead of hiding behind an
    // overflow arrow.
    auto *bar = new TActionBar(QStringLiteral("ATB_Sync"), this);
    const auto addAction = [this, bar](const char *name, const QString &hint) {
        auto *action = new QAction(hint, this);
        action->setObjectName(QString::fromLatin1(name));
        // The button shows the caption with its Alt letter (the icon text drops it).
        action->setIconText(hint);
        bar->addButton(action)->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return action;
    };
    A_ReSync = addAction("A_ReSync", QStringLiteral("&Redo synchronization"));
    connect(A_ReSync, &QAction::triggered, this, &TF_Sync::StartSync);
    A_SyncType = addAction("A_SyncType", QStringLiteral("&Change Sync result display"));
    connect(A_SyncType, &QAction::triggered, this,
            [this] { PCE->setCurrentIndex(1 - PCE->currentIndex()); });
    A_DisplaySample = addAction("A_DisplaySample", QStringLiteral("&Follow sample"));
    A_DisplaySample->setCheckable(true);
    A_DisplaySample->setChecked(s.SyncFollowSample);
    connect(A_DisplaySample, &QAction::toggled, this,
            [](bool on) { Globals().Settings.SyncFollowSample = on; });
    A_TestHighLighting =
        addAction("A_TestHighLighting", QStringLiteral("&Display statistical test values as bars"));
    A_TestHighLighting->setCheckable(true);
    A_TestHighLighting->setChecked(s.TestHighLighting);
    connect(A_TestHighLighting, &QAction::toggled, this, [this](bool on) {
        Globals().Settings.TestHighLighting = on;
        fillFirstList();
        // The marks of the maxima come and go with the bars.
        if (!m_listed.empty())
            WidenColumnsToContents(VST1, {9});
    });
    A_Save = addAction("A_Save", QStringLiteral("&Save results as HTML, RTF or CSV file"));
    connect(A_Save, &QAction::triggered, this, [this] {
        TFileDialogRequest request;
        request.caption = QStringLiteral("Export result list");
        request.filter = QStringLiteral(
            "HTML files (*.html);;Rich Text Format files (*.rtf);;CSV file (*.txt)");
        request.defaultSuffix = QStringLiteral("html");
        request.start = Globals().DataFolderPath;
        const TDialogCaller caller(this);
        const QString path = AskSaveFileOfType(this, request).path;
        if (!path.isEmpty() && !exportList(path))
            Questions().error(QStringLiteral("An error occured while saving to ") + path);
    });
    connect(addAction("A_Setup", QStringLiteral("Se&tup")), &QAction::triggered, this,
            [] { OpenSettingsPage(QStringLiteral("spStatistics1")); });

    P_Warning1 = new QWidget(this);
    P_Warning1->setObjectName(QStringLiteral("P_Warning1"));
    auto *wl = new QVBoxLayout(P_Warning1);
    L_Warning = new QLabel(P_Warning1);
    L_Warning->setObjectName(QStringLiteral("L_Warning"));
    L_Warning->setStyleSheet(QStringLiteral("color: #a00000;"));
    L_Warning->setWordWrap(true);
    wl->addWidget(L_Warning);
    P_Warning1->hide();

    m_model1 = new QStandardItemModel(0, 11, this);
    m_model2 = new QStandardItemModel(0, 11, this);
    VST1 = new QTreeView(this);
    VST1->setObjectName(QStringLiteral("VST1"));
    VST1->setRootIsDecorated(false);
    VST1->setModel(m_model1);
    VST1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST1->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST1->setUniformRowHeights(true);
    VST1->setItemDelegate(new TSyncResultDelegate(true, VST1));
    VST2 = new QTreeView(this);
    VST2->setObjectName(QStringLiteral("VST2"));
    VST2->setModel(m_model2);
    VST2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST2->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST2->setTreePosition(9);
    VST2->setItemDelegate(new TSyncResultDelegate(false, VST2));
    for (QTreeView *list : {VST1, VST2})
        KeepRecordListLook(list, RecordListLook::FontAndColors);
    PCE = new QStackedWidget(this);
    PCE->setObjectName(QStringLiteral("PCE"));
    PCE->addWidget(VST1);
    PCE->addWidget(VST2);
    m_model1->setHorizontalHeaderLabels(captions(true));
    m_model2->setHorizontalHeaderLabels(captions(false));
    setColumnOrder(VST1, kOrder1);
    setColumnOrder(VST2, kOrder2);
    // Column 9 only carries the second list's tree; in the first it never holds anything.
    VST1->setColumnHidden(9, true);
    m_settings = TSyncRunSettings::current();
    UpdateSlotColumns();
    VST1->header()->setSectionsClickable(true);
    connect(VST1->header(), &QHeaderView::sectionClicked, this, &TF_Sync::sortByColumn);
    connect(VST1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    pickFrom(VST1, current.row());
            });
    connect(VST2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid() || !current.parent().isValid() || m_calculating)
                    return;
                const int pos = current.siblingAtColumn(0).data(Qt::UserRole).toInt();
                for (size_t i = 0; i < m_listed.size(); ++i) {
                    if (m_listed[i].SamplePos == pos) {
                        pickFrom(VST2, int(i));
                        break;
                    }
                }
            });

    // The six status panels wrap onto a second row in a narrow window instead of running
    // into each other.
    auto *status = new QWidget(this);
    status->setObjectName(QStringLiteral("SB_Sync"));
    auto *flow = new TFlowLayout(status, 12);
    flow->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(status);
        l->setObjectName(QStringLiteral("SB_Sync%1").arg(i));
        l->setMinimumWidth(i == 5 ? 50 : 100);
        flow->addWidget(l);
        SB_Sync.append(l);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(P_Warning1);
    layout->addWidget(PCE, 1);
    layout->addWidget(status);

    m_poll = new QTimer(this);
    m_poll->setInterval(20);
    connect(m_poll, &QTimer::timeout, this, &TF_Sync::pollScan);
    // The pair changes in the record manager without telling this window: the rule follows
    // the program's changes.
    FollowRules(this, [this] {
        if (isVisible())
            AM_SyncUpdate();
    });
    for (QTreeView *list : {VST1, VST2}) {
        list->viewport()->setMouseTracking(true);
        list->viewport()->installEventFilter(this);
    }
    ClearWindow();
    ReadRegistry();
}

void TF_Sync::AM_SyncUpdate()
{
    A_ReSync->setEnabled(m_project->Sample && m_project->Reference);
}

void TF_Sync::showEvent(QShowEvent *event)
{
    // Both lists as the record tree, the one on the hidden page too.
    for (QTreeView *list : {VST1, VST2})
        ApplyRecordListLook(list, RecordListLook::FontAndColors);
    AM_SyncUpdate();
    QWidget::showEvent(event);
}

bool TF_Sync::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && IsOwnWindowForeground()) {
        for (QTreeView *list : {VST1, VST2})
            if (watched == list->viewport())
                list->setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

void TF_Sync::ReadRegistry()
{
    TExtRegistry store;
    // Without kept widths the lists fit their columns to the first results.
    const bool first = ReadColumnWidths(VST1, store, QStringLiteral("Sync1ColWidth"));
    const bool second = ReadColumnWidths(VST2, store, QStringLiteral("Sync2ColWidth"));
    m_fitColumns = !first || !second;
}

void TF_Sync::WriteRegistry() const
{
    TExtRegistry store;
    WriteColumnWidths(VST1, store, QStringLiteral("Sync1ColWidth"));
    WriteColumnWidths(VST2, store, QStringLiteral("Sync2ColWidth"));
    store.Flush();
}

TF_Sync::~TF_Sync() = default;

IProgress &TF_Sync::progressSink()
{
    return ProgressOrShared(m_progress);
}

void TF_Sync::SetSample(TRecord *record)
{
    if (m_calculating)
        return;
    ClearWindow();
    fSample = record;
    AM_SyncUpdate();
}

void TF_Sync::SetReference(TRecord *record)
{
    if (m_calculating)
        return;
    ClearWindow();
    fReference = record;
    AM_SyncUpdate();
}

void TF_Sync::ClearWindow()
{
    m_model1->removeRows(0, m_model1->rowCount());
    m_model2->removeRows(0, m_model2->rowCount());
    m_listed.clear();
    m_result = TSyncRunResult();
    for (int i = 0; i < 4 && i < SB_Sync.size(); ++i)
        SB_Sync[i]->clear();
    setWindowTitle(QStringLiteral("Synchronizing - [Select Reference/Sample pair]"));
}

void TF_Sync::showWarning(const QString &text)
{
    L_Warning->setText(text);
    P_Warning1->setVisible(!text.isEmpty());
}

QString TF_Sync::warning() const
{
    return P_Warning1->isHidden() ? QString() : L_Warning->text();
}

void TF_Sync::StartSync()
{
    if (m_calculating)
        return;
    showWarning(QString());
    fSample = m_project->Sample;
    fReference = m_project->Reference;
    if (!fSample || !fReference) {
        showWarning(QStringLiteral("No sample or reference selected!"));
        return;
    }
    if (fSample == fReference) {
        showWarning(QStringLiteral("Sample and reference must not be the same!"));
        return;
    }
    m_pendingWarning.clear();
    if (fSample->DData()->Dated || m_window->isCheckedMember(fSample))
        m_pendingWarning = QStringLiteral(
            "The sample is dated or part of a dynamic mean value and cannot be moved!");
    fSample->DData()->OriginalDate = fSample->DData()->Date();

    ClearWindow();
    m_settings = TSyncRunSettings::current();
    UpdateSlotColumns();
    m_job = std::make_unique<TSyncScanJob>(fSample, fReference, m_settings, m_scanStep);
    m_calculating = true;
    IProgress &progress = progressSink();
    progress.Reset(QStringLiteral("Synchronizing ") + fReference->Keycode +
                       QStringLiteral(" - ") + fSample->Keycode,
                   0, m_job->positions());
    m_poll->start();
}

void TF_Sync::pollScan()
{
    // The cancel question belongs to this window, whichever window the user was in.
    const TDialogCaller caller(this);
    IProgress &progress = progressSink();
    if (!m_job)
        return;
    progress.SetMinMax(0, std::max(1, m_job->positions()), m_job->progress());
    if (!m_job->done() &&
        CancelRequested(progress, Questions(), QStringLiteral("Cancel synchronization?")))
        m_job->cancel();
    if (m_job->done())
        finishScan();
}

void TF_Sync::waitForScan()
{
    while (m_calculating) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (m_job && m_job->done())
            finishScan();
    }
}

void TF_Sync::finishScan()
{
    if (!m_calculating)
        return;
    m_poll->stop();
    progressSink().Finish();
    m_result = m_job->takeResult();
    m_job.reset();
    m_calculating = false;

    // A pair that changed meanwhile (records moved or deleted) gets no result.
    const bool samePair = m_project->Sample == fSample && m_project->Reference == fReference;
    if (samePair) {
        m_listed = m_result.positions;
        // Every run lists its best positions first: descending by the sort column, whichever
        // direction header clicks gave the list of the last run.
        m_sortColumn = std::clamp(Globals().Settings.SyncSortColumn, 0, 10);
        m_sortDescending = true;
        SortSyncResults(m_listed, m_sortColumn, m_sortDescending, m_settings.stat.CCPearson);
        fillFirstList();
        fillSecondList();
        fillStatus();
        fitColumns();
        if (!m_listed.empty()) {
            SelectFirstResult();
            // The arrow keys pick the next positions here, wherever the run was started.
            ShowActivated(this);
        }
        if (fReference && fSample)
            setWindowTitle(QStringLiteral("Synchronizing [") + fReference->Keycode +
                           QStringLiteral(" - ") + fSample->Keycode + QStringLiteral("]"));
    }
    if (!m_pendingWarning.isEmpty())
        showWarning(m_pendingWarning);
    emit Finished();
}

void TF_Sync::fitColumns()
{
    if (m_listed.empty())
        return;
    // Without kept widths the first results fit the columns; every run after that widens
    // the columns its values would not fit. The first list's empty column 9 keeps its
    // width.
    const auto fit = m_fitColumns ? &FitColumnsToContents : &WidenColumnsToContents;
    m_fitColumns = false;
    fit(VST1, {9}, 400);
    fit(VST2, {}, 400);
}

QString TF_Sync::cellText(const TStatisticsResult &r, int column, bool marks) const
{
    const bool pearson = m_settings.stat.CCPearson;
    const auto fmt = [](double v) { return formatSignificant(v, 2); };
    const auto star = [marks](double v, double max) {
        return marks && v >= max ? QStringLiteral("*") : QString();
    };
    switch (column) {
    case 0:
        return QString::number(r.SamplePos) + QLatin1Char(' ');
    case 1:
        return star(r.TTBP, m_result.maxTBP) + (r.TTBP > 0 ? fmt(r.TTBP) : QStringLiteral("0"));
    case 2:
        return star(r.TTHO, m_result.maxTHO) + (r.TTHO > 0 ? fmt(r.TTHO) : QStringLiteral("0"));
    case 3:
        return star(r.GL, m_result.maxGL) + fmt(r.GL);
    case 4:
        return r.SGrad;
    case 5:
        return fmt(r.GlWeiser);
    case 6:
        return QString::number(r.NumWeiser);
    case 7:
        return fmt(r.Slot);
    case 8:
        return QString::number(r.Overlap);
    case 10: {
        const double cc = pearson ? r.CCP : r.CCS;
        return star(cc, m_result.maxCC) + fmt(cc);
    }
    default:
        return QString();
    }
}

bool TF_Sync::passes(const TStatisticsResult &r, int column) const
{
    // Strictly above the Sync threshold; the coefficient by its significance.
    const TThresholds &t = Globals().SyncThresholdSet;
    switch (column) {
    case 1:
        return r.TTBP > t.Thres_TTestBP;
    case 2:
        return r.TTHO > t.Thres_TTestHO;
    case 3:
        return r.GL > t.Thres_GL;
    case 7:
        return r.Slot > t.Thres_Slot[size_t(std::clamp(m_settings.stat.SlotTest, 0, 9))];
    case 10:
        return (m_settings.stat.CCPearson ? r.CCPSig : r.CCSSig) >= t.Thres_CC;
    default:
        return false;
    }
}

void TF_Sync::fillFirstList()
{
    QSignalBlocker block(VST1->selectionModel());
    m_model1->removeRows(0, m_model1->rowCount());
    const bool marks = Globals().Settings.TestHighLighting;
    const bool pearson = m_settings.stat.CCPearson;
    for (size_t i = 0; i < m_listed.size(); ++i) {
        const TStatisticsResult &r = m_listed[i];
        QList<QStandardItem *> row;
        for (int c = 0; c < 11; ++c) {
            auto *item = new QStandardItem(cellText(r, c, marks));
            if (c != 4 && c != 9)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setData(int(i), TSyncResultDelegate::ResultRowRole);
            item->setData(passes(r, c), TSyncResultDelegate::PassesRole);
            double value = 0, max = 0;
            switch (c) {
            case 1:
                value = r.TTBP, max = m_result.maxTBP;
                break;
            case 2:
                value = r.TTHO, max = m_result.maxTHO;
                break;
            case 3:
                value = r.GL, max = m_result.maxGL;
                break;
            case 10:
                value = pearson ? r.CCP : r.CCS, max = m_result.maxCC;
                break;
            default:
                break;
            }
            if (max > 0 && (c == 1 || c == 2 || c == 3 || c == 10))
                item->setData(value / max, TSyncResultDelegate::BarFractionRole);
            row.append(item);
        }
        m_model1->appendRow(row);
    }
}

void TF_Sync::UpdateSlotColumns()
{
    const int slotTest = m_settings.stat.SlotTest;
    for (QStandardItemModel *model : {m_model1, m_model2})
        model->setHeaderData(7, Qt::Horizontal, DatingIndexShortName(slotTest));
    VST1->setColumnHidden(7, slotTest <= 0);
    VST2->setColumnHidden(7, slotTest <= 0);
}

void TF_Sync::fillSecondList()
{
    m_model2->removeRows(0, m_model2->rowCount());
    for (const TSyncCategory &c : m_result.categories) {
        QList<QStandardItem *> head;
        for (int col = 0; col < 11; ++col)
            head.append(new QStandardItem(col == 9 ? c.caption : QString()));
        for (const TStatisticsResult &r : c.best) {
            QList<QStandardItem *> row;
            for (int col = 0; col < 11; ++col) {
                QString text = col == 9 ? (r.Quality > 0 ? QString(r.Quality + 1, QLatin1Char('x'))
                                                         : QString())
                                        : cellText(r, col, false);
                auto *item = new QStandardItem(text);
                if (col == 0)
                    item->setData(r.SamplePos, Qt::UserRole);
                item->setData(int(head.first()->rowCount()),
                              TSyncResultDelegate::ResultRowRole);
                item->setData(col == 9 ? r.Quality > 0 : passes(r, col),
                              TSyncResultDelegate::PassesRole);
                row.append(item);
            }
            head.first()->appendRow(row);
        }
        m_model2->appendRow(head);
    }
    VST2->expandAll();
}

void TF_Sync::fillStatus()
{
    const auto fmt = [](double v) { return formatSignificant(v, 2); };
    SB_Sync[0]->setText(QStringLiteral("MaxTBP ") + fmt(m_result.maxTBP));
    SB_Sync[1]->setText(QStringLiteral("MaxTHO ") + fmt(m_result.maxTHO));
    SB_Sync[2]->setText(QStringLiteral("MaxCC ") + fmt(m_result.maxCC));
    SB_Sync[4]->setText(QStringLiteral("MaxGL ") + fmt(m_result.maxGL));
    SB_Sync[3]->setText(m_settings.stat.SlotTest < 1
                            ? QStringLiteral("n/a")
                            : QStringLiteral("Max") + DatingIndexShortName(m_settings.stat.SlotTest) +
                                  QLatin1Char(' ') + fmt(m_result.maxSlot));
    SB_Sync[5]->setText(QStringLiteral("Sync interval [%1 to %2]")
                            .arg(m_result.lowest)
                            .arg(m_result.highest));
}

void TF_Sync::SelectFirstResult()
{
    if (m_listed.empty())
        return;
    const QModelIndex first = m_model1->index(0, 0);
    {
        QSignalBlocker block(VST1->selectionModel());
        VST1->setCurrentIndex(first);
    }
    VST1->scrollTo(first);
    pickPosition(0);
}

void TF_Sync::pickPosition(int row)
{
    pickFrom(VST1, row);
}

void TF_Sync::pickFrom(QTreeView *list, int row)
{
    if (m_calculating || row < 0 || size_t(row) >= m_listed.size())
        return;
    TRecord *sample = m_project->Sample;
    if (!sample || sample != fSample)
        return;
    m_window->moveRecordTo(sample, m_listed[size_t(row)].SamplePos);
    if (A_DisplaySample->isChecked())
        m_window->MakeVisible(sample);
    // The sample's place is saved with the project.
    m_window->projectChanged();
    // The arrow keys step on through the list from here.
    list->setFocus(Qt::OtherFocusReason);
}

void TF_Sync::sortByColumn(int column)
{
    if (column == 9)
        return;
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : true;
    m_sortColumn = column;
    Globals().Settings.SyncSortColumn = column;
    SortSyncResults(m_listed, column, m_sortDescending, m_settings.stat.CCPearson);
    fillFirstList();
    SelectFirstResult();
}

bool TF_Sync::exportList(const QString &path) const
{
    const bool first = PCE->currentIndex() == 0;
    const QStandardItemModel *model = first ? m_model1 : m_model2;
    const QTreeView *view = first ? VST1 : VST2;
    // The columns as the list shows them: in their order, hidden ones left out.
    std::vector<int> order;
    for (int c : first ? kOrder1 : kOrder2)
        if (!view->isColumnHidden(c))
            order.push_back(c);
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c : order)
            row.append(model->item(r, c) ? model->item(r, c)->text() : QString());
        rows.append(row);
        const QStandardItem *parent = model->item(r, 0);
        for (int k = 0; parent && k < parent->rowCount(); ++k) {
            QStringList child;
            for (int c : order)
                child.append(parent->child(k, c) ? parent->child(k, c)->text() : QString());
            rows.append(child);
        }
    }
    QStringList headRow;
    for (int c : order)
        headRow.append(model->headerData(c, Qt::Horizontal).toString());

    QString out;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        out = QStringLiteral("<html><body><table border=\"1\">\n<tr>");
        for (const QString &h : headRow)
            out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
        out += QStringLiteral("</tr>\n");
        for (const QStringList &row : rows) {
            out += QStringLiteral("<tr>");
            for (const QString &cell : row)
                out += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table></body></html>\n");
    } else if (suffix == QLatin1String("rtf")) {
        const auto escape = [](const QString &t) {
            QString e;
            for (const QChar ch : t) {
                if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
                    e += QLatin1Char('\\') + QString(ch);
                else if (ch.unicode() > 127)
                    e += QStringLiteral("\\u%1?").arg(qint16(ch.unicode()));
                else
                    e += ch;
            }
            return e;
        };
        out = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}\\f0\\fs18\n");
        for (const QStringList &row : QList<QStringList>{headRow} + rows)
            out += escape(row.join(QLatin1Char('\t'))) + QStringLiteral("\\par\n");
        out += QStringLiteral("}\n");
    } else {
        const auto csv = [](QStringList row) {
            for (QString &cell : row) {
                if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')))
                    cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
            }
            return row.join(QLatin1Char(','));
        };
        out = csv(headRow) + QStringLiteral("\r\n");
        for (const QStringList &row : rows)
            out += csv(row) + QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(out.toUtf8());
    return file.commit();
}

void TF_Sync::closeEvent(QCloseEvent *event)
{
    // Closing during a scan cancels it and waits for the worker; nothing is kept.
    if (m_calculating) {
        m_job.reset(); // cancels and waits
        m_poll->stop();
        progressSink().Finish();
        m_calculating = false;
        emit Finished();
    }
    WriteRegistry();
    storeBounds();
    QWidget::closeEvent(event);
}

TWindowBoundsFields TF_Sync::boundsFields()
{
    TGlobalSettings &s = Globals().Settings;
    return {&s.SyncLeft, &s.SyncTop, &s.SyncWidth, &s.SyncHeight, "SyncLeft"};
}

void TF_Sync::storeBounds() const
{
    StoreWindowBounds(this, boundsFields());
}

void TF_Sync::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        storeBounds();
}

void TF_Sync::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        storeBounds();
}
