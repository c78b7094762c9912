#include "widgets/recordlistlook.h"

#include "model/globals.h"
#include "model/wincolor.h"
#include "widgets/treelines.h"
#include "widgets/windowhelpers.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeView>

void ApplyRecordListSelectionColors(QTreeView *view)
{
    const TGlobalSettings &s = Globals().Settings;
    QPalette palette = view->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, wincolor::toQColor(s.VSTSelectionBarColor));
        palette.setColor(group, QPalette::HighlightedText,
                         wincolor::toQColor(s.VSTSelectionFontColor));
    }
    view->setPalette(palette);
}

void ApplyRecordListFont(QTreeView *view)
{
    const TGlobalSettings &s = Globals().Settings;
    QFont font(RecManFontFamily());
    font.setPointSize(s.clampedRecManFontSize());
    view->setFont(font);
    view->header()->setFont(font);
    view->header()->setFixedHeight(s.clampedRecManFontSize() + 10);
}

void ApplyRecordListLook(QTreeView *view, RecordListLook look)
{
    ApplyRecordListSelectionColors(view);
    if (look == RecordListLook::ColorsOnly)
        return;
    ApplyRecordListFont(view);
    SetTreeLines(view, Globals().Settings.DisplayTreelines);
}
