/*
 * Computes the segmented correlation of a mean value's members and shows it in a table. `FillVST`
 * is the central path: it stops and clears any earlier run, matches the mean and members against
 * the current project tree by node serial and object, fills `TSegmentedTableModel` with one row
 * per remaining member plus a mean row, and starts a worker run in `m_pool`. A 20 ms timer then
 * moves finished results into the model through `pollRun` until `finishRun`. The project window is
 * reached only through `project()`, which turns null once it is closing or destroyed. Column
 * clicks mark a segment's years in its panes, and selecting a row selects that record in the
 * record manager.
 */
#include "stats/ui/segmentedcorrelationwindow.h"

#include "stats/ui/segmentedtablemodel.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"
#include "model/yearrule.h"
#include "widgets/altletters.h"
#include "widgets/arrowspinbox.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "widgets/windowhelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <unordered_map>

namespace {

// Passed as both start and end to `setMarkedYears` whenever no segment is to be marked.
constexpr int NoMarkedYear = -100000;

QString rtfEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\');
        if (c.unicode() > 127)
            out += QStringLiteral("\\u%1?").arg(int(c.unicode()));
        else
            out += c;
    }
    return out;
}

} // namespace

// A function-local static, so the shell can assign the callable before any window exists. All
// windows share the one callable.
std::function<void(QWidget *)> &TF_QualAss::statisticsSettings()
{
    static std::function<void(QWidget *)> open;
    return open;
}

TF_QualAss::TF_QualAss(IProjectWindow *project, TRecord *meanValue,
                       const QList<TRecord *> &series, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_pf(project),
      m_pfObject(dynamic_cast<QObject *>(project)), m_meanValue(meanValue), m_series(series)
{
    setObjectName(QStringLiteral("TF_QualAss"));
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Segmented correlation"));
    resize(800, 450);
    PlaceOnFirstShow(this);
    // The mean value's node serial is kept so `FillVST` can check that the same node still holds
    // the same record. If there is no project, no mean value or no node, the serial stays zero and
    // `FillVST` does nothing.
    if (project && meanValue)
        if (const TTreeNode *node = project->Project()->Tree().GetNode(meanValue))
            m_meanSerial = node->serial;

    // Only the arrows change it, in steps of 2: each change fills the table again.
    SE_SegmentLength = new TArrowSpinBox;
    SE_SegmentLength->setObjectName(QStringLiteral("SE_SegmentLength"));
    SE_SegmentLength->setRange(10, 100);
    SE_SegmentLength->setSingleStep(2);
    SE_SegmentLength->setValue(50);
    // The lag is half the length by integer division, e.g. 50 gives 25 and 52 gives 26.
    connect(SE_SegmentLength, &QSpinBox::valueChanged, this, [this](int value) {
        m_segmentLength = value;
        m_segmentLag = value / 2;
        FillVST();
    });
    B_Settings = new QPushButton(QStringLiteral("Stat. &Settings"));
    B_Settings->setObjectName(QStringLiteral("B_Settings"));
    // The enabled state is read only here, so a callable assigned after construction leaves the
    // button disabled.
    B_Settings->setEnabled(bool(statisticsSettings()));
    connect(B_Settings, &QPushButton::clicked, this, [this] {
        if (statisticsSettings()) {
            statisticsSettings()(this);
            // The table is filled again with whatever settings are in effect after the dialog
            // returns.
            FillVST();
        }
    });
    B_Recalculate = new QPushButton(QStringLiteral("&Recalculate"));
    B_Recalculate->setObjectName(QStringLiteral("B_Recalculate"));
    connect(B_Recalculate, &QPushButton::clicked, this, &TF_QualAss::FillVST);
    B_Close = new QPushButton(QStringLiteral("&Close"));
    B_Close->setObjectName(QStringLiteral("B_Close"));
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    m_model = new TSegmentedTableModel(this);
    VST_Segments = new QTreeView;
    VST_Segments->setObjectName(QStringLiteral("VST_Segments"));
    VST_Segments->setModel(m_model);
    // The delegate draws a line above the mean row.
    VST_Segments->setItemDelegate(new TSummaryRowDelegate(VST_Segments));
    VST_Segments->setRootIsDecorated(false);
    VST_Segments->setUniformRowHeights(true);
    VST_Segments->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_Segments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The viewport is filtered so a mouse press in any cell marks that cell's column through
    // `eventFilter`.
    VST_Segments->viewport()->installEventFilter(this);
    QHeaderView *header = VST_Segments->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // Each click flips the sort direction in the model, and then the segment's years are
        // marked.
        m_model->sortByColumn(column);
        markColumn(column);
    });
    connect(VST_Segments->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_QualAss::selectRow);

    A_Copy = new QAction(QStringLiteral("Copy"), this);
    A_Copy->setObjectName(QStringLiteral("A_Copy"));
    A_Copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // These shortcuts fire only while focus is inside this window. The actions are added to the
    // view for its context menu and to the window for the keys.
    A_Copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(A_Copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(m_model->tableText()); });
    A_SaveAs = new QAction(QStringLiteral("Save as..."), this);
    A_SaveAs->setObjectName(QStringLiteral("A_SaveAs"));
    A_SaveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    A_SaveAs->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(A_SaveAs, &QAction::triggered, this, &TF_QualAss::saveAs);
    VST_Segments->setContextMenuPolicy(Qt::ActionsContextMenu);
    VST_Segments->addAction(A_Copy);
    VST_Segments->addAction(A_SaveAs);
    addAction(A_Copy);
    addAction(A_SaveAs);

    auto *top = new QHBoxLayout;
    auto *segmentSize = new QLabel(QStringLiteral("Se&gment size"));
    segmentSize->setBuddy(SE_SegmentLength);
    top->addWidget(segmentSize);
    top->addWidget(SE_SegmentLength);
    top->addWidget(new QLabel(QStringLiteral("yrs.")));
    top->addStretch(1);
    top->addWidget(B_Settings);
    top->addWidget(B_Recalculate);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(B_Close);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(VST_Segments, 1);
    layout->addLayout(bottom);

    m_poll = new QTimer(this);
    m_poll->setInterval(20);
    connect(m_poll, &QTimer::timeout, this, &TF_QualAss::pollRun);
}

