#include "storage/recordclipboard.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"

#include <QSet>

namespace {

std::unique_ptr<TGroup> copyOfGroup(const TGroup *source, bool withMeanValue)
{
    auto g = std::make_unique<TGroup>();
    CopyGroupProperties(source, g.get());
    if (withMeanValue) {
        AssignRecord(source->MeanValue.get(), g->MeanValue.get());
        g->MeanValue->Group = g.get();
        g->MeanValue->IsMeanValue = true;
    }
    return g;
}

// The identifiers a node stands for: its record's, or its group's and the group's mean
// value's (a group node shows either).
QList<QString *> identifiersOf(const TTreeNode *node)
{
    TGroup *g = GroupOfNode(node);
    if (g)
        return {&g->GUID, &g->MeanValue->GUID};
    if (auto *r = GetNodeObjectAs<TRecord>(node))
        return {&r->GUID};
    return {};
}

// A copy of a record measured with the companion program stays linked to its path: the
// link goes by the path's GUID, which until now was the record's own.
void keepCompanionPath(TRecord &record)
{
    if (!record.GUID.isEmpty() &&
        !GetHeaderValue(record.Header, QStringLiteral("ImageFile")).isEmpty() &&
        GetHeaderValue(record.Header, QRVPathGUIDKey).isEmpty())
        SetHeaderValue(record.Header, QRVPathGUIDKey, record.GUID);
}

// Gives the copies new identifiers: all of them (`all`), or those a series or group of the
// target holds already. Either way no project holds one identifier twice; `held` gathers
// the target's and the copies' identifiers as they go in.
void renewIdentifiers(const TTreeNode *node, bool all, QSet<QString> &held)
{
    auto *record = GroupOfNode(node) ? nullptr : GetNodeObjectAs<TRecord>(node);
    for (QString *guid : identifiersOf(node)) {
        if (all || (!guid->isEmpty() && held.contains(*guid))) {
            if (record)
                keepCompanionPath(*record);
            *guid = NewGUIDString();
        }
        if (!guid->isEmpty())
            held.insert(*guid);
    }
    for (const auto &c : node->children())
        renewIdentifiers(c.get(), all, held);
}

QSet<QString> identifiersIn(const TRecordTree &tree)
{
    QSet<QString> held;
    tree.forEachNode([&held](TTreeNode *n) {
        for (const QString *guid : identifiersOf(n)) {
            if (!guid->isEmpty())
                held.insert(*guid);
        }
        return true;
    });
    return held;
}

void addPrefix(TTreeNode *node, const QString &prefix)
{
    if (auto *r = GetNodeObjectAs<TRecord>(node)) {
        if (r->IsMeanValue && r->Group)
            r->Group->Name = prefix + r->Group->Name;
        else
            r->Keycode = prefix + r->Keycode;
    } else if (auto *g = GetNodeObjectAs<TGroup>(node)) {
        g->Name = prefix + g->Name;
    }
    for (const auto &c : node->children())
        addPrefix(c.get(), prefix);
}

} // namespace

TRecordClipboard::TRecordClipboard(Mode mode)
    : m_mode(mode), m_root(std::make_unique<TTreeNode>())
{
}

QString TRecordClipboard::SuffixWithin() const
{
    return m_mode == Mode::Clipboard ? Globals().Settings.PasteSuffixWithin : QString();
}

QString TRecordClipboard::SuffixWithout() const
{
    return m_mode == Mode::Clipboard ? Globals().Settings.PasteSuffixWithOut : QString();
}

TRecordClipboard::~TRecordClipboard() = default;

void TRecordClipboard::Clear(bool deleteObjects)
{
    if (!deleteObjects) {
        // The copies belong to a project tree now; drop only the nodes.
        std::function<void(TTreeNode *)> release = [&](TTreeNode *n) {
            n->takeOwnedObject().release();
            for (const auto &c : n->children())
                release(c.get());
        };
        release(m_root.get());
    }
    m_root = std::make_unique<TTreeNode>();
}

