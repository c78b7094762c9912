/*
 * Shifts records in time by adding a number of years to the Offset of their undated data.
 * MoveDelta turns a target end year into a delta. MoveRecord rejects blocked records, gathers the
 * record and the records under its tree node (recursing into mean values), and shifts each undated
 * one. MoveRecordsBy applies MoveRecord to a list, taking each record once.
 */
#include "model/recordmove.h"

#include "model/dendrodata.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"

#include <QSet>

namespace {

// A null node, or a node without a check box, counts as unchecked.
bool isCheckedNode(const TTreeNode *node)
{
    return node && node->hasCheckBox && node->checked;
}

// The record and the records directly below its node; a mean value among them brings
// its own members. Each record once, even if it hangs in the tree twice.
void collect(TRecordTree &tree, TRecord *record, QList<TRecord *> &out, QSet<TRecord *> &seen)
{
    // The seen set keeps a record from being added, or recursed into, twice.
    if (!record || seen.contains(record))
        return;
    seen.insert(record);
    out.append(record);
    const TTreeNode *node = record->Node ? record->Node : tree.GetNode(record);
    if (!node)
        return;
    for (const auto &child : node->children()) {
        auto *r = GetNodeObjectAs<TRecord>(child.get());
        if (!r)
            continue;
        if (r->IsMeanValue)
            collect(tree, r, out, seen);
        else if (!seen.contains(r)) {
            seen.insert(r);
            out.append(r);
        }
    }
}

} // namespace

int MoveDelta(int date, int newDate, bool useYearZero)
{
    int delta = newDate - date;
    if (!useYearZero) {
        // For example, date 2 and newDate -2 without year zero give -4 + 1 = -3, following the
        // steps 2, 1, -1, -2.
        if (date > 0 && newDate < 0)
            delta += 1;
        else if (date < 0 && newDate > 0)
            delta -= 1;
    }
    return delta;
}

bool MoveRecord(TProject &project, TRecord *record, int delta, int newDate, bool useYearZero)
{
    if (!record || !record->DData())
        return false;
    TRecordTree &tree = project.Tree();
    const TTreeNode *node = record->Node ? record->Node : tree.GetNode(record);
    if ((record == project.Sample && record->DData()->Dated) || isCheckedNode(node))
        return false;
    // A delta of 0 means "move to newDate", measured from the record's current end year.
    if (delta == 0)
        delta = MoveDelta(record->DData()->Date(useYearZero), newDate, useYearZero);
    // A record with no tree node moves nothing, even when the delta is known.
    if (delta == 0 || !node)
        return false;
    QList<TRecord *> records;
    QSet<TRecord *> seen;
    collect(tree, record, records, seen);
    bool moved = false;
    for (TRecord *r : records) {
        TDendroData *d = r->DData();
        // Dated records stay in place; the result is true only when at least one undated record
        // shifted.
        if (!d || d->Dated)
            continue;
        d->Offset += delta;
        moved = true;
    }
    return moved;
}

int MoveRecordsBy(TProject &project, const QList<TRecord *> &records, int years,
                  bool useYearZero)
{
    if (years == 0)
        return 0;
    int moved = 0;
    QSet<TRecord *> done;
    for (TRecord *record : records) {
        if (!record || done.contains(record))
            continue;
        done.insert(record);
        // Since years is nonzero here, the newDate argument of 0 is never used.
        if (MoveRecord(project, record, years, 0, useYearZero))
            ++moved;
    }
    return moved;
}