TF_QualAss::~TF_QualAss()
{
    // Aborting and then waiting ensures the pool's workers have ended before the window's members
    // are destroyed.
    m_pool.abort();
    m_pool.wait();
}

IProjectWindow *TF_QualAss::project() const
{
    // `m_pfObject` watches the same object as `m_pf` through a `dynamic_cast`. If that cast yields
    // null, or the window is destroyed or closing, this returns null, and every caller then leaves
    // the project alone.
    return m_pf && m_pfObject && !m_pf->isClosing() ? m_pf : nullptr;
}

void TF_QualAss::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events, such as restoring from minimised, keep the table. Only shows
    // triggered by the program reset the length to 50 and recompute.
    if (event->spontaneous())
        return;
    VST_Segments->setFont(QFont(RecManFontFamily()));
    // Blocking the signal stops `setValue` from running the `valueChanged` handler. The fields are
    // set here instead, and `FillVST` runs only once.
    const QSignalBlocker block(SE_SegmentLength);
    SE_SegmentLength->setValue(50);
    m_segmentLength = 50;
    m_segmentLag = 25;
    FillVST();
}

void TF_QualAss::ClearVST()
{
    // Any run is stopped and its last results are taken before the model is cleared, so no late
    // result reaches the emptied table.
    stopRun();
    m_model->clear();
    if (IProjectWindow *pf = project()) {
        pf->setMarkedYears(NoMarkedYear, NoMarkedYear);
        pf->Draw();
    }
}

