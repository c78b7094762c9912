#pragma once

#include <QList>

class TRecord;
class TRecordTree;
class TTreeNode;

// The drop settings that decide what a dropped mean value brings along.
struct TRecordDropOptions
{
    bool acceptMeanValues = true;
    bool dynMeanAbove = true;
    bool getDynMeanContent = true;

    // OnDropAcceptMeanvalues, OnDropDynMeanAbove and OnDropGetDynMeanContent.
    static TRecordDropOptions fromSettings();
};

// The records a drop of these nodes of a record tree brings into a record list, in the
// order they are added: a group gives the records directly below it, the project node
// every record of the tree (and nothing after it), a plain record itself, and a mean
// value itself and/or its members as the options say.
QList<const TRecord *> CollectDroppedRecords(const TRecordTree &tree,
                                             const QList<TTreeNode *> &nodes,
                                             const TRecordDropOptions &options);
