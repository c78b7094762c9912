#pragma once

#include "model/treenode.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class TGroup;
class TProject;
class TRecord;

// The group a node stands for: a group node's group, or a mean value's group.
TGroup *GroupOfNode(const TTreeNode *node);
// Whether node lies somewhere below ancestor.
bool IsBelow(const TTreeNode *node, const TTreeNode *ancestor);
// The nodes without those that lie below another of them (in their order): moving or
// freeing an ancestor takes those along.
QList<TTreeNode *> OutermostNodes(const QList<TTreeNode *> &nodes);

// The record tree of one project: the project node first, then groups (shown through
// their mean value once they have one), mean values and records. The tree owns every
// group and record hanging in it; the project's group and record lists only index them.
//
// A record node's check box is its membership in the dynamic mean value of the group
// above it. A group node owns its group and shows the group (no mean value yet) or its
// mean-value record.
//
// Every node enters the tree through AddItem or insertNode, and both write the node back
// into its objects (as UpdateNodes does): a plain record's `Group` is always the group it
// hangs under, whichever operation put it there (add, move, drop, paste, undo, load).
class TRecordTree
{
public:
    explicit TRecordTree(TProject *project);
    ~TRecordTree();
    TRecordTree(const TRecordTree &) = delete;
    TRecordTree &operator=(const TRecordTree &) = delete;

    TProject *project() const { return m_project; }
    TTreeNode *root() const { return m_root.get(); }

    // Adds a record or group to the tree and hands it over: under a plain record's node
    // the item goes beside that record; under the project, a group or a mean value, it
    // goes inside. The new node gets an unchecked check box; it is returned.
    TTreeNode *AddItem(TTreeNode *insertionNode, std::unique_ptr<TRecord> record);
    TTreeNode *AddItem(TTreeNode *insertionNode, std::unique_ptr<TGroup> group);
    // Takes a node (and everything below it) out of the tree; the caller owns it.
    std::unique_ptr<TTreeNode> takeNode(TTreeNode *node);
    // Hangs a node taken out before back in, as the last child of `parent` or at `row`.
    TTreeNode *insertNode(TTreeNode *parent, std::unique_ptr<TTreeNode> node, int row = -1);
    // Frees every group and record; only the project node stays.
    void ClearProject();

    // Visits every node below the project node in tree order (depth first); the visitor
    // returns false to stop.
    void forEachNode(const std::function<bool(TTreeNode *)> &visit) const;

    TTreeNode *GetNode(const TObject *object) const;
    // Writes each node back into its object (record, group and mean value `Node`, a plain
    // record's `Group`).
    void UpdateNodes();
    // Every record's and group's `Checked` from the tick of its node (a group shown through
    // its mean value: the mean's tick); what the project file saves and the year statistics
    // count. A node without a check box leaves its object alone. True when some tick
    // differed from its object's field.
    bool syncChecked();
    // Group holding a record (or group): the group of its parent node; null at the root.
    TGroup *GetGroup(const TRecord *record) const;
    TGroup *GetGroup(const TGroup *group);
    bool RecInGroup(const TRecord *record, const TGroup *group, bool updateNode);
    bool GrpInGroup(const TGroup *inner, const TGroup *outer, bool updateNode);
    TGroup *GetTopMostGroup(const TObject *object) const;
    bool NodeIsLocked(const TTreeNode *node) const;
    TTreeNode *GetUnlockedNode(TTreeNode *node) const;
    bool CheckVisibility(const TTreeNode *node) const;
    void UpdateRecordVisibility();
    int CountRecords() const;
    // Whether the tree holds any record; stops at the first.
    bool HasRecords() const;
    int CountChecked(const TTreeNode *parent) const;
    void GetChildList(const TTreeNode *node, QList<TTreeNode *> &list) const;
    int GetKeycodeList(QStringList *list) const;
    bool KeycodeExists(const QString &keycode) const;
    TGroup *GroupExists(const QString &name) const;
    TRecord *GetRecordByGUID(const QString &guid) const;
    // The first record whose header names the image file (letter case ignored) and whose
    // companion path's GUID (QRVPathGUID) matches exactly.
    TRecord *FindRecordByQRVSignature(const QString &imageFile, const QString &guid) const;
    // Every such record in tree order: a path imported twice feeds two records.
    QList<TRecord *> RecordsByQRVSignature(const QString &imageFile, const QString &guid) const;
    // Replaces text in a field of the records ("Keycode", "Species", "Location", or a
    // header key) of the selected nodes or of all.
    void SearchReplace(const QString &fieldName, const QString &oldString,
                       const QString &newString, bool caseSensitive, bool selectedOnly,
                       bool oldStringDontCare);
    // Node under which new items go, from the selected nodes in tree order.
    TTreeNode *GetInsertionPoint() const;
    // Records of the selected nodes in tree order; a selected mean value of a locked group
    // stands for its members, which are skipped.
    QList<TRecord *> GetSelectedRecords() const;
    // The records of the checked nodes directly below a group's node: its mean's members.
    QList<TRecord *> CheckedMembers(const TGroup *group) const;
    // Every record of the tree, mean values included, in tree order.
    QList<TRecord *> allRecords() const;
    QList<TGroup *> allGroups() const;

    // Shows a group's node through its mean value (with a check box) or through the
    // group itself (without one).
    void showGroupAs(TGroup *group, bool throughMeanValue);

private:
    TTreeNode *addNode(TTreeNode *insertionNode);
    TProject *m_project;
    std::unique_ptr<TTreeNode> m_root;
};
