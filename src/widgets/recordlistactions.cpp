#include "widgets/recordlistactions.h"

#include "widgets/recordlistview.h"

#include <QAction>
#include <QCheckBox>

TRecordListActions AddRecordListActions(TRecordListView *list, std::function<void()> removed)
{
    TRecordListActions actions;
    actions.selectAll = new QAction(QStringLiteral("Select All"), list);
    actions.selectAll->setObjectName(QStringLiteral("A_SelectAll"));
    actions.selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    actions.selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actions.remove = new QAction(QStringLiteral("Remove selected records"), list);
    actions.remove->setObjectName(QStringLiteral("A_Delete"));
    actions.remove->setShortcut(QKeySequence(Qt::Key_Delete));
    actions.remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list->addAction(actions.selectAll);
    list->addAction(actions.remove);
    QObject::connect(actions.selectAll, &QAction::triggered, list, &QTreeView::selectAll);
    QObject::connect(actions.remove, &QAction::triggered, list,
                     [list, removed = std::move(removed)] {
                         if (list->RemoveRecordsFromList(true, true) && removed)
                             removed();
                     });
    return actions;
}

void TakeDynMeanContentFrom(TRecordListView *list, const QCheckBox *box)
{
    list->setDropOptionsSource([box] {
        TRecordDropOptions options = TRecordDropOptions::fromSettings();
        options.getDynMeanContent = box->isChecked();
        return options;
    });
}
