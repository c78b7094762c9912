/*
 * Keeps a project's groups and records in a tree of nodes that own them, and answers questions
 * about membership, locks, visibility and lookups from it. linkNode writes each node back into its
 * object (Node, ParentNode, a plain record's Group, and for a mean value its group's Node);
 * AddItem and insertNode run it for every node they place, and UpdateNodes runs it over the whole
 * tree. Queries go through forEachNode, a depth-first pre-order walk below the project node that a
 * visitor ends by returning false. A group node shows either the group or its mean-value record,
 * so lookups use GroupOfNode to treat both alike.
 */
#include "model/recordtree.h"

#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordfieldreplace.h"
#include "model/recordtools.h"

namespace {

TRecord *recordOf(const TTreeNode *node)
{
    return GetNodeObjectAs<TRecord>(node);
}

bool isPlainRecordNode(const TTreeNode *node)
{
    const TRecord *r = recordOf(node);
    // Mean values are excluded here, so they place items inside them and stay out of keycode
    // lists.
    return r && !r->IsMeanValue;
}

// Writes a node back into its object: the node of a record, a group or a mean value (whose
// group shares it), and the group a plain record belongs to, which is the group of the node
// it hangs under (none at the project node).
void linkNode(TTreeNode *node)
{
    if (TGroup *g = GetNodeObjectAs<TGroup>(node)) {
        g->Node = node;
    } else if (TRecord *r = recordOf(node)) {
        r->Node = node;
        r->ParentNode = node->parent();
        // A plain record's Group is read from its parent when it is linked, so a node moved
        // without relinking keeps its old Group.
        if (!r->IsMeanValue)
            r->Group = GroupOfNode(node->parent());
        else if (r->Group)
            r->Group->Node = node;
    }
}

// A node placed in the tree brings its subtree along: every node of it is linked anew.
void linkSubtree(TTreeNode *node)
{
    linkNode(node);
    for (const auto &child : node->children())
        linkSubtree(child.get());
}

void walk(TTreeNode *node, const std::function<bool(TTreeNode *)> &visit, bool &stop)
{
    for (const auto &child : node->children()) {
        // The stop flag is shared by every level of the recursion, so a false returned deep in the
        // tree also ends the loops of all ancestors.
        if (stop)
            return;
        if (!visit(child.get())) {
            stop = true;
            return;
        }
        walk(child.get(), visit, stop);
    }
}

} // namespace

TGroup *GroupOfNode(const TTreeNode *node)
{
    if (TGroup *g = GetNodeObjectAs<TGroup>(node))
        return g;
    if (TRecord *r = recordOf(node); r && r->IsMeanValue)
        return r->Group;
    return nullptr;
}

