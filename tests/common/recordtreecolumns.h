#pragma once

// The record tree's columns in the record lists of the tool windows: a tree laid out as no
// list shows it by itself, and the check that a list shows that layout.

#include "storage/recordcolumns.h"

#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace recordcolumns {

// The mean ring width second and wider, the location hidden.
inline void arrangeTreeColumns(QTreeView *recordTree)
{
    QHeaderView *tree = recordTree->header();
    tree->setSectionHidden(RecordColumn::Location, true);
    tree->setSectionHidden(RecordColumn::Mean, false);
    tree->resizeSection(RecordColumn::Mean, 77);
    tree->moveSection(tree->visualIndex(RecordColumn::Mean), 1);
}

// The list shows the columns the record tree shows, where and as wide as it shows them,
// under the same captions (in a font of its own).
inline void expectTreeColumnLayout(const QTreeView *list, const QTreeView *tree)
{
    const QHeaderView *to = list->header();
    const QHeaderView *from = tree->header();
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

// The same, in the record tree's font, which the widths were made to fit.
inline void expectTreeColumns(const QTreeView *list, const QTreeView *tree)
{
    EXPECT_EQ(list->font().family(), tree->font().family());
    EXPECT_EQ(list->font().pointSize(), tree->font().pointSize());
    expectTreeColumnLayout(list, tree);
}

// Shown again after the record tree has changed its layout (the location shown too), the
// window's list follows the tree. The window is left shown.
inline void expectListFollowsTree(QWidget *window, const QTreeView *list, QTreeView *tree)
{
    window->hide();
    tree->header()->setSectionHidden(RecordColumn::Location, false);
    window->show();
    expectTreeColumns(list, tree);
}

} // namespace recordcolumns
