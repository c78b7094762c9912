#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importtucsonwindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"
#include "widgets/progresswindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"

#include "atrest.h"
#include "eventwait.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <functional>

#include <malloc.h>

// The program's pictures (Q_INIT_RESOURCE works from the global namespace only).
static void initResources()
{
    Q_INIT_RESOURCE(dorva);
}

namespace {

// Runs the event loop until `done` holds and `widget` has been painted since, or ten seconds
// went by: what the user sees is on the screen then. No sleeping, so that what the process
// spends meanwhile is the work itself.
bool runUntilPainted(QWidget *widget, const std::function<bool()> &done)
{
    // The paints that showed the finished state.
    struct PaintCount : QObject
    {
        const std::function<bool()> &done;
        int paints = 0;
        explicit PaintCount(const std::function<bool()> &finished) : done(finished) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && done())
                ++paints;
            return false;
        }
    } count(done);
    widget->installEventFilter(&count);
    widget->update();
    const bool ok = testsupport::waitUntil([&] { return done() && count.paints > 0; }, 10000);
    widget->removeEventFilter(&count);
    return ok;
}

// The main window as the program shows it at a first start (shared windows, the empty
// project, the Tucson import window from the Import menu) on a folder that holds the 600
// series of the shared benchmark file. The windows show on the X server when there is one
// (DISPLAY set: run under tests/x11/run-with-wm.sh for a window manager), else offscreen;
// the figures that count are those under the X server, where drawing reaches a real
// display. The timed steps are functions of their own, so that a profile can take them
// alone: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*TucsonImportSession::selectFile*' (or '*TucsonImportSession::import*').
class TucsonImportSession
{
public:
    TucsonImportSession()
    {
        initResources();
        Globals().reset();
        m_file = m_dir.filePath(QStringLiteral("big600.rwl"));
        QFile::copy(QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl"), m_file);
        {
            TExtRegistry store;
            store.OpenKey(QString(), true);
            store.WriteString(QStringLiteral("TucsonImport_LastPath"), m_dir.path());
            store.Flush();
        }
        // The settings of a first start (the program's own reading of them would also ask
        // questions and open the keyring).
        LoadProgramSettings();
        m_main.LoadSettingsOnShow = false;
        CreateSharedWindows(m_shared, &m_main, {});
        SetSharedWindows(&m_shared);
        const TGlobalSettings &settings = Globals().Settings;
        m_main.resize(settings.x2, settings.y2);
        m_main.show();
        if (!QTest::qWaitForWindowExposed(&m_main, 10000))
            return;
        // The empty project the program opens with.
        m_project = m_main.ActiveProjectForm();
        if (!m_project)
            return;
        m_main.findChild<QAction *>(QStringLiteral("A_ImportTucson"))->trigger();
        window = m_main.findChild<TF_ImportTucson *>();
        if (!window || !QTest::qWaitForWindowExposed(window, 10000))
            return;
        m_fileItem = window->VET->folders()->index(m_file);
        m_folderItem = window->VET->folders()->index(m_dir.path());
        // The folder listed and open, as the window comes up on the last folder.
        m_listed = QTest::qWaitFor(
            [&] { return window->VET->visualRect(m_fileItem).isValid(); }, 10000);
    }
    ~TucsonImportSession()
    {
        if (m_project)
            m_project->Changed = false;
        if (window)
            window->close();
        SetSharedWindows(nullptr);
        Globals().reset();
    }
    bool ready() const { return window && m_listed && m_project; }

    // A click on an item of the folder tree, on its name.
    void click(const QModelIndex &item)
    {
        const QRect r = window->VET->visualRect(item);
        QTest::mouseClick(window->VET->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 24, r.center().y()));
    }
    // The file clicked in the folder tree, until its series show in the drawn preview and the
    // program is at rest.
    Q_NEVER_INLINE bool selectFile()
    {
        click(m_fileItem);
        const bool shown = runUntilPainted(window->VSTP->viewport(), [&] {
            return window->VSTP->topLevelItemCount() == 600 && !m_shared.progress->isVisible();
        });
        RunUntilAtRest();
        return shown;
    }
    // The folder clicked instead: the preview empties. Then the memory the preview held goes
    // back to the system, so that the next preview's lists take fresh pages as at the first
    // click of a run (a click that finds the last preview's pages costs less, and is not
    // what the user meets first).
    bool selectFolder()
    {
        click(m_folderItem);
        const bool cleared = runUntilPainted(
            window->VSTP->viewport(), [&] { return window->VSTP->topLevelItemCount() == 0; });
        RunUntilAtRest();
        malloc_trim(0);
        return cleared;
    }
    // Import pressed, until the project window has drawn what came in; how many records
    // came in (-1: nothing was drawn).
    Q_NEVER_INLINE int import()
    {
        const int before = int(m_project->Project()->Tree().allRecords().size());
        QTest::mouseClick(window->BB_Import, Qt::LeftButton);
        if (!runUntilPainted(m_project->GList.value(0),
                             [&] { return !m_shared.progress->isVisible(); }))
            return -1;
        RunUntilAtRest();
        return int(m_project->Project()->Tree().allRecords().size()) - before;
    }
    // The imported records out of the project again.
    void emptyProject()
    {
        m_project->ClearProject();
        m_project->UpdateAll();
        m_project->Changed = false;
        RunUntilAtRest();
    }

    TF_ImportTucson *window = nullptr;

private:
    QTemporaryDir m_dir;
    QString m_file;
    TF_DORVAMain m_main;
    TSharedWindows m_shared;
    TF_Project *m_project = nullptr;
    QModelIndex m_fileItem;
    QModelIndex m_folderItem;
    bool m_listed = false;
};

} // namespace

// The Tucson import window of the main window, on an empty project: the user clicks the
// shared benchmark file (600 series) in the folder tree, and the time runs until the preview
// is drawn with a row for each series (the file read under the progress window, the rows
// with their icons and texts, columns sized to them, the window painted) and the program is
// at rest again. Each click finds fresh memory, as the first click of a run does. Processor
// time of the whole program.
static void BM_ImportPreview(benchmark::State &state)
{
    TucsonImportSession session;
    if (!session.ready()) {
        state.SkipWithError("the import window did not show the benchmark file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool cleared = session.selectFolder();
        state.ResumeTiming();
        if (!cleared || !session.selectFile()) {
            state.SkipWithError("the preview did not show 600 rows");
            break;
        }
    }
    state.counters["rows"] = session.window->VSTP->topLevelItemCount();
}
BENCHMARK(BM_ImportPreview)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The 600 previewed series imported by a click on Import into the empty project, until the
// project window has drawn them and the program is at rest: the copies with their header
// line and statistics, the progress window, the record tree and the graph brought up to
// date.
static void BM_ImportWindowImport(benchmark::State &state)
{
    TucsonImportSession session;
    if (!session.ready() || !session.selectFile()) {
        state.SkipWithError("the import window did not show the benchmark file");
        return;
    }
    int imported = 0;
    for (auto _ : state) {
        imported = session.import();
        state.PauseTiming();
        if (imported != 600) {
            state.SkipWithError("not every series was imported");
            break;
        }
        session.emptyProject();
        state.ResumeTiming();
    }
    state.counters["imported"] = imported;
}
BENCHMARK(BM_ImportWindowImport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
