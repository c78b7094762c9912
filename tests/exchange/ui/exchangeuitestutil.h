#pragma once

#include "base/questions.h"
#include "exchange/ui/foldertreeview.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "widgets/filedialogs.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>

#include "scriptedanswersui.h"

#include <initializer_list>
#include <memory>

namespace exchangeui {

inline std::unique_ptr<TRecord> series(const QString &keycode, int endYear,
                                       std::initializer_list<double> widths)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    r->Species = QStringLiteral("QUSP");
    for (double w : widths)
        r->AddYear(float(w), 1, 0, 0, QString(), true);
    r->DData()->SetDate(endYear);
    EnsureRecordGUID(r.get());
    return r;
}

// Selects the nodes in the record manager's view, as the user's clicks do.
inline void selectInTree(TF_Project &w, const QList<const TTreeNode *> &nodes)
{
    QTreeView *view = w.RecMan->VST_Records;
    view->clearSelection();
    for (const TTreeNode *node : nodes)
        view->selectionModel()->select(w.RecMan->model()->indexOf(node, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The drag the record manager's view would start from its selection.
inline std::unique_ptr<QMimeData> dragFromTree(TF_Project &w)
{
    QTreeView *view = w.RecMan->VST_Records;
    return std::unique_ptr<QMimeData>(
        w.RecMan->model()->mimeData(view->selectionModel()->selectedIndexes()));
}

// Delivers a drag and drop on the list as the window system would.
inline bool dropOn(TRecordListView *list, const QMimeData *data)
{
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    return drop.isAccepted();
}

// Opens a folder of a folder browser and every folder above it, top-down, as the user
// does.
inline void openTo(TFolderTreeView &view, const QModelIndex &folder)
{
    QModelIndexList chain;
    for (QModelIndex i = folder; i.isValid(); i = i.parent())
        chain.prepend(i);
    for (const QModelIndex &i : chain)
        view.expand(i);
}

// Scripted answers to questions and file dialogs for the length of a test.
using Answers = testsupport::ScriptedAnswers;

} // namespace exchangeui
