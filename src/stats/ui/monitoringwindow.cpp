/*
 * A tool window that lists monitored record pairs with their synchronisation statistics. The pairs
 * and their recalculation live in m_list, which is constructed with monitoredProjectOf to map a
 * window to its project. The window turns each pair into a two-line row in fillList, run after
 * each change to the list. Pairs are added together with their project window, and that window's
 * destruction schedules a refresh. Bounds are restored on the first show and stored at each hide;
 * MonitoringWindow hands out a registered shared window if there is one, or else a private one
 * made on first use.
 */
#include "stats/ui/monitoringwindow.h"

#include "base/numberformat.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/statsettings.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "widgets/altletters.h"
#include "widgets/columnwidths.h"
#include "widgets/dialogparent.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column order matches the header labels set in the constructor; ColGLMarks has an empty caption.
enum MonitorColumn { ColObjects, ColTBP, ColTHO, ColCC, ColSlot, ColGL, ColGLMarks, ColGlSig,
                     ColNumPtr, ColOL, MonitorColumnCount };

// Numbers are shown with two significant digits.
QString monitorNumber(double v)
{
    return formatSignificant(v, 2);
}

// Maps a project window to its project, or null when the object is not an IProjectWindow.
TProject *monitoredProjectOf(QObject *window)
{
    auto *pw = dynamic_cast<IProjectWindow *>(window);
    return pw ? pw->Project() : nullptr;
}

// Rows of two lines (the sample's and the reference's key codes) plus a little room, with
// each cell as wide as what it shows, so that the columns can be fitted to their cells.
class TPairRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by fillList to two font lines plus 10 pixels before the rows are added; a 15-pixel font
    // gives 40.
    int rowHeight = 0;

    // Keeps the base delegate's width, which is what the cell shows, and gives every row
    // rowHeight.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(rowHeight);
        return size;
    }
};

} // namespace

TF_Monitoring::TF_Monitoring(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_list(monitoredProjectOf)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_Monitoring"));
    setWindowTitle(QStringLiteral("Monitoring"));
    setMinimumSize(240, 120);
    auto *layout = new QVBoxLayout(this);
    SB_Refresh = new QToolButton(this);
    SB_Refresh->setObjectName(QStringLiteral("SB_Refresh"));
    SB_Refresh->setText(QStringLiteral("Refresh"));
    layout->addWidget(SB_Refresh);
    VST_Monitor = new QTreeWidget(this);
    VST_Monitor->setObjectName(QStringLiteral("VST_Monitor"));
    VST_Monitor->setRootIsDecorated(false);
    VST_Monitor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_Monitor->setAlternatingRowColors(true);
    QPalette pal = VST_Monitor->palette();
    pal.setColor(QPalette::AlternateBase, wincolor::toQColor(13303806));
    VST_Monitor->setPalette(pal);
    VST_Monitor->setHeaderLabels({QStringLiteral("Objects"), QStringLiteral("TBP"),
                                  QStringLiteral("THO"), QStringLiteral("CC"),
                                  QStringLiteral("Slot"), QStringLiteral("GL"), QString(),
                                  QStringLiteral("GlSig"), QStringLiteral("NumPtr"),
                                  QStringLiteral("OL")});
    // The view owns the delegate; fillList casts it back to set rowHeight.
    VST_Monitor->setItemDelegate(new TPairRowDelegate(VST_Monitor));
    // As wide as the captions; the pairs widen them to what they show (fillList), so that
    // all the columns fit the window's default width.
    FitColumnsToContents(VST_Monitor);
    layout->addWidget(VST_Monitor);
    connect(SB_Refresh, &QToolButton::clicked, this, &TF_Monitoring::UpdateMonitoring);

    PM_Monitor = new QMenu(this);
    QAction *remove = PM_Monitor->addAction(QStringLiteral("Remove selected pairs"));
    remove->setObjectName(QStringLiteral("A_RemovePairs"));
    connect(remove, &QAction::triggered, this, &TF_Monitoring::removeSelectedPairs);
    QAction *all = PM_Monitor->addAction(QStringLiteral("Select all"));
    all->setObjectName(QStringLiteral("A_SelectAll"));
    // The action is added to the tree with a widget-with-children context, so Ctrl+A works
    // whenever focus is in the tree, even with the menu closed.
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    VST_Monitor->addAction(all);
    connect(all, &QAction::triggered, VST_Monitor, &QTreeWidget::selectAll);
    VST_Monitor->setContextMenuPolicy(Qt::CustomContextMenu);
    // Remove is enabled only while rows are selected.
    connect(VST_Monitor, &QWidget::customContextMenuRequested, this, [this, remove](QPoint at) {
        remove->setEnabled(!VST_Monitor->selectedItems().isEmpty());
        PM_Monitor->popup(VST_Monitor->viewport()->mapToGlobal(at));
    });
    resize(500, 400);
}

