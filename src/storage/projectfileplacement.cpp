#include "storage/projectfileplacement.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "stats/meanrefresh.h"

#include <QHash>

namespace {

// Each group goes under its parent group, the groups of one parent in the order of the
// file, wherever in the file the parent stands: the tree is built from the root down.
void placeGroups(TProject &project, TLoadedProject &loaded)
{
    TRecordTree &tree = project.Tree();
    QHash<const TGroup *, std::unique_ptr<TGroup> *> owned;
    for (auto &g : loaded.groups)
        owned.insert(g.get(), &g);
    const QList<TGroup *> &groups = project.GroupList;
    const qsizetype count = groups.size();
    // The children of each group (index) and of the project root (the last entry).
    QList<QList<qsizetype>> children(count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        const int owner = groups[i]->OwnerGroupNumber;
        children[owner < 0 || owner >= count ? count : owner].append(i);
    }
    QList<bool> placed(count, false);
    const auto placeBelow = [&](TTreeNode *rootNode, qsizetype first) {
        QList<QPair<TTreeNode *, qsizetype>> pending{{rootNode, first}};
        while (!pending.isEmpty()) {
            const auto [parent, index] = pending.takeLast();
            placed[index] = true;
            TTreeNode *node = nullptr;
            if (auto *slot = owned.value(groups[index], nullptr); slot && *slot)
                node = tree.AddItem(parent, std::move(*slot));
            if (!node)
                continue;
            // Pushed last to first, so they are taken (and appended) first to last.
            const QList<qsizetype> &below = children[index];
            for (qsizetype k = below.size() - 1; k >= 0; --k) {
                if (!placed[below[k]])
                    pending.append({node, below[k]});
            }
        }
    };
    for (const qsizetype i : std::as_const(children[count]))
        placeBelow(tree.root(), i);
    // The reader breaks every circle of parents; this only guards against losing a group.
    for (qsizetype i = 0; i < count; ++i) {
        if (placed[i])
            continue;
        AddLogEntry(TLogType::Error,
                    QStringLiteral("Group %1 cannot be placed under its parent group; "
                                   "it is placed at the project root.")
                        .arg(groups[i]->Name));
        groups[i]->OwnerGroupNumber = -1;
        placeBelow(tree.root(), i);
    }
}

} // namespace

void PlaceLoadedProject(TProject &project, TLoadedProject &loaded, bool recordsOnly,
                        IProgress *progress)
{
    TRecordTree &tree = project.Tree();
    if (recordsOnly) {
        for (auto &record : loaded.records) {
            record->Group = nullptr;
            tree.AddItem(tree.root(), std::move(record));
        }
        project.GroupList.clear();
        loaded.groups.clear();
        loaded.records.clear();
        return;
    }

    const QList<TGroup *> &groups = project.GroupList;
    // The progress window shows while there are groups to place and mean values to build.
    IProgress *shown = groups.isEmpty() ? nullptr : progress;
    if (shown) {
        shown->Reset(QStringLiteral("Creating project structure"), 0, int(groups.size()) - 1);
        shown->Info(QString());
        shown->Step(1);
    }
    placeGroups(project, loaded);
    for (auto &record : loaded.records) {
        const int owner = record->OwnerGroupNumber;
        TTreeNode *parent = (owner >= 0 && owner < groups.size() && groups[owner]->Node)
                                ? groups[owner]->Node
                                : tree.root();
        const bool checked = record->Checked;
        TTreeNode *node = tree.AddItem(parent, std::move(record));
        node->checked = checked;
    }
    loaded.groups.clear();
    loaded.records.clear();

    // Each group is named while its mean values (and those of its subgroups) are rebuilt.
    const int children = tree.root()->childCount();
    if (shown)
        shown->Reset(QStringLiteral("Updating mean values"), 0, children - 1);
    for (int i = 0; i < children; ++i) {
        TTreeNode *child = tree.root()->child(i);
        if (shown)
            shown->Step(1);
        if (TGroup *group = GetNodeObjectAs<TGroup>(child)) {
            if (shown)
                shown->Info(group->Name);
            RefreshMeanvalueTopDown(tree, group, nullptr);
        }
    }
    // Every unlocked group gets back the expansion it was saved with, nested ones too.
    for (TGroup *group : groups) {
        if (group->Node && !group->Locked)
            group->Node->expanded = group->Expanded;
    }
    if (progress)
        progress->Finish();
}

int OpenProjectFile(TProject &project, const QString &path, IProgress &progress,
                    const TProjectFileOptions &options, bool recordsOnly)
{
    TLoadedProject loaded;
    const int result = LoadProjectFile(project, path, loaded, progress, options);
    if (result != projectfileresult::Done) {
        project.GroupList.clear();
        project.RecordList.clear();
        return result;
    }
    PlaceLoadedProject(project, loaded, recordsOnly, &progress);
    return result;
}

int OpenProjectFile(TProject &project, const QString &path, IProgress &progress)
{
    return OpenProjectFile(project, path, progress, ProjectFileOptionsFromGlobals());
}
