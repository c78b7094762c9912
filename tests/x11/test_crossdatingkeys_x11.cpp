// The keyboard in the cross-dating tool windows of a project, under a real window manager:
// after a Sync run the arrow keys pick positions in the Sync window, and keys typed in the
// MultiSync window act there, not in the main window underneath.
#include "x11program.h"
#include "x11support.h"

#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "stats/referencesample.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/syncwindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <memory>
#include <random>

namespace {

using x11::Program;

// A reference of 600 rings ending in 1990 and a sample of 120 of its rings with noise,
// placed at a wrong date: the Sync list holds many positions.
void addPair(TF_Project *project, TRecord *&reference, TRecord *&sample)
{
    std::mt19937 rng(21);
    std::normal_distribution<double> d(0.0, 0.35);
    std::normal_distribution<double> noise(0.0, 0.1);
    auto ref = std::make_unique<TRecord>();
    auto sam = std::make_unique<TRecord>();
    std::vector<double> v;
    for (int i = 0; i < 600; ++i)
        v.push_back(110 * std::exp(d(rng)));
    for (double x : v)
        ref->AddYear(float(x), 1, 0, 0, QString(), true);
    ref->DData()->SetDate(1990);
    ref->Keycode = QStringLiteral("REF");
    for (int i = 0; i < 120; ++i)
        sam->AddYear(float(v[size_t(410 + i)] * std::exp(noise(rng))), 1, 0, 0, QString(), true);
    sam->DData()->SetDate(1700);
    sam->Keycode = QStringLiteral("SAM");
    reference = ref.get();
    sample = sam.get();
    project->AddItem(nullptr, std::move(ref));
    project->AddItem(nullptr, std::move(sam));
}

// The main window in front, with a new project holding the pair; null when either failed.
TF_Project *projectWithPair(Program &program, TRecord *&reference, TRecord *&sample)
{
    program.main.resize(1200, 800);
    if (!x11::showActive(&program.main))
        return nullptr;
    TF_Project *project = program.main.NewProjectWindow();
    if (project)
        addPair(project, reference, sample);
    return project;
}

// Counts the releases of the Ctrl key the program has seen, so that a test knows when a
// combination typed through the server has arrived in full.
struct ControlReleases : QObject
{
    ControlReleases() { qApp->installEventFilter(this); }
    ~ControlReleases() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

// The user clicks "Sync" in the record manager: the progress window comes and goes, the
// Sync window lists the positions, and Down picks the next one there.
TEST(CrossdatingKeysX11, AfterASyncRunTheArrowKeysPickPositions)
{
    Program program;
    TRecord *reference = nullptr;
    TRecord *sample = nullptr;
    TF_Project *project = projectWithPair(program, reference, sample);
    ASSERT_TRUE(project);
    SetProjectReference(*project->Project(), *project, reference);
    SetProjectSample(*project->Project(), *project, sample);
    project->UpdateAll();

    // The user works in the record tree.
    QTreeView *tree = project->RecMan->VST_Records;
    ASSERT_TRUE(x11::waitFor([&] { return tree->isVisible() && tree->viewport()->height() > 40; }));
    ASSERT_TRUE(x11::clickCentre(tree->viewport()));
    ASSERT_TRUE(x11::waitFor([&] { return tree->hasFocus(); })) << x11::where();

    auto *button = project->RecMan->findChild<QToolButton *>(QStringLiteral("SB_Sync"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(x11::waitFor([&] { return button->isEnabled(); }));
    TF_Sync *sync = project->syncWindow();
    ASSERT_TRUE(x11::clickCentre(button));
    ASSERT_TRUE(x11::waitFor(
        [&] { return sync->isVisible() && !sync->Calculating() && !sync->listed().empty(); }));
    QTreeView *list = sync->VST1;
    ASSERT_EQ(list->currentIndex().row(), 0);
    ASSERT_EQ(sample->DData()->Date(), sync->listed()[0].SamplePos);

    // The Sync window has the keyboard, in its list.
    ASSERT_TRUE(x11::waitFor([&] { return QApplication::activeWindow() == sync; })) << x11::where();
    ASSERT_TRUE(x11::waitFor([&] { return x11::inputFocusId() == sync->winId(); }));
    ASSERT_TRUE(x11::key("Down"));
    EXPECT_TRUE(x11::waitFor([&] { return list->currentIndex().row() == 1; }))
        << "current row " << list->currentIndex().row() << ", keys in " << x11::where();
    EXPECT_EQ(sample->DData()->Date(), sync->listed()[1].SamplePos);
    sync->close();
}

// Ctrl+Tab and Ctrl+Shift+Tab typed in the MultiSync window do not switch the main
// window's projects underneath it.
TEST(CrossdatingKeysX11, CtrlTabInTheMultiSyncWindowStaysThere)
{
    Program program;
    program.main.resize(1200, 800);
    ASSERT_TRUE(x11::showActive(&program.main));
    TF_Project *other = program.main.NewProjectWindow();
    TF_Project *project = program.main.NewProjectWindow();
    ASSERT_TRUE(other && project);
    TRecord *reference = nullptr;
    TRecord *sample = nullptr;
    addPair(project, reference, sample);
    auto *area = program.main.findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    ASSERT_TRUE(x11::waitFor(
        [&] { return area->activeSubWindow() && area->activeSubWindow()->widget() == project; }));

    ASSERT_TRUE(project->RecMan->trigger(QStringLiteral("A_MultiSync")));
    QPointer<TF_Multisync> ms = project->multiSyncWindow();
    ASSERT_TRUE(ms);
    ASSERT_TRUE(x11::waitFor([&] { return QApplication::activeWindow() == ms; })) << x11::where();
    ASSERT_TRUE(x11::waitFor([&] { return x11::inputFocusId() == ms->winId(); }));

    for (const char *keys : {"ctrl+Tab", "ctrl+shift+Tab", "ctrl+Tab"}) {
        SCOPED_TRACE(keys);
        ControlReleases releases;
        ASSERT_TRUE(x11::key(keys));
        // The main window switches its projects when Ctrl is let go.
        ASSERT_TRUE(x11::waitFor([&] { return releases.count > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr, project);
        EXPECT_EQ(QApplication::activeWindow(), ms.data()) << x11::where();
    }
    ms->close();

    // Typed in the main window, Ctrl+Tab still goes to the other project.
    ASSERT_TRUE(x11::showActive(&program.main));
    ASSERT_TRUE(x11::waitFor([&] { return x11::inputFocusId() == program.main.winId(); }));
    ControlReleases releases;
    ASSERT_TRUE(x11::key("ctrl+Tab"));
    ASSERT_TRUE(x11::waitFor([&] { return releases.count > 0; }));
    EXPECT_TRUE(x11::waitFor(
        [&] { return area->activeSubWindow() && area->activeSubWindow()->widget() == other; }));
}

// Return typed in MultiSync's result list shows the row's pair in the project, as a
// double-click does, and leaves the results and the keyboard in the MultiSync window; it
// does not press "Close".
TEST(CrossdatingKeysX11, ReturnInTheMultiSyncResultsShowsThePairAndKeepsTheWindow)
{
    Program program;
    TRecord *reference = nullptr;
    TRecord *sample = nullptr;
    TF_Project *project = projectWithPair(program, reference, sample);
    ASSERT_TRUE(project);
    project->UpdateAll();

    ASSERT_TRUE(project->RecMan->trigger(QStringLiteral("A_MultiSync")));
    QPointer<TF_Multisync> ms = project->multiSyncWindow();
    ASSERT_TRUE(ms);
    ASSERT_TRUE(x11::waitFor([&] { return x11::inputFocusId() == ms->winId(); }));
    ms->selectRecords(ms->VST_References, {reference});
    ms->selectRecords(ms->VST_Samples, {sample});
    // Return moves on to the thresholds, and again to the results.
    ASSERT_TRUE(x11::key("Return"));
    ASSERT_TRUE(x11::waitFor([&] { return ms->PCE->currentWidget() == ms->TS_Thresholds; }));
    ms->CB_UseThresholds->setChecked(false);
    ASSERT_TRUE(x11::key("Return"));
    ASSERT_TRUE(x11::waitFor([&] { return ms->PCE->currentWidget() == ms->TS_MultiSync; }));
    ms->waitForRun();
    ASSERT_EQ(ms->pairs().size(), 1u);

    const QAbstractItemModel *results = ms->VST_MultiSync->model();
    const QModelIndex root = results->index(0, 0);
    ASSERT_EQ(results->rowCount(root), 1);
    ms->VST_MultiSync->setFocus();
    ms->VST_MultiSync->setCurrentIndex(results->index(0, 0, root));
    ASSERT_TRUE(x11::waitFor([&] { return x11::inputFocusId() == ms->winId(); }));
    ASSERT_TRUE(x11::key("Return"));
    ASSERT_TRUE(x11::waitFor([&] { return project->Project()->Sample == sample; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ms && ms->isVisible());
    EXPECT_EQ(project->Project()->Reference, reference);
    EXPECT_EQ(ms->pairs().size(), 1u);
    EXPECT_TRUE(x11::waitFor([&] { return QApplication::activeWindow() == ms; })) << x11::where();

    // "Close" by its letter ends the window.
    ASSERT_TRUE(x11::key("alt+c"));
    EXPECT_TRUE(x11::waitFor([&] { return ms.isNull() || !ms->isVisible(); }));
}