bool TF_Monitoring::CheckPresence(const TRecord *r1, const TRecord *r2) const
{
    return m_list.CheckPresence(r1, r2);
}

bool TF_Monitoring::AddMonitoringPair(QObject *project, TRecord *sample, TRecord *reference)
{
    // A null record gives false with no message.
    if (!sample || !reference)
        return false;
    // A pair already present is refused with an error, and false is returned.
    if (m_list.CheckPresence(sample, reference)) {
        const TDialogCaller caller(this);
        Questions().error(QStringLiteral("The record pair \r\n%1/%2\r\nalready exists!")
                              .arg(sample->Keycode, reference->Keycode));
        return false;
    }
    m_list.AddMonitoringPair(project, sample, reference);
    // A project window that closes leaves its pairs invalid (looked at once it is gone).
    if (project)
        connect(project, &QObject::destroyed, this, [this] {
            QTimer::singleShot(0, this, &TF_Monitoring::UpdateMonitoring);
        });
    fillList();
    return true;
}

void TF_Monitoring::UpdateMonitoring()
{
    m_list.UpdateMonitoring();
    fillList();
}

void TF_Monitoring::RecordChanged(const TRecord *record)
{
    // The list is rebuilt only when m_list reports that a pair was affected.
    if (m_list.RecordChanged(record))
        fillList();
}

void TF_Monitoring::ProjectChanged(const QObject *project)
{
    bool any = false;
    // Recalculates the pairs of that project and any whose project is already gone (a null
    // QPointer); the rows are rebuilt only if at least one was recalculated.
    for (int i = 0; i < m_list.count(); ++i) {
        const QObject *owner = m_list.pairs().at(i).Project.data();
        if (!owner || owner == project) {
            m_list.UpdateMonitorPair(i);
            any = true;
        }
    }
    if (any)
        fillList();
}

QString TF_Monitoring::cellText(int row, int column) const
{
    const QTreeWidgetItem *item = VST_Monitor->topLevelItem(row);
    return item ? item->text(column) : QString();
}

