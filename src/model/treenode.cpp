#include "model/treenode.h"

#include "model/valuelist.h"

#include <algorithm>

TTreeNode *TTreeNode::child(int row) const
{
    if (row < 0 || row >= childCount())
        throw EListError(row);
    return m_children[size_t(row)].get();
}

int TTreeNode::row() const
{
    if (!m_parent)
        return 0;
    const auto &siblings = m_parent->m_children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto &p) { return p.get() == this; });
    return int(it - siblings.begin());
}

TTreeNode *TTreeNode::addChild(int position)
{
    auto node = std::make_unique<TTreeNode>();
    TTreeNode *raw = node.get();
    insertChild(position < 0 ? childCount() : position, std::move(node));
    return raw;
}

std::unique_ptr<TTreeNode> TTreeNode::takeChild(int row)
{
    if (row < 0 || row >= childCount())
        throw EListError(row);
    auto node = std::move(m_children[size_t(row)]);
    m_children.erase(m_children.begin() + row);
    node->m_parent = nullptr;
    return node;
}

void TTreeNode::insertChild(int position, std::unique_ptr<TTreeNode> node)
{
    if (position < 0 || position > childCount())
        throw EListError(position);
    node->m_parent = this;
    m_children.insert(m_children.begin() + position, std::move(node));
}

void SetNodeObject(TTreeNode *node, TObject *object)
{
    if (node)
        node->m_object = object;
}

TObject *GetNodeObject(const TTreeNode *node)
{
    return node ? node->m_object : nullptr;
}

void TTreeNode::setOwnedObject(std::unique_ptr<TObject> object)
{
    m_owned = std::move(object);
}

std::unique_ptr<TObject> TTreeNode::takeOwnedObject()
{
    return std::move(m_owned);
}
