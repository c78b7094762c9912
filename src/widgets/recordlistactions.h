#pragma once

#include <functional>

class QAction;
class QCheckBox;
class TRecordListView;

// The actions of a tool window's record list, in its context menu and on its keys:
// "Select All" (Ctrl+A) and "Remove selected records" (Del, after asking).
struct TRecordListActions
{
    QAction *selectAll = nullptr;
    QAction *remove = nullptr;
};
// `removed` runs after rows were removed. The actions belong to the list.
TRecordListActions AddRecordListActions(TRecordListView *list, std::function<void()> removed);

// Drops on the list take a dynamic mean's members as the window's box says, not as the
// global drop setting does.
void TakeDynMeanContentFrom(TRecordListView *list, const QCheckBox *box);
