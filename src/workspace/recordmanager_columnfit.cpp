// The record manager's columns and statistics panel at their first showing: wide enough for
// what they show, so that key codes, dates and lengths are read without scrolling.
#include "workspace/recordmanager.h"

#include "storage/recordcolumns.h"
#include "widgets/columnwidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// A column never grows wider than this by its content alone (a long note or path).
constexpr int MaxFittedColumnWidth = 400;

// The key code column keeps its designed width at least, for records added later.
constexpr int MinObjectColumnWidth = 150;

// Columns whose text is short but of any length (key codes and group names, deeper with
// every group level; the names of data versions): they widen to show it whole whenever it
// grows. Years and lengths are wide enough for any from the first; free text (location,
// species, header fields, the GUID) keeps the width it was given, as do boxes and flags.
constexpr int MeasuredColumns[] = {RecordColumn::Object, RecordColumn::Version};

// The widest text of a column that records bring (an end year before zero with its dated
// mark, five digits of length), so that a column fitted to a tree without records yet still
// shows theirs whole.
struct TWidestText
{
    int column;
    const char *text;
    bool mark;
};
constexpr TWidestText WidestTexts[] = {
    {RecordColumn::Date, "-0000", true},
    {RecordColumn::Length, "00000", false},
    {RecordColumn::Start, "-0000", false},
};

// A cell's style as the view gives it to its delegate.
QStyleOptionViewItem cellOption(const QTreeView *view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int side = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(side, side);
    return option;
}

// The width a cell of the view needs for a text (and a mark before it), as the view's
// delegate lays it out.
int cellWidth(const QTreeView *view, const QString &text, bool mark)
{
    QStyleOptionViewItem option = cellOption(view);
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    if (mark)
        option.features |= QStyleOptionViewItem::HasDecoration;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

// Keeps the statistics panel as high as its flowing lines need at its width: lines that
// wrap at a narrow width stay visible instead of falling below the splitter.
class TStatPanelHeight : public QObject
{
public:
    explicit TStatPanelHeight(QWidget *panel) : QObject(panel), m_panel(panel)
    {
        panel->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_panel &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            update();
        return false;
    }

    void update()
    {
        const QLayout *layout = m_panel->layout();
        if (!layout || !layout->hasHeightForWidth())
            return;
        const int needed = layout->heightForWidth(m_panel->width());
        if (needed > 0 && needed != m_panel->minimumHeight())
            m_panel->setMinimumHeight(needed);
    }

private:
    QWidget *m_panel;
};

} // namespace

void TF_RecordManager::keepStatPanelHeight()
{
    (new TStatPanelHeight(FP_Main))->update();
}

void TF_RecordManager::FitColumnsToContents()
{
    QHeaderView *header = VST_Records->header();
    {
        m_applyingLayout = true;
        const auto done = qScopeGuard([this] { m_applyingLayout = false; });
        // Boxes and flags keep their designed width, and columns the user's width.
        QList<int> keep{RecordColumn::Check, RecordColumn::Colour, RecordColumn::QualityFlag};
        for (int i = 0; i < ColumnCount; ++i)
            if (m_userWidth[size_t(i)])
                keep.append(i);
        ::FitColumnsToContents(VST_Records, keep, MaxFittedColumnWidth);
        if (mayGrow(RecordColumn::Object) &&
            header->sectionSize(RecordColumn::Object) < MinObjectColumnWidth)
            header->resizeSection(RecordColumn::Object, MinObjectColumnWidth);
        for (const TWidestText &widest : WidestTexts)
            if (mayGrow(widest.column))
                widenToWidestText(widest.column);
        for (int i = 0; i < ColumnCount; ++i)
            if (!header->isSectionHidden(i))
                m_widths[size_t(i)] = header->sectionSize(i);
    }
    // The widths the program chose are kept like the user's.
    HeaderChanged = true;
    widenForColumns();
}

