#include "widgets/recordlistlook.h"

#include "base/settingsevents.h"
#include "model/globals.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "widgets/treelines.h"
#include "widgets/windowhelpers.h"

#include <QEvent>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
}

// Gives a list its look again when it is shown and when the settings change.
class TRecordListLookKeeper : public QObject
{
public:
    TRecordListLookKeeper(QAbstractItemView *view, RecordListLook look)
        : QObject(view), m_view(view), m_look(look)
    {
        view->installEventFilter(this);
        connect(&SettingsEvents(), &TSettingsEvents::settingsApplied, this,
                [this] { ApplyRecordListLook(m_view, m_look); });
    }
    void setLook(RecordListLook look) { m_look = look; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Show)
            ApplyRecordListLook(m_view, m_look);
        return false;
    }

private:
    QAbstractItemView *m_view;
    RecordListLook m_look;
};

} // namespace

void ApplyRecordListSelectionColors(QAbstractItemView *view)
{
    if (!view)
        return;
    const TGlobalSettings &s = Globals().Settings;
    QPalette palette = view->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, wincolor::toQColor(s.VSTSelectionBarColor));
        palette.setColor(group, QPalette::HighlightedText,
                         wincolor::toQColor(s.VSTSelectionFontColor));
    }
    view->setPalette(palette);
}

void ApplyRecordListFont(QAbstractItemView *view)
{
    if (!view)
        return;
    const TGlobalSettings &s = Globals().Settings;
    QFont font(RecManFontFamily());
    font.setPointSize(s.clampedRecManFontSize());
    view->setFont(font);
    if (QHeaderView *header = columnHeader(view)) {
        header->setFont(font);
        header->setFixedHeight(s.clampedRecManFontSize() + 10);
    }
}

void ApplyRecordListLook(QAbstractItemView *view, RecordListLook look)
{
    if (!view)
        return;
    ApplyRecordListSelectionColors(view);
    if (look == RecordListLook::ColorsOnly)
        return;
    ApplyRecordListFont(view);
    if (look == RecordListLook::Full) {
        if (auto *tree = qobject_cast<QTreeView *>(view))
            SetTreeLines(tree, Globals().Settings.DisplayTreelines);
    }
}

void KeepRecordListLook(QAbstractItemView *view, RecordListLook look)
{
    if (!view)
        return;
    ApplyRecordListLook(view, look);
    // A list that changes its look keeps one keeper, with the new look.
    for (QObject *child : view->children()) {
        if (auto *keeper = dynamic_cast<TRecordListLookKeeper *>(child)) {
            keeper->setLook(look);
            return;
        }
    }
    new TRecordListLookKeeper(view, look);
}

void CopyTreeColumns(const IProjectWindow *project, QTreeView *target)
{
    const IRecordManager *manager = project ? project->recordManager() : nullptr;
    if (manager)
        CopyTreeColumns(manager->treeView(), target);
}

void CopyTreeColumns(const QTreeView *source, QTreeView *target)
{
    if (!source || !target)
        return;
    const QHeaderView *from = source->header();
    QHeaderView *to = target->header();
    to->setMinimumSectionSize(from->minimumSectionSize());
    const int count = std::min(from->count(), to->count());
    for (int i = 0; i < count; ++i) {
        // A hidden column has no width to give.
        const bool hidden = from->isSectionHidden(i);
        to->setSectionHidden(i, hidden);
        if (!hidden)
            to->resizeSection(i, from->sectionSize(i));
    }
    // Positions in the source's order, from the left.
    for (int visual = 0; visual < from->count(); ++visual) {
        const int logical = from->logicalIndex(visual);
        if (logical >= 0 && logical < count && to->visualIndex(logical) != visual)
            to->moveSection(to->visualIndex(logical), visual);
    }
}
