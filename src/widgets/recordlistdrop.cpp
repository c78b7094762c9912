#include "widgets/recordlistdrop.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/record.h"
#include "model/recordtree.h"

TRecordDropOptions TRecordDropOptions::fromSettings()
{
    const auto &s = Globals().Settings;
    TRecordDropOptions options;
    options.acceptMeanValues = s.OnDropAcceptMeanvalues;
    options.dynMeanAbove = s.OnDropDynMeanAbove;
    options.getDynMeanContent = s.OnDropGetDynMeanContent;
    return options;
}

QList<const TRecord *> CollectDroppedRecords(const TRecordTree &tree,
                                             const QList<TTreeNode *> &nodes,
                                             const TRecordDropOptions &options)
{
    QList<const TRecord *> out;
    for (const TTreeNode *node : nodes) {
        if (node == tree.root()) {
            for (const TRecord *r : tree.allRecords())
                out.append(r);
            return out;
        }
        if (GetNodeObjectAs<TGroup>(node)) {
            // Records directly below the group; sub-groups (also those shown through
            // their mean value) stay behind.
            for (const auto &child : node->children()) {
                if (dynamic_cast<TGroup *>(child->ownedObject()))
                    continue;
                if (const TRecord *r = GetNodeObjectAs<TRecord>(child.get()))
                    out.append(r);
            }
            continue;
        }
        const TRecord *record = GetNodeObjectAs<TRecord>(node);
        if (!record)
            continue;
        if (!record->IsMeanValue) {
            out.append(record);
            continue;
        }
        if (!options.acceptMeanValues)
            continue;
        if (options.dynMeanAbove)
            out.append(record);
        if (options.getDynMeanContent) {
            for (const TRecord *member : record->MemberList) {
                if (member)
                    out.append(member);
            }
        }
        if (!options.dynMeanAbove)
            out.append(record);
    }
    return out;
}
