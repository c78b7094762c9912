#pragma once

// A project window holding the three series of the grid fixture, and what the report
// windows' tests do with it: drag records from its tree and drop them on a record list.

#include "gridfixture.h"
#include "recordtreecolumns.h"
#include "scriptedanswersui.h"

#include "base/progress.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "storage/extregistry.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace reports {

struct Project
{
    Project()
    {
        for (auto &r : gridfixture::threeSeries())
            records.append(GetNodeObjectAs<TRecord>(w.AddItem(nullptr, std::move(r))));
        w.RecMan->refreshTree();
    }
    TF_Project w{1};
    QList<TRecord *> records; // A, B, C

    TTreeNode *node(const TRecord *r) const { return w.Project()->Tree().GetNode(r); }

    // The drag the record manager's view starts from these records, in this order.
    std::unique_ptr<QMimeData> dragOf(const QList<TRecord *> &chosen)
    {
        QTreeView *view = w.RecMan->VST_Records;
        view->clearSelection();
        QModelIndexList indexes;
        for (const TRecord *r : chosen) {
            const QModelIndex index = w.RecMan->model()->indexOf(node(r), 0);
            view->selectionModel()->select(index,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            indexes << index;
        }
        return std::unique_ptr<QMimeData>(w.RecMan->model()->mimeData(indexes));
    }
    // The keycodes of the nodes selected in the record tree.
    QStringList selectedCodes() const
    {
        QStringList codes;
        for (const TTreeNode *n : w.RecMan->selectedNodes())
            if (const TRecord *r = GetNodeObjectAs<TRecord>(n))
                codes << r->Keycode;
        return codes;
    }
};

// Lays the project's record tree out as no list shows it by itself.
inline void arrangeTreeColumns(Project &p)
{
    recordcolumns::arrangeTreeColumns(p.w.RecMan->VST_Records);
}

using recordcolumns::expectListFollowsTree;
using recordcolumns::expectTreeColumns;

// A click on the list's header over a column, as the user sorts by it.
inline void clickHeader(QTreeView *list, int column)
{
    QHeaderView *header = list->header();
    ASSERT_FALSE(header->isSectionHidden(column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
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

inline bool dropRecords(Project &p, TRecordListView *list, const QList<TRecord *> &chosen)
{
    auto mime = p.dragOf(chosen);
    return dropOn(list, mime.get());
}

// Scripted answers and a fresh set of settings for one test.
struct Environment
{
    Environment()
    {
        Globals().reset();
        // The windows' stored bounds and choices from an earlier test are gone.
        TExtRegistry().DeleteAll();
    }
    testsupport::ScriptedAnswers answers;
    TSilentProgress progress;
};

} // namespace reports