void TF_QualAss::FillVST()
{
    ClearVST();
    IProjectWindow *pf = project();
    if (!pf || !m_meanSerial)
        return;
    // The members and the mean value as they stand now (records deleted meanwhile drop out).
    std::unordered_map<std::uint64_t, const TTreeNode *> nodes;
    std::unordered_map<const TObject *, const TTreeNode *> nodeOf;
    pf->Project()->Tree().forEachNode([&](TTreeNode *n) {
        // A single walk builds both lookups: node by serial and node by object.
        nodes.emplace(n->serial, n);
        nodeOf.emplace(GetNodeObject(n), n);
        return true;
    });
    const auto mean = nodes.find(m_meanSerial);
    // The mean is used only if its serial is still in the tree and that node still holds
    // `m_meanValue`. Otherwise the table stays empty after `ClearVST`.
    if (mean == nodes.end() || GetNodeObject(mean->second) != m_meanValue)
        return;
    const TDialogCaller caller(this);
    setWindowTitle(QStringLiteral("Segmented correlation [%1]").arg(m_meanValue->Keycode));
    QList<TRecord *> members;
    std::vector<TSegmentedTableModel::Row> rows;
    // `row.member` is the position in `members`, the list the run computes over, so results find
    // their row even after sorting. For example, with series A, B, C and B deleted, A gets 0 and C
    // gets 1.
    for (TRecord *r : std::as_const(m_series)) {
        const auto it = nodeOf.find(r);
        if (it == nodeOf.end())
            continue;
        TSegmentedTableModel::Row row;
        row.record = r;
        row.serial = it->second->serial;
        row.member = int(members.size());
        row.keycode = r->Keycode;
        row.startYear = r->StartYear();
        row.endYear = r->EndYear();
        rows.push_back(std::move(row));
        members.append(r);
    }
    const auto run = std::make_shared<const TSegmentedCorrelationRun>(
        members, TSegmentedSettings::current(m_segmentLength));
    TSegmentedTableModel::Row meanRow;
    meanRow.startYear = m_meanValue->StartYear();
    meanRow.endYear = m_meanValue->EndYear();
    m_model->setTable(std::move(rows), run->layout(), meanRow);
    // One width per fixed column, in the order of the header names: Seq, Series, Start, End, MV
    // CC. Segment columns get a fixed 50.
    const int fixedWidths[] = {35, 80, 45, 45, 50};
    for (int c = 0; c < TSegmentedTableModel::FixedColumns; ++c)
        VST_Segments->setColumnWidth(c, fixedWidths[c]);
    for (int c = 0; c < m_model->segmentCount(); ++c) {
        VST_Segments->setColumnWidth(TSegmentedTableModel::FixedColumns + c, 50);
        VST_Segments->header()->setSectionResizeMode(TSegmentedTableModel::FixedColumns + c,
                                                     QHeaderView::Fixed);
    }
    IProgress &progress = ProgressOrShared(m_progress);
    // The upper bound is clamped at 0, so an empty run still gives a valid range.
    progress.Reset(QStringLiteral("Calculating segmented correlation"), 0,
                   std::max(0, run->size() - 1));
    m_done = 0;
    m_running = true;
    const TGlobalSettings &g = Globals().Settings;
    StartSegmentedCorrelation(m_pool, run, g.clampedThreadMaxCount() + 1,
                              g.clampedThreadPriority() == 0);
    // Results reach the model only through `pollRun`, which this timer drives.
    m_poll->start();
}

void TF_QualAss::pollRun()
{
    // Guards against ticks that arrive after `finishRun`, for example from `waitForRun`.
    if (!m_running)
        return;
    const TDialogCaller caller(this);
    // Each finished result is placed by member index, and `m_done` counts them for the progress
    // bar.
    for (auto &[member, result] : m_pool.takeFinished()) {
        m_model->setResult(member, std::move(result));
        ++m_done;
    }
    IProgress &progress = ProgressOrShared(m_progress);
    progress.SetMinMax(0, std::max(0, m_model->memberCount() - 1), m_done);
    // A confirmed cancel only aborts the pool. The run ends on this tick or a later one, once the
    // pool no longer reports running.
    if (CancelRequested(progress, Questions(), QStringLiteral("Cancel segmented correlation?")))
        m_pool.abort();
    if (!m_pool.running())
        finishRun();
}

void TF_QualAss::finishRun()
{
    // The timer is stopped first so `pollRun` cannot run again. After the wait, results that
    // finished since the last take are collected.
    m_poll->stop();
    m_pool.wait();
    for (auto &[member, result] : m_pool.takeFinished())
        m_model->setResult(member, std::move(result));
    m_running = false;
    ProgressOrShared(m_progress).Finish();
}

void TF_QualAss::stopRun()
{
    // Does nothing without a run. Otherwise it aborts first so `finishRun` does not wait for the
    // remaining members.
    if (!m_running)
        return;
    m_pool.abort();
    finishRun();
}

void TF_QualAss::waitForRun()
{
    // Each pass processes events for up to 20 ms and then polls. The loop ends only when `pollRun`
    // reaches `finishRun`.
    while (m_running) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        pollRun();
    }
}