bool IsBelow(const TTreeNode *node, const TTreeNode *ancestor)
{
    // The walk starts at node's parent, so no node is below itself, and a null node is below
    // nothing.
    for (const TTreeNode *p = node ? node->parent() : nullptr; p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

QList<TTreeNode *> OutermostNodes(const QList<TTreeNode *> &nodes)
{
    QList<TTreeNode *> result;
    for (TTreeNode *node : nodes) {
        bool inner = false;
        // Example: from A, B (a child of A) and C, B is dropped and [A, C] returned; each node is
        // checked against all the others.
        for (const TTreeNode *other : nodes)
            inner = inner || (other != node && IsBelow(node, other));
        if (!inner)
            result.append(node);
    }
    return result;
}

TRecordTree::TRecordTree(TProject *project)
    : m_project(project), m_root(std::make_unique<TTreeNode>())
{
    // The root shows the project without owning it, because setOwnedObject is not called, and it
    // starts expanded.
    SetNodeObject(m_root.get(), project);
    m_root->expanded = true;
}

TRecordTree::~TRecordTree() = default;

void TRecordTree::forEachNode(const std::function<bool(TTreeNode *)> &visit) const
{
    bool stop = false;
    walk(m_root.get(), visit, stop);
}

TTreeNode *TRecordTree::addNode(TTreeNode *insertionNode)
{
    if (!insertionNode)
        insertionNode = m_root.get();
    // A plain record takes no children, so its parent receives the new node: adding at record R in
    // group G puts the item in G beside R.
    TTreeNode *parent = isPlainRecordNode(insertionNode) && insertionNode->parent()
                            ? insertionNode->parent()
                            : insertionNode;
    TTreeNode *node = parent->addChild();
    node->hasCheckBox = true;
    node->checked = false;
    // The node the item was added at is expanded, even when the item went beside it rather than
    // below it.
    insertionNode->expanded = true;
    return node;
}

TTreeNode *TRecordTree::AddItem(TTreeNode *insertionNode, std::unique_ptr<TRecord> record)
{
    TTreeNode *node = addNode(insertionNode);
    // The node points at the record before taking ownership of it; linkNode then sets the record's
    // Node, ParentNode and Group from its new place.
    SetNodeObject(node, record.get());
    node->setOwnedObject(std::move(record));
    linkNode(node);
    return node;
}

TTreeNode *TRecordTree::AddItem(TTreeNode *insertionNode, std::unique_ptr<TGroup> group)
{
    TTreeNode *node = addNode(insertionNode);
    TGroup *g = group.get();
    SetNodeObject(node, g);
    node->setOwnedObject(std::move(group));
    node->expanded = g->Expanded;
    linkNode(node);
    return node;
}

std::unique_ptr<TTreeNode> TRecordTree::takeNode(TTreeNode *node)
{
    // The root and a parentless node cannot be taken; the taken subtree lives on with the caller,
    // and its objects' Node pointers still point into it.
    if (!node || node == m_root.get() || !node->parent())
        return nullptr;
    TTreeNode *parent = node->parent();
    return parent->takeChild(node->row());
}

TTreeNode *TRecordTree::insertNode(TTreeNode *parent, std::unique_ptr<TTreeNode> node, int row)
{
    if (!parent)
        parent = m_root.get();
    TTreeNode *raw = node.get();
    // A negative row appends; the whole subtree is relinked so each plain record's Group follows
    // its new parent.
    parent->insertChild(row < 0 ? parent->childCount() : row, std::move(node));
    linkSubtree(raw);
    return raw;
}

void TRecordTree::ClearProject()
{
    // Dropping each pointer returned by takeChild frees that node together with the groups and
    // records it owns.
    while (m_root->childCount() > 0)
        m_root->takeChild(m_root->childCount() - 1);
    if (m_project) {
        // The sample, the reference and the project's lists would otherwise point at freed
        // objects.
        m_project->Reference = nullptr;
        m_project->Sample = nullptr;
        m_project->GroupList.clear();
        m_project->RecordList.clear();
    }
}

TTreeNode *TRecordTree::GetNode(const TObject *object) const
{
    if (!object)
        return nullptr;
    // forEachNode skips the root, so the project is matched here.
    if (GetNodeObject(m_root.get()) == object)
        return m_root.get();
    TTreeNode *found = nullptr;
    forEachNode([&](TTreeNode *n) {
        if (GetNodeObject(n) == object) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

void TRecordTree::UpdateNodes()
{
    forEachNode([](TTreeNode *n) {
        linkNode(n);
        return true;
    });
}

bool TRecordTree::syncChecked()
{
    bool differed = false;
    forEachNode([&differed](TTreeNode *n) {
        if (!n->hasCheckBox)
            return true;
        if (TRecord *r = recordOf(n)) {
            differed = differed || r->Checked != n->checked;
            r->Checked = n->checked;
            if (r->IsMeanValue && r->Group)
                r->Group->Checked = n->checked;
        }
        return true;
    });
    return differed;
}

TGroup *TRecordTree::GetGroup(const TRecord *record) const
{
    if (!record || !record->Node)
        return nullptr;
    // The stored Node is used without relinking, so a record that was never placed gives null.
    return GroupOfNode(record->Node->parent());
}

TGroup *TRecordTree::GetGroup(const TGroup *group)
{
    // The whole tree is relinked first, so group->Node is current even after nodes have moved.
    UpdateNodes();
    if (!group || !group->Node)
        return nullptr;
    return GroupOfNode(group->Node->parent());
}

bool TRecordTree::RecInGroup(const TRecord *record, const TGroup *group, bool updateNode)
{
    if (!record || !group)
        return false;
    // Membership counts at any depth: a record in subgroup S of G is also in G.
    if (updateNode || !record->Node || !group->Node)
        UpdateNodes();
    return record->Node && group->Node && IsBelow(record->Node, group->Node);
}

bool TRecordTree::GrpInGroup(const TGroup *inner, const TGroup *outer, bool updateNode)
{
    if (!inner || !outer)
        return false;
    if (inner == outer)
        return true;
    if (updateNode || !inner->Node || !outer->Node)
        UpdateNodes();
    return inner->Node && outer->Node && IsBelow(inner->Node, outer->Node);
}

TGroup *TRecordTree::GetTopMostGroup(const TObject *object) const
{
    const TTreeNode *node = GetNode(object);
    // A group shown through its mean value has the mean as its node's object, so GetNode misses it
    // and the group's own Node is used.
    if (!node) {
        if (const auto *g = dynamic_cast<const TGroup *>(object))
            node = g->Node;
    }
    TGroup *top = nullptr;
    // Each group found while walking up replaces the previous one, so the result is the group
    // nearest the project; the start node counts when it is a group or a mean value.
    for (const TTreeNode *n = node; n && n != m_root.get(); n = n->parent()) {
        if (TGroup *g = GroupOfNode(n))
            top = g;
    }
    return top;
}

bool TRecordTree::NodeIsLocked(const TTreeNode *node) const
{
    TRecord *r = recordOf(node);
    if (!r)
        return false;
    // An unset Group is filled in from the tree here, even in this const method; a mean value's
    // Group is its own group, so the mean of a locked group counts as locked.
    if (!r->Group)
        r->Group = GetGroup(r);
    return r->Group && r->Group->Locked;
}

TTreeNode *TRecordTree::GetUnlockedNode(TTreeNode *node) const
{
    if (!node || node == m_root.get())
        return nullptr;
    TTreeNode *result = node;
    // The outermost locked node on the path is kept: a record in a locked group whose node shows
    // its mean maps to that mean's node, and the node itself is returned when nothing is locked.
    for (TTreeNode *n = node; n && n != m_root.get(); n = n->parent()) {
        if (NodeIsLocked(n))
            result = n;
    }
    return result;
}

bool TRecordTree::CheckVisibility(const TTreeNode *node) const
{
    for (const TTreeNode *n = node; n && n != m_root.get(); n = n->parent()) {
        if (const TGroup *g = GetNodeObjectAs<TGroup>(n)) {
            // A hidden group or record anywhere on the path hides the node; a mean value follows
            // its group's flag, a plain record its own.
            if (!g->Visible)
                return false;
        } else if (const TRecord *r = recordOf(n)) {
            if (r->IsMeanValue && r->Group && !r->Group->Visible)
                return false;
            if (!r->IsMeanValue && !r->Visible)
                return false;
        }
    }
    return true;
}

void TRecordTree::UpdateRecordVisibility()
{
    // Each record repeats the walk to the root, so the cost is the number of records times the
    // tree depth.
    forEachNode([this](TTreeNode *n) {
        if (TRecord *r = recordOf(n))
            r->IsVisible = CheckVisibility(n);
        return true;
    });
}

int TRecordTree::CountRecords() const
{
    int count = 0;
    forEachNode([&count](TTreeNode *n) {
        if (recordOf(n))
            ++count;
        return true;
    });
    return count;
}

bool TRecordTree::HasRecords() const
{
    bool found = false;
    forEachNode([&found](TTreeNode *n) {
        found = recordOf(n) != nullptr;
        return !found;
    });
    return found;
}

int TRecordTree::CountChecked(const TTreeNode *parent) const
{
    if (!parent)
        return 0;
    int count = 0;
    for (const auto &c : parent->children()) {
        if (c->hasCheckBox && c->checked)
            ++count;
    }
    return count;
}

void TRecordTree::GetChildList(const TTreeNode *node, QList<TTreeNode *> &list) const
{
    if (!node)
        return;
    for (const auto &c : node->children()) {
        list.append(c.get());
        GetChildList(c.get(), list);
    }
}

int TRecordTree::GetKeycodeList(QStringList *list) const
{
    if (!list)
        return 0;
    forEachNode([list](TTreeNode *n) {
        // Mean values are left out, and the returned count includes entries the list held before.
        if (isPlainRecordNode(n))
            list->append(recordOf(n)->Keycode);
        return true;
    });
    return int(list->size());
}

bool TRecordTree::KeycodeExists(const QString &keycode) const
{
    bool found = false;
    forEachNode([&](TTreeNode *n) {
        if (const TRecord *r = recordOf(n); r && r->Keycode == keycode)
            found = true;
        return !found;
    });
    return found;
}

TGroup *TRecordTree::GroupExists(const QString &name) const
{
    TGroup *found = nullptr;
    forEachNode([&](TTreeNode *n) {
        // GroupOfNode matches both group nodes and mean-value nodes, so a group is found however
        // it is shown; the first match in tree order wins.
        if (TGroup *g = GroupOfNode(n); g && g->Name == name)
            found = g;
        return !found;
    });
    return found;
}

TRecord *TRecordTree::GetRecordByGUID(const QString &guid) const
{
    TRecord *found = nullptr;
    forEachNode([&](TTreeNode *n) {
        if (TRecord *r = recordOf(n); r && r->GUID == guid)
            found = r;
        return !found;
    });
    return found;
}

namespace {

bool hasQRVSignature(const TRecord &record, const QString &imageFile, const QString &guid)
{
    // The path GUID must match exactly, while the ImageFile header value ignores letter case.
    return QRVPathGUID(record) == guid &&
           GetHeaderValue(record.Header, QStringLiteral("ImageFile"))
                   .compare(imageFile, Qt::CaseInsensitive) == 0;
}

} // namespace

TRecord *TRecordTree::FindRecordByQRVSignature(const QString &imageFile,
                                               const QString &guid) const
{
    TRecord *found = nullptr;
    forEachNode([&](TTreeNode *n) {
        TRecord *r = recordOf(n);
        if (r && hasQRVSignature(*r, imageFile, guid))
            found = r;
        return !found;
    });
    return found;
}

QList<TRecord *> TRecordTree::RecordsByQRVSignature(const QString &imageFile,
                                                    const QString &guid) const
{
    QList<TRecord *> found;
    forEachNode([&](TTreeNode *n) {
        TRecord *r = recordOf(n);
        if (r && hasQRVSignature(*r, imageFile, guid))
            found.append(r);
        return true;
    });
    return found;
}

void TRecordTree::SearchReplace(const QString &fieldName, const QString &oldString,
                                const QString &newString, bool caseSensitive, bool selectedOnly,
                                bool oldStringDontCare)
{
    forEachNode([&](TTreeNode *n) {
        TRecord *r = recordOf(n);
        if (r && (!selectedOnly || n->selected))
            ReplaceInRecordField(*r, fieldName, oldString, newString, caseSensitive,
                                 oldStringDontCare);
        return true;
    });
}

TTreeNode *TRecordTree::GetInsertionPoint() const
{
    TTreeNode *first = nullptr;
    forEachNode([&first](TTreeNode *n) {
        // Only the first selected node in tree order counts; with no selection the project node is
        // used.
        if (n->selected)
            first = n;
        return !first;
    });
    if (!first)
        return m_root.get();
    if (isPlainRecordNode(first))
        return first->parent();
    return first;
}

QList<TRecord *> TRecordTree::GetSelectedRecords() const
{
    QList<TRecord *> out;
    const TTreeNode *skipBelow = nullptr;
    forEachNode([&](TTreeNode *n) {
        // Nodes below a taken mean value of a locked group are skipped, and skipBelow clears at
        // the first node outside that subtree; a selected mean M of a locked group with selected
        // members A and B gives [M].
        if (skipBelow && IsBelow(n, skipBelow))
            return true;
        skipBelow = nullptr;
        TRecord *r = recordOf(n);
        if (!n->selected || !r)
            return true;
        out.append(r);
        if (r->IsMeanValue && r->Group && r->Group->Locked)
            skipBelow = n;
        return true;
    });
    return out;
}

QList<TRecord *> TRecordTree::CheckedMembers(const TGroup *group) const
{
    QList<TRecord *> out;
    const TTreeNode *node = group ? group->Node : nullptr;
    if (!node)
        return out;
    // Only direct children of the group's node are checked, so records in subgroups are not
    // included.
    for (const auto &c : node->children()) {
        if (!c->hasCheckBox || !c->checked)
            continue;
        if (TRecord *r = recordOf(c.get()))
            out.append(r);
    }
    return out;
}

QList<TRecord *> TRecordTree::allRecords() const
{
    QList<TRecord *> out;
    forEachNode([&out](TTreeNode *n) {
        if (TRecord *r = recordOf(n))
            out.append(r);
        return true;
    });
    return out;
}

QList<TGroup *> TRecordTree::allGroups() const
{
    QList<TGroup *> out;
    forEachNode([&out](TTreeNode *n) {
        if (TGroup *g = GroupOfNode(n))
            out.append(g);
        return true;
    });
    return out;
}

void TRecordTree::showGroupAs(TGroup *group, bool throughMeanValue)
{
    if (!group || !group->Node)
        return;
    TTreeNode *node = group->Node;
    if (throughMeanValue) {
        // Only the object the node shows changes; MeanValue must exist when throughMeanValue is
        // set, and its Node is pointed at the group's node.
        SetNodeObject(node, group->MeanValue.get());
        group->MeanValue->Node = node;
        node->hasCheckBox = true;
    } else {
        SetNodeObject(node, group);
        node->hasCheckBox = false;
    }
}
