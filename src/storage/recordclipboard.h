#pragma once

#include "model/treenode.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class TGroup;
class TProject;
class TRecordTree;

// The program's own clipboard of records and groups (and, in undo mode, a project's undo
// buffer): a tree of deep copies that it owns until they are pasted into a project tree.
class TRecordClipboard
{
public:
    enum class Mode { Clipboard, Undo };
    explicit TRecordClipboard(Mode mode = Mode::Clipboard);
    ~TRecordClipboard();

    // Prefixes of pasted key codes and group names, within the source project / into
    // another one: the user's settings as they stand at the paste (PasteSuffixWithin,
    // PasteSuffixWithOut); none for the undo buffer.
    QString SuffixWithin() const;
    QString SuffixWithout() const;
    const TProject *SourceProject = nullptr;
    const TProject *TargetProject = nullptr;

    // Replaces the content by deep copies of the nodes (each with its subtree).
    void Copy(const TProject *source, const QList<const TTreeNode *> &nodes);
    // The same for the whole content of a project tree.
    void CopyAll(const TProject *source);

    struct PasteResult
    {
        bool pasted = false;
        // The group whose mean value must be rebuilt, if any.
        TGroup *groupToRefresh = nullptr;
        QList<TTreeNode *> pastedNodes;
    };
    // Moves the copies into the target tree at `anchor` (the last selected node, or null
    // for the project node). Into the source project itself only while it is the active
    // project; there the clipboard's copies get new identifiers, and in another project
    // those the project holds already, so no two series or groups of a project share a
    // GUID (the undo buffer's keep theirs: they replace the tree they were taken from).
    PasteResult Paste(TProject *target, TTreeNode *anchor, bool targetIsActive);

    bool HasData() const { return m_root->childCount() > 0; }
    // Empties the tree; with deleteObjects the copies are freed, else they must have been
    // handed over already.
    void Clear(bool deleteObjects);
    const TTreeNode *root() const { return m_root.get(); }
    Mode mode() const { return m_mode; }

private:
    void copyNode(const TTreeNode *source, TTreeNode *targetParent, bool buildMembers);
    Mode m_mode;
    std::unique_ptr<TTreeNode> m_root;
};
