#pragma once

#include "../test_multisync_series.h"
#include "base/progress.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/meanrefresh.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include "scriptedanswers.h"

#include <memory>

namespace groupwin {

// Members cut from one signal, each with noise of its own, all ending in `endYear`
// (member `planted` holds the rings of the years before its stated ones).
inline std::unique_ptr<TRecord> member(const std::vector<double> &base, int first, int n,
                                       int offset, const QString &code, unsigned seed)
{
    auto r = std::make_unique<TRecord>();
    for (double x : multisynctest::cut(base, first, n, seed))
        r->AddYear(float(x), 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    r->Keycode = code;
    RecalcStatistics(r.get());
    return r;
}

// A project window whose group "G" has a dynamic mean value of `count` members of
// `length` rings (from 1500 on, each 5 years after the one before), and the shared group
// check and missing-ring editor windows of the run.
struct Fixture
{
    testsupport::ScriptedQuestions answers;
    TSharedWindows shared;
    TF_CGMV cgmv;
    TF_MissingRings editor;
    TSilentProgress progress;
    std::unique_ptr<TF_Project> w;
    TGroup *group = nullptr;
    QList<TRecord *> members;
    std::vector<double> base;

    explicit Fixture(int count = 6, int length = 150, int planted = -1, int threads = 2)
        : base(multisynctest::signal(length + 5 * count + 5, 77))
    {
        Globals().reset();
        Globals().Settings.ThreadMaxCount = threads;
        shared.all = {&editor, &cgmv};
        SetSharedWindows(&shared);
        w = std::make_unique<TF_Project>(1);
        w->RecMan->setProgress(&progress);
        auto g = std::make_unique<TGroup>();
        g->Name = QStringLiteral("G");
        group = g.get();
        TTreeNode *groupNode = w->AddItem(w->Project()->Tree().root(), std::move(g));
        for (int k = 0; k < count; ++k) {
            const int shift = k == planted ? 1 : 0;
            auto r = member(base, 5 * k, length, 1500 + 5 * k + shift,
                            QStringLiteral("M%1").arg(k), 40 + unsigned(k));
            members.append(r.get());
            TTreeNode *node = w->AddItem(groupNode, std::move(r));
            node->hasCheckBox = true;
            node->checked = true;
        }
        group->HasMeanValue = true;
        RefreshMeanvalue(w->Project()->Tree(), group);
        w->RecMan->refreshTree();
        w->Project()->Tree().showGroupAs(group, true);
        // The records' fields follow their ticks, as in a project read from its file.
        w->Project()->Tree().syncChecked();
        w->RecMan->refreshTree();
    }
    ~Fixture()
    {
        w.reset();
        SetSharedWindows(nullptr);
    }
    TRecordTree &tree() const { return w->Project()->Tree(); }
    TTreeNode *node(const TRecord *r) const { return tree().GetNode(r); }
};

} // namespace groupwin
