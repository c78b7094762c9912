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

void placeGroups(TProject &project, TLoadedProject &loaded)
{
    TRecordTree &tree = project.Tree();
    QHash<const TGroup *, std::unique_ptr<TGroup> *> owned;
    for (auto &g : loaded.groups)
        owned.insert(g.get(), &g);
    const QList<TGroup *> &groups = project.GroupList;
    QList<TGroup *> work = groups;
    QHash<const TGroup *, TTreeNode *> nodes;
    // Round after round, each group whose parent already hangs in the tree follows it.
    while (!work.isEmpty()) {
        bool placedAny = false;
        for (qsizetype i = 0; i < work.size();) {
            TGroup *group = work[i];
            TTreeNode *parent = nullptr;
            const int owner = group->OwnerGroupNumber;
            if (owner < 0 || owner >= groups.size())
                parent = tree.root();
            else
                parent = nodes.value(groups[owner], nullptr);
            if (!parent) {
                ++i;
                continue;
            }
            auto *slot = owned.value(group, nullptr);
            if (slot && *slot) {
                TTreeNode *node = tree.AddItem(parent, std::move(*slot));
                nodes.insert(group, node);
            }
            work.removeAt(i);
            placedAny = true;
        }
        if (!placedAny) {
            // The reader breaks every circle; this only guards against a hang.
            for (TGroup *group : std::as_const(work)) {
                AddLogEntry(TLogType::Error,
                            QStringLiteral("Group %1 cannot be placed under its parent group; "
                                           "it is placed at the project root.")
                                .arg(group->Name));
                group->OwnerGroupNumber = -1;
            }
        }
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

    if (progress && !project.GroupList.isEmpty()) {
        progress->Reset(QStringLiteral("Creating project structure"), 0,
                        int(project.GroupList.size()) - 1);
        progress->Info(QString());
    }
    placeGroups(project, loaded);
    const QList<TGroup *> &groups = project.GroupList;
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

    const int children = tree.root()->childCount();
    if (progress)
        progress->SetMinMax(0, children - 1, 0);
    for (int i = 0; i < children; ++i) {
        TTreeNode *child = tree.root()->child(i);
        if (progress)
            progress->StepInfo(QStringLiteral("Updating mean values"), 1);
        TGroup *group = GetNodeObjectAs<TGroup>(child);
        if (group)
            RefreshMeanvalueTopDown(tree, group, nullptr);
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