void TF_Monitoring::fillList()
{
    const TStatSettings settings = TStatSettings::current();
    const TThresholds &t = Globals().SyncThresholdSet;
    const bool colour = Globals().Settings.ColorSyncResult;
    // clear() drops the items, so the selection is kept as row numbers and restored after the
    // refill; the rows come back in the same order as the pairs.
    const QList<int> selected = [this] {
        QList<int> rows;
        for (QTreeWidgetItem *item : VST_Monitor->selectedItems())
            rows.append(VST_Monitor->indexOfTopLevelItem(item));
        return rows;
    }();
    VST_Monitor->clear();
    // Set before the items are added, so their size hints use the current font.
    static_cast<TPairRowDelegate *>(VST_Monitor->itemDelegate())->rowHeight =
        fontMetrics().height() * 2 + 10;
    for (const TMonitorPair &p : m_list.pairs()) {
        auto *item = new QTreeWidgetItem(VST_Monitor);
        // Invalid pairs still get a row, so that row numbers keep matching m_list for removal and
        // reselection.
        if (!p.valid) {
            item->setText(ColObjects, QStringLiteral("Invalid"));
            continue;
        }
        item->setText(ColObjects, p.SampleKeycode + QLatin1Char('\n') + p.ReferenceKeycode);
        // Values that are zero or negative are shown as "0".
        const auto positive = [](double v) { return v > 0 ? monitorNumber(v) : QStringLiteral("0"); };
        item->setText(ColTBP, positive(p.TT.TTestBP));
        item->setText(ColTHO, positive(p.TT.TTestHO));
        // Pearson or Spearman, depending on the statistics settings; the colouring tests the
        // matching significance, not the coefficient.
        const double cc = settings.CCPearson ? p.ACC.CCPearson : p.ACC.CCSpearman;
        const double ccSig = settings.CCPearson ? p.ACC.CCPearsonSig : p.ACC.CCSpearmanSig;
        item->setText(ColCC, monitorNumber(cc));
        item->setText(ColSlot, positive(p.SlotResult));
        item->setText(ColGL, monitorNumber(p.GL.Gleichlauf));
        item->setText(ColGLMarks, p.GL.SGrad);
        item->setText(ColGlSig, monitorNumber(p.GL.GlWeiser));
        item->setText(ColNumPtr, QString::number(p.GL.NumWeiser));
        item->setText(ColOL, QString::number(p.GL.Overlap));
        if (!colour)
            continue;
        // SlotTest is clamped to 0..9 to stay inside the threshold table; 12 reads entry 9.
        const double slotThreshold =
            t.Thres_Slot[size_t(std::clamp(settings.SlotTest, 0, 9))];
        // A passing column is shown bold and red. The t-values, GL and slot must be strictly above
        // their thresholds, while the CC significance passes at or above its threshold.
        const std::pair<int, bool> passes[] = {
            {ColTBP, p.TT.TTestBP > t.Thres_TTestBP},
            {ColTHO, p.TT.TTestHO > t.Thres_TTestHO},
            {ColGL, p.GL.Gleichlauf > t.Thres_GL},
            {ColSlot, p.SlotResult > slotThreshold},
            {ColCC, ccSig >= t.Thres_CC},
        };
        for (const auto &[column, pass] : passes) {
            if (!pass)
                continue;
            QFont bold = item->font(column);
            bold.setBold(true);
            item->setFont(column, bold);
            item->setForeground(column, Qt::red);
        }
    }
    for (const int row : selected) {
        if (QTreeWidgetItem *item = VST_Monitor->topLevelItem(row))
            item->setSelected(true);
    }
    // Widens the columns to the two-line cells after filling.
    WidenColumnsToContents(VST_Monitor);
}

void TF_Monitoring::removeSelectedPairs()
{
    // Row numbers in selection order go to removePairs unchanged; they index m_list because every
    // pair has a row.
    QList<int> rows;
    for (QTreeWidgetItem *item : VST_Monitor->selectedItems())
        rows.append(VST_Monitor->indexOfTopLevelItem(item));
    m_list.removePairs(rows);
    VST_Monitor->clearSelection();
    fillList();
}

// The bounds live in the global settings fields, under the key name given last.
TWindowBoundsFields TF_Monitoring::boundsFields()
{
    TGlobalSettings &s = Globals().Settings;
    return {&s.MonitoringLeft, &s.MonitoringTop, &s.MonitoringWidth, &s.MonitoringHeight,
            "MonitoringLeft"};
}

void TF_Monitoring::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Bounds are restored only at the first show; every show recalculates all pairs.
    if (!m_boundsRead) {
        m_boundsRead = true;
        RestoreWindowBounds(this, boundsFields());
    }
    UpdateMonitoring();
}

void TF_Monitoring::hideEvent(QHideEvent *event)
{
    // Stored only once they have been read, so a hide before the first show does not overwrite the
    // stored bounds.
    if (m_boundsRead)
        StoreWindowBounds(this, boundsFields());
    QWidget::hideEvent(event);
}

namespace {
QPointer<TF_Monitoring> &ownTF_Monitoring()
{
    // The QPointer turns null when that window is deleted, so the next call to MonitoringWindow
    // makes a new one.
    static QPointer<TF_Monitoring> own;
    return own;
}
} // namespace

TF_Monitoring *MonitoringWindow()
{
    // A registered shared window takes precedence over the private one.
    if (auto *shared = SharedWindow<TF_Monitoring>(QStringLiteral("F_Monitoring")))
        return shared;
    if (!ownTF_Monitoring())
        ownTF_Monitoring() = new TF_Monitoring(nullptr);
    return ownTF_Monitoring();
}

// Never creates a window: returns null when neither a shared nor a private one exists.
TF_Monitoring *ExistingMonitoringWindow()
{
    if (auto *shared = SharedWindow<TF_Monitoring>(QStringLiteral("F_Monitoring")))
        return shared;
    return ownTF_Monitoring();
}
