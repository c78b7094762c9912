#pragma once

#include <QStringList>

class TGroup;
class TRecordTree;

// The lines of the group editor's "Group information": the records under the group with
// their membership, the lock, and the mean value's statistics and members.
QStringList GroupSummary(const TRecordTree &tree, TGroup *group);
