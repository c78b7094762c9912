#include "widgets/recordlistactions.h"

#include "model/windowinterfaces.h"
#include "widgets/recordlistview.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowhelpers.h"

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>

namespace {
std::function<void(QObject *)> &recordSearchOpener()
{
    static std::function<void(QObject *)> opener;
    return opener;
}
} // namespace

void SetRecordSearchOpener(std::function<void(QObject *projectWindow)> opener)
{
    recordSearchOpener() = std::move(opener);
}

bool OpenRecordSearch(QObject *projectWindow)
{
    if (!projectWindow || !recordSearchOpener())
        return false;
    recordSearchOpener()(projectWindow);
    return true;
}

TRecordListActions::TRecordListActions(TRecordListView *list, std::function<bool()> projectActive)
    : QObject(list), m_list(list), m_projectActive(std::move(projectActive))
{
    const auto make = [list](const char *name, const QString &caption, const QKeySequence &key) {
        auto *action = new QAction(caption, list);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        list->addAction(action);
        return action;
    };
    A_SelectAll =
        make("A_SelectAll", QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    A_Delete =
        make("A_Delete", QStringLiteral("Remove selected records"), QKeySequence(Qt::Key_Delete));
    A_FindRecords = make("A_FindRecords", QStringLiteral("Find records"), QKeySequence());
    list->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(A_SelectAll, &QAction::triggered, list, &QAbstractItemView::selectAll);
    connect(A_Delete, &QAction::triggered, list,
            [list] { list->RemoveRecordsFromList(true, true); });
    connect(A_FindRecords, &QAction::triggered, this, [this] {
        if (!m_projectActive || !m_projectActive())
            return;
        if (m_findRecords) {
            m_findRecords();
            return;
        }
        if (QWidget *search = SharedWindow<QWidget>(QStringLiteral("F_SearchRecords")))
            ShowActivated(search);
    });
    connect(list, &TRecordListView::recordsChanged, this, &TRecordListActions::update);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TRecordListActions::update);
    list->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    update();
}

TRecordListActions *TRecordListActions::forProject(TRecordListView *list,
                                                   std::function<IProjectWindow *()> project)
{
    auto *actions = new TRecordListActions(list, [project] { return project() != nullptr; });
    actions->setFindRecords([project] { OpenRecordSearch(dynamic_cast<QObject *>(project())); });
    return actions;
}

void TRecordListActions::update()
{
    A_SelectAll->setEnabled(m_list->count() > 0);
    A_Delete->setEnabled(m_list->selectionModel()->hasSelection());
}

bool TRecordListActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove &&
        !m_list->hasFocus() && IsOwnWindowForeground())
        m_list->setFocus();
    return QObject::eventFilter(watched, event);
}
