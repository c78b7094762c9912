#pragma once

#include <QString>

struct TRecordColumnContext;
class TTreeNode;

// Sorts the children of `node` and of every node below it by a record-tree column, in the
// tree itself (stable: equal nodes keep their order). Which siblings take part follows the
// context (with sortActiveGroupOnly only the current group's).
void SortRecordTree(TTreeNode *node, const TRecordColumnContext &ctx, int column,
                    bool ascending);

// The sort dialog's criteria: item -> record-tree column (-1 for an unknown item).
int SortCriterionColumn(int item);
int SortCriterionCount();
QString SortCriterionText(int item);

// The rebuild order ("ABCD": groups, mean values, locked groups, records) with the entry at
// `from` moved to the place of `to`. Out-of-range positions leave it unchanged.
QString MoveRebuildEntry(const QString &structure, int from, int to);
