#pragma once

#include <functional>

class TF_Project;
class TRecordListView;

// The record list of a report window shows the columns of the active project's record
// tree as that tree lays them out (shown or hidden, width, position) whenever the window
// is shown; nothing changes while no project window is active.
void CopyActiveTreeColumns(const std::function<TF_Project *()> &activeProject,
                           TRecordListView *list);
