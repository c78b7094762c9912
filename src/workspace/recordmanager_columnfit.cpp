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
#include <QTreeView>

#include <algorithm>

namespace {

// A column never grows wider than this by its content alone (a long note or path).
constexpr int MaxFittedColumnWidth = 400;

// The key code column keeps its designed width at least, for records added later.
constexpr int MinObjectColumnWidth = 150;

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
        // Boxes and flags keep their designed width.
        ::FitColumnsToContents(
            VST_Records, {RecordColumn::Check, RecordColumn::Colour, RecordColumn::QualityFlag},
            MaxFittedColumnWidth);
        if (header->sectionSize(RecordColumn::Object) < MinObjectColumnWidth)
            header->resizeSection(RecordColumn::Object, MinObjectColumnWidth);
        for (int i = 0; i < ColumnCount; ++i)
            if (!header->isSectionHidden(i))
                m_widths[size_t(i)] = header->sectionSize(i);
    }

    // A docked manager widens until the columns up to the length show (not past half its
    // window): the width the columns need plus what lies around the tree's rows.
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
    if (wanted > width())
        main->resizeDocks({this}, {wanted}, Qt::Horizontal);
}
