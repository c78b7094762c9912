/*
 * Builds the test world for the record manager tests. Environment installs scripted answers, a
 * clipboard window and the shared window list as process-wide hooks for one test, and removes them
 * again. Window builds a project window whose record tree holds two groups and five deterministic
 * series. Tests declare the Environment first, so its hooks are in place for the Window's whole
 * life and are removed only after the Window is destroyed.
 */
#pragma once

#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "widgets/recordtreemodel.h"
#include "widgets/sharedwindows.h"
#include "workspace/clipboardwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "stats/meanrefresh.h"

#include <QAction>

#include <memory>

namespace recwin {

// Builds a record of `length` years whose values follow 80 + (i*29) mod 60, so neighbouring years
// differ. For i = 0..3 this gives 80, 109, 138 and 107, and every value stays within 80..139. The
// offset is set only after the years are added, and each record gets its GUID before it enters a
// tree.
inline std::unique_ptr<TRecord> series(const QString &code, int offset, int length = 30)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(80 + (i * 29) % 60), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    EnsureRecordGUID(r.get());
    return r;
}

// The scripted answers, the program's clipboard and a silent progress for one test.
struct Environment
{
    Environment()
    {
        // The hooks are set in the body, after all three members are built, so no pointer to an
        // unbuilt member is handed out.
        Globals().reset();
        SetQuestions(&questions);
        shared.all.append(&clipboard);
        SetSharedWindows(&shared);
    }
    ~Environment()
    {
        // The body runs before the members are destroyed, so the hooks are cleared while their
        // objects still exist.
        SetSharedWindows(nullptr);
        SetQuestions(nullptr);
    }
    TScriptedQuestions questions;
    TSharedWindows shared;
    TF_Clipboard clipboard;
};

// A project window with
//  project
//   ├ Oak (group): o1, o2, o3 (overlapping)
//   ├ Pine (group): p1
//   └ loose
struct Window
{
    // Comes first because rm and tree are initialised from w, and members are initialised in
    // declaration order.
    TF_Project w{1};
    TF_RecordManager *rm = w.RecMan;
    TRecordTree &tree = w.Project()->Tree();
    TSilentProgress progress;
    TGroup *oak = nullptr;
    TGroup *pine = nullptr;
    TRecord *o1 = nullptr;
    TRecord *o2 = nullptr;
    TRecord *o3 = nullptr;
    TRecord *p1 = nullptr;
    TRecord *loose = nullptr;

    Window()
    {
        rm->setProgress(&progress);
        oak = addGroup(tree.root(), QStringLiteral("Oak"));
        o1 = add(oak->Node, series(QStringLiteral("o1"), 1900, 40));
        o2 = add(oak->Node, series(QStringLiteral("o2"), 1910, 30));
        o3 = add(oak->Node, series(QStringLiteral("o3"), 1905, 20));
        pine = addGroup(tree.root(), QStringLiteral("Pine"));
        p1 = add(pine->Node, series(QStringLiteral("p1"), 1950));
        loose = add(tree.root(), series(QStringLiteral("loose"), 1800));
        // Records go straight into the tree, so the manager's view is refreshed once after all of
        // them are added.
        rm->refreshTree();
    }

    TGroup *addGroup(TTreeNode *under, const QString &name)
    {
        auto g = std::make_unique<TGroup>();
        g->Name = name;
        return GetNodeObjectAs<TGroup>(tree.AddItem(under, std::move(g)));
    }
    TRecord *add(TTreeNode *under, std::unique_ptr<TRecord> r)
    {
        return GetNodeObjectAs<TRecord>(tree.AddItem(under, std::move(r)));
    }
    TTreeNode *node(const TRecord *r) const { return tree.GetNode(r); }
    void select(const QList<TTreeNode *> &nodes) { rm->selectNodes(nodes, false); }
    bool run(const char *name) { return rm->trigger(QLatin1String(name)); }
    QAction *action(const char *name) const { return rm->action(QLatin1String(name)); }
    QStringList childCodes(const TTreeNode *parent) const
    {
        QStringList codes;
        for (const auto &c : parent->children()) {
            if (const TRecord *r = GetNodeObjectAs<TRecord>(c.get()))
                codes << r->Keycode;
            else if (const TGroup *g = GetNodeObjectAs<TGroup>(c.get()))
                codes << g->Name;
        }
        return codes;
    }
    // Ticks the members and builds the group's mean value.
    void buildMean(TGroup *group, const QList<TRecord *> &members)
    {
        group->HasMeanValue = true;
        for (TRecord *r : members) {
            // Members are given a box and ticked before the mean is rebuilt. The refresh
            // afterwards shows both the ticks and the new mean.
            node(r)->hasCheckBox = true;
            node(r)->checked = true;
        }
        ::RefreshMeanvalue(tree, group);
        rm->refreshTree();
    }
};

} // namespace recwin
