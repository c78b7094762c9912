#include "base/progress.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "storage/programsettings.h"
#include "storage/projectfilewriter.h"
#include "widgets/ruleupdates.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include "benchdata.h"

#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// The main window as the program shows it, with a project file of the 600 series of the
// shared benchmark file open beside the empty project of the start.
class RulesSession
{
public:
    explicit RulesSession(benchmark::State &state)
    {
        Globals().reset();
        LoadProgramSettings();
        TRecordList records;
        if (!ReadBig600(state, records))
            return;
        const QString path = m_dir.filePath(QStringLiteral("big600.d4p"));
        {
            TProject project;
            project.Name = QStringLiteral("big600");
            project.Graphs.resize(1);
            for (auto &record : records) {
                EnsureRecordGUID(record.get());
                RecalcStatistics(record.get());
                project.Tree().AddItem(project.Tree().root(), std::move(record));
            }
            TSilentProgress quiet;
            if (SaveProjectFile(project, path, false, quiet) != 0)
                return;
        }
        m_main.LoadSettingsOnShow = false;
        CreateSharedWindows(m_shared, &m_main, {});
        SetSharedWindows(&m_shared);
        m_main.resize(Globals().Settings.x2, Globals().Settings.y2);
        m_main.show();
        if (!QTest::qWaitForWindowExposed(&m_main, 10000))
            return;
        project = m_main.LoadProject(path, false);
        QCoreApplication::processEvents();
    }
    ~RulesSession()
    {
        SetSharedWindows(nullptr);
        Globals().reset();
    }

    TF_Project *project = nullptr;

private:
    QTemporaryDir m_dir;
    TF_DORVAMain m_main;
    TSharedWindows m_shared;
};

} // namespace

// One run of every enabling rule (the main window's, each project window's record manager
// and Sync window) as it follows a click, a key or a step of a drag: the 600-series project
// active with nothing selected (0), one record selected (1) or all of them (2). Processor
// time of the whole program.
static void BM_ActionRules(benchmark::State &state)
{
    RulesSession session(state);
    if (!session.project || !session.project->RecMan) {
        state.SkipWithError("the project did not open");
        return;
    }
    TF_RecordManager *recMan = session.project->RecMan;
    const auto &roots = session.project->Project()->Tree().root()->children();
    QList<TTreeNode *> selection;
    if (state.range(0) == 1)
        selection.append(roots.front().get());
    else if (state.range(0) == 2)
        for (const auto &node : roots)
            selection.append(node.get());
    recMan->selectNodes(selection, false);
    QCoreApplication::processEvents();
    TRuleUpdates *rules = TRuleUpdates::instance();
    for (auto _ : state)
        rules->runNow();
    state.counters["records"] = double(roots.size());
    state.counters["selected"] = double(selection.size());
}
BENCHMARK(BM_ActionRules)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
