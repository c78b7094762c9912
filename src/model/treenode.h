#pragma once

#include "model/tobject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One node of a tree or list of the program. Each node carries exactly one object
// pointer, written and read only through SetNodeObject and GetNodeObject; the children
// are owned by their parent node, the objects are not owned by the nodes.
class TTreeNode
{
public:
    TTreeNode() = default;
    TTreeNode(const TTreeNode &) = delete;
    TTreeNode &operator=(const TTreeNode &) = delete;

    TTreeNode *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    TTreeNode *child(int row) const;
    int row() const;
    TTreeNode *addChild(int position = -1);
    // Takes the child out of this node; the caller gets ownership.
    std::unique_ptr<TTreeNode> takeChild(int row);
    void insertChild(int position, std::unique_ptr<TTreeNode> node);
    const std::vector<std::unique_ptr<TTreeNode>> &children() const { return m_children; }

    // Node state as the tree views show it.
    bool hasCheckBox = false;
    bool checked = false;
    bool expanded = false;
    bool selected = false;

    // Unique among all nodes of the run and never reused: a drag names its nodes by this
    // number, so that a drop after a node was freed finds nothing instead of a stale
    // pointer.
    const std::uint64_t serial = nextSerial();

    // The object this node owns (freed with the node); may differ from the object it
    // shows, as a group's node shows the group's mean value while it owns the group.
    TObject *ownedObject() const { return m_owned.get(); }
    void setOwnedObject(std::unique_ptr<TObject> object);
    std::unique_ptr<TObject> takeOwnedObject();

private:
    static std::uint64_t nextSerial()
    {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    friend void SetNodeObject(TTreeNode *, TObject *);
    friend TObject *GetNodeObject(const TTreeNode *);

    TTreeNode *m_parent = nullptr;
    TObject *m_object = nullptr;
    // Declared before the children so that the children (and what they own) go first.
    std::unique_ptr<TObject> m_owned;
    std::vector<std::unique_ptr<TTreeNode>> m_children;
};

void SetNodeObject(TTreeNode *node, TObject *object);
// The node's object; null for a null node or a node without data.
TObject *GetNodeObject(const TTreeNode *node);

template <typename T>
T *GetNodeObjectAs(const TTreeNode *node)
{
    return dynamic_cast<T *>(GetNodeObject(node));
}