void TF_RecordManager::widenForColumns()
{
    // A docked manager widens until the columns up to the length show (not past half its
    // window): the width the columns need plus what lies around the tree's rows.
    QHeaderView *header = VST_Records->header();
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    if (!main || isFloating())
        return;
    const Qt::DockWidgetArea area = main->dockWidgetArea(this);
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)
        return;
    int columns = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        columns += header->sectionSize(logical);
        if (logical == RecordColumn::Length)
            break;
    }
    const QScrollBar *bar = VST_Records->verticalScrollBar();
    const int around = width() - VST_Records->viewport()->width() +
                       (bar->isVisible() ? 0 : bar->sizeHint().width());
    const int wanted = std::min(columns + around, main->width() / 2);
    if (wanted <= width())
        return;
    if (PF)
        PF->recordManagerWidthWanted(wanted);
    else
        main->resizeDocks({this}, {wanted}, Qt::Horizontal);
}

void TF_RecordManager::widenToWidestText(int column)
{
    for (const TWidestText &widest : WidestTexts) {
        if (widest.column != column)
            continue;
        QHeaderView *header = VST_Records->header();
        const int needed = cellWidth(VST_Records, QLatin1String(widest.text), widest.mark);
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void TF_RecordManager::scheduleColumnGrowth()
{
    if (m_growColumns && VST_Records->isVisible())
        m_growColumns->start();
}

bool TF_RecordManager::mayGrow(int column) const
{
    return !VST_Records->header()->isSectionHidden(column) && !m_userWidth[size_t(column)];
}

bool TF_RecordManager::setGrownWidth(int column, int needed)
{
    QHeaderView *header = VST_Records->header();
    const int before = header->sectionSize(column);
    const int width = std::max(before, std::min(needed, MaxFittedColumnWidth));
    if (width == before)
        return false;
    m_applyingLayout = true;
    header->resizeSection(column, width);
    m_applyingLayout = false;
    m_widths[size_t(column)] = width;
    HeaderChanged = true;
    return true;
}

void TF_RecordManager::growColumnsToContents()
{
    QHeaderView *header = VST_Records->header();
    bool grown = false;
    for (const int c : MeasuredColumns) {
        if (!mayGrow(c) || header->sectionSize(c) >= MaxFittedColumnWidth)
            continue;
        // The view's own fit measures the rows (bold names and the indentation of deep
        // nodes included); it is undone where the column was wide enough already.
        const int before = header->sectionSize(c);
        m_applyingLayout = true;
        VST_Records->resizeColumnToContents(c);
        const int needed = header->sectionSize(c);
        header->resizeSection(c, before);
        m_applyingLayout = false;
        grown |= setGrownWidth(c, needed);
    }
    for (const TWidestText &widest : WidestTexts) {
        if (mayGrow(widest.column))
            grown |= setGrownWidth(widest.column,
                                   cellWidth(VST_Records, QLatin1String(widest.text), widest.mark));
    }
    if (grown)
        widenForColumns();
}

void TF_RecordManager::growColumnsForRows(const QModelIndex &topLeft,
                                          const QModelIndex &bottomRight)
{
    if (!VST_Records->isVisible() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    const QModelIndex parent = topLeft.parent();
    const QAbstractItemDelegate *delegate = VST_Records->itemDelegate();
    const QStyleOptionViewItem option = cellOption(VST_Records);
    bool grown = false;
    for (const int c : MeasuredColumns) {
        if (c < topLeft.column() || c > bottomRight.column() || !mayGrow(c))
            continue;
        int needed = 0;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QModelIndex index = m_model->index(row, c, parent);
            int width = delegate->sizeHint(option, index).width();
            // The tree's column holds the branch lines too, one step per level.
            if (c == VST_Records->treePosition()) {
                int depth = VST_Records->rootIsDecorated() ? 1 : 0;
                for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                    ++depth;
                width += depth * VST_Records->indentation();
            }
            needed = std::max(needed, width);
        }
        grown |= setGrownWidth(c, needed);
    }
    if (grown)
        widenForColumns();
}
