#pragma once

// A project window holding the three series of the grid fixture, and what the report
// windows' tests do with it: drag records from its tree and drop them on a record list.

#include "gridfixture.h"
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

// Lays the record tree's columns out as no list shows them by itself: the mean ring width
// second and wider, the location hidden.
inline void arrangeTreeColumns(Project &p)
{
    QHeaderView *tree = p.w.RecMan->VST_Records->header();
    tree->setSectionHidden(RecordColumn::Location, true);
    tree->setSectionHidden(RecordColumn::Mean, false);
    tree->resizeSection(RecordColumn::Mean, 77);
    tree->moveSection(tree->visualIndex(RecordColumn::Mean), 1);
}

// The list shows the columns the record tree shows, where and as wide as it shows them,
// under the same captions and in the same font.
inline void expectTreeColumns(const QTreeView *list, const QTreeView *tree)
{
    const QHeaderView *to = list->header();
    const QHeaderView *from = tree->header();
    // The widths fit the text in the record tree's font.
    EXPECT_EQ(list->font().family(), tree->font().family());
    EXPECT_EQ(list->font().pointSize(), tree->font().pointSize());
    ASSERT_EQ(to->count(), from->count());
    for (int c = 0; c < from->count(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(to->isSectionHidden(c), from->isSectionHidden(c));
        EXPECT_EQ(to->visualIndex(c), from->visualIndex(c));
        if (!from->isSectionHidden(c)) {
            EXPECT_EQ(to->sectionSize(c), from->sectionSize(c));
        }
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(),
                  tree->model()->headerData(c, Qt::Horizontal).toString());
    }
}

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