void TRecordClipboard::copyNode(const TTreeNode *source, TTreeNode *targetParent,
                                bool buildMembers)
{
    TTreeNode *node = targetParent->addChild();
    node->hasCheckBox = source->hasCheckBox;
    node->checked = source->checked;
    node->expanded = source->expanded;

    const TObject *object = GetNodeObject(source);
    TRecord *meanRecord = nullptr;
    if (const auto *r = dynamic_cast<const TRecord *>(object); r && !r->IsMeanValue) {
        auto copy = std::make_unique<TRecord>();
        AssignRecord(r, copy.get());
        RecalcStatistics(copy.get());
        copy->CopiedFrom = const_cast<TRecord *>(r);
        copy->Node = node;
        SetNodeObject(node, copy.get());
        node->setOwnedObject(std::move(copy));
    } else if (r && r->IsMeanValue && r->Group) {
        const bool undo = m_mode == Mode::Undo;
        auto g = copyOfGroup(r->Group, true);
        TObject *shown = g->MeanValue.get();
        if (undo && !g->Locked)
            shown = g.get();
        g->Node = node;
        g->MeanValue->Node = node;
        meanRecord = g->MeanValue.get();
        SetNodeObject(node, shown);
        node->setOwnedObject(std::move(g));
    } else if (const auto *g = dynamic_cast<const TGroup *>(object)) {
        auto copy = copyOfGroup(g, m_mode == Mode::Clipboard);
        copy->Node = node;
        SetNodeObject(node, copy.get());
        node->setOwnedObject(std::move(copy));
    }
    for (const auto &child : source->children())
        copyNode(child.get(), node, buildMembers);

    if (buildMembers && meanRecord) {
        meanRecord->MemberList.clear();
        for (const auto &child : node->children()) {
            auto *m = GetNodeObjectAs<TRecord>(child.get());
            if (m && child->checked)
                meanRecord->MemberList.append(m);
        }
    }
}

void TRecordClipboard::Copy(const TProject *source, const QList<const TTreeNode *> &nodes)
{
    SourceProject = source;
    Clear(true);
    for (const TTreeNode *n : nodes)
        copyNode(n, m_root.get(), m_mode == Mode::Clipboard);
}

void TRecordClipboard::CopyAll(const TProject *source)
{
    SourceProject = source;
    Clear(true);
    if (!source)
        return;
    for (const auto &n : source->Tree().root()->children())
        copyNode(n.get(), m_root.get(), false);
}

TRecordClipboard::PasteResult TRecordClipboard::Paste(TProject *target, TTreeNode *anchor,
                                                      bool targetIsActive)
{
    PasteResult result;
    if (!target || !HasData())
        return result;
    TargetProject = target;
    const bool sameProject = target == SourceProject;
    if (sameProject && !targetIsActive)
        return result;

    TRecordTree &tree = target->Tree();
    const QString prefix = sameProject ? SuffixWithin() : SuffixWithout();
    // The undo buffer puts back the very series it took, identifiers and all, into the tree
    // it emptied. The clipboard's copies are new series within their own project; in another
    // one they keep their identifiers unless the project holds them already (the same
    // copies pasted twice, or copies coming back to the project they were taken from).
    QSet<QString> held;
    if (m_mode == Mode::Clipboard)
        held = identifiersIn(tree);
    for (const auto &c : m_root->children()) {
        if (!prefix.isEmpty())
            addPrefix(c.get(), prefix);
        if (m_mode == Mode::Clipboard)
            renewIdentifiers(c.get(), sameProject, held);
    }

    if (!anchor)
        anchor = tree.root();
    tree.forEachNode([](TTreeNode *n) {
        n->selected = false;
        return true;
    });

    TTreeNode *parent = nullptr;
    int row = 0;
    if (anchor == tree.root()) {
        parent = anchor;
        row = parent->childCount();
    } else if (TGroup *g = GroupOfNode(anchor)) {
        parent = anchor;
        row = 0;
        result.groupToRefresh = g;
    } else {
        parent = anchor->parent();
        row = anchor->row() + 1;
        result.groupToRefresh = GroupOfNode(parent);
    }

    while (m_root->childCount() > 0) {
        TTreeNode *node = tree.insertNode(parent, m_root->takeChild(0), row++);
        node->selected = true;
        result.pastedNodes.append(node);
    }
    anchor->expanded = true;
    tree.UpdateNodes();
    Clear(false);
    result.pasted = true;
    return result;
}