void TF_QualAss::markColumn(int column)
{
    IProjectWindow *pf = project();
    if (!pf)
        return;
    // Turns a table column into a segment index, e.g. with five fixed columns, column 7 is segment
    // 2. Fixed and out-of-range columns clear the marking.
    const int c = column - TSegmentedTableModel::FixedColumns;
    if (c < 0 || c >= m_model->segmentCount()) {
        pf->setMarkedYears(NoMarkedYear, NoMarkedYear);
    } else {
        // `rowAt(0)` is null only for an empty table, in which case the layout's years are used.
        const TSegment s = m_model->rowAt(0) ? m_model->rowAt(0)->result.segment(c) : TSegment();
        // The column's own years where the first row has no cell there.
        const TSegmentLayout &l = m_model->layout();
        pf->setMarkedYears(s.valid ? s.StartYear : l.startYear(c),
                           s.valid ? s.EndYear : l.endYear(c));
    }
    pf->Draw();
}

bool TF_QualAss::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VST_Segments->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // `columnAt` gives -1 beyond the last column, and then nothing is marked.
        const int column = VST_Segments->columnAt(me->position().toPoint().x());
        if (column >= 0)
            markColumn(column);
    }
    // The press is not consumed, so the view still handles selection.
    return QWidget::eventFilter(watched, event);
}

void TF_QualAss::selectRow()
{
    IProjectWindow *pf = project();
    const QModelIndexList rows = VST_Segments->selectionModel()->selectedRows();
    if (!pf || rows.isEmpty() || !pf->recordManager())
        return;
    // Only the first selected row counts. The mean row has no record and is ignored.
    const TSegmentedTableModel::Row *row = m_model->rowAt(rows.first().row());
    if (!row || !row->record)
        return;
    // Only a member that still stands at its node.
    const TTreeNode *node = pf->Project()->Tree().GetNode(row->record);
    // The serial check skips a record whose node was removed or whose pointer now sits in another
    // node.
    if (!node || node->serial != row->serial)
        return;
    pf->recordManager()->SelectNodeByRecord(row->record, true, true);
}

bool TF_QualAss::saveTable(const QString &fileName, int format) const
{
    QString text;
    // `tableText` joins lines with CRLF, so splitting on CRLF recovers the lines for each format.
    const QStringList lines = m_model->tableText().split(QStringLiteral("\r\n"));
    // Tabs survive `rtfEscaped` unchanged, so they can be replaced with `\tab ` afterwards.
    if (format == 1) {
        text = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}\\f0\\fs18\r\n");
        for (const QString &line : lines)
            text += rtfEscaped(line).replace(QLatin1Char('\t'), QStringLiteral("\\tab ")) +
                    QStringLiteral("\\par\r\n");
        text += QStringLiteral("}\r\n");
    } else if (format == 2) {
        text = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Segmented "
                              "correlation</title></head><body><table border=\"1\">\r\n");
        // Each line becomes a table row, and each tab-separated cell becomes an HTML-escaped `td`.
        for (const QString &line : lines) {
            text += QStringLiteral("<tr>");
            for (const QString &cell : line.split(QLatin1Char('\t')))
                text += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
            text += QStringLiteral("</tr>\r\n");
        }
        text += QStringLiteral("</table></body></html>\r\n");
    } else {
        // Any format other than 1 or 2 is written as the plain tab-separated text, with a final
        // CRLF added.
        text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    // `QSaveFile` replaces the target only on a successful commit. False is returned when opening
    // or committing fails, and an existing file is then left as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

void TF_QualAss::saveAs()
{
    const TDialogCaller caller(this);
    TFileDialogRequest request;
    request.caption = QStringLiteral("Save segmented correlation results");
    request.filter = QStringLiteral(
        "Text format (*.txt);;Rich Text Format (*.rtf);;HTML format (*.html)");
    request.defaultSuffix = QStringLiteral("txt");
    const TSaveFileChoice choice = AskSaveFileOfType(DialogParent(this), request);
    const QString &fileName = choice.path;
    if (fileName.isEmpty())
        return;
    // The file types in the order of the filters: text, RTF, HTML.
    const int format = choice.type;
    // The user is told only of a write failure; an empty path from a cancelled dialog returned
    // earlier.
    if (!saveTable(fileName, format))
        Questions().error(QStringLiteral("Error writing file %1").arg(fileName));
}

void TF_QualAss::closeEvent(QCloseEvent *event)
{
    // Closing waits for the workers and leaves the panes without the marked years.
    ClearVST();
    event->accept();
}
