/*
 * Builds a small project for record manager tests without a real project window: series and group
 * make detached objects, FakeHost stands in for the host window by counting UpdateAll and Draw
 * calls and answering the current group, and Project builds a fixed tree under one TProject.
 * Project resets the global settings first, so every instance starts from defaults. Records are
 * added through add, which hands ownership to the tree and returns the record as its tree node
 * holds it.
 */
#pragma once

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "workspace/recordmanagerhost.h"

#include <initializer_list>
#include <memory>

namespace recman {

// Appends one year per width, sets the offset and gives the record a GUID, so records can be found
// by GUID.
inline std::unique_ptr<TRecord> series(const QString &keycode, int offset,
                                       std::initializer_list<double> widths)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    for (double w : widths)
        r->AddYear(float(w), 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    EnsureRecordGUID(r.get());
    return r;
}

inline std::unique_ptr<TGroup> group(const QString &name)
{
    auto g = std::make_unique<TGroup>();
    g->Name = name;
    return g;
}

// A project window stand-in that counts what the record manager asks of it.
struct FakeHost : IRecordManagerHost
{
    // Counters start at zero; tests compare them before and after a call.
    int updates = 0;
    int draws = 0;
    TGroup *current = nullptr;
    void UpdateAll() override { ++updates; }
    void Draw() override { ++draws; }
    TGroup *currentGroup() const override { return current; }
};

// project
//  ├ Oak (group, its mean value switched on)
//  │  ├ o2
//  │  ├ o1
//  │  └ o3
//  ├ Pine (group)
//  │  └ p1
//  └ loose
struct Project
{
    TProject project;
    TRecordTree &tree = project.Tree();
    TGroup *oak = nullptr;
    TGroup *pine = nullptr;
    TRecord *o1 = nullptr;
    TRecord *o2 = nullptr;
    TRecord *o3 = nullptr;
    TRecord *p1 = nullptr;
    TRecord *loose = nullptr;

    // Oak's children are added in the order o2, o1, o3, so the tree order differs from key code
    // order.
    Project()
    {
        Globals().reset();
        project.Name = QStringLiteral("Site");
        TTreeNode *nOak = tree.AddItem(tree.root(), group(QStringLiteral("Oak")));
        oak = GetNodeObjectAs<TGroup>(nOak);
        oak->HasMeanValue = true;
        o2 = add(nOak, series(QStringLiteral("o2"), 1901, {120, 130, 110}));
        o1 = add(nOak, series(QStringLiteral("o1"), 1900, {100, 140, 90, 95}));
        o3 = add(nOak, series(QStringLiteral("o3"), 1902, {80, 85}));
        TTreeNode *nPine = tree.AddItem(tree.root(), group(QStringLiteral("Pine")));
        pine = GetNodeObjectAs<TGroup>(nPine);
        p1 = add(nPine, series(QStringLiteral("p1"), 1950, {50, 60}));
        loose = add(tree.root(), series(QStringLiteral("loose"), 1800, {10, 20, 30}));
    }

    TRecord *add(TTreeNode *under, std::unique_ptr<TRecord> record)
    {
        return GetNodeObjectAs<TRecord>(tree.AddItem(under, std::move(record)));
    }
};

} // namespace recman
