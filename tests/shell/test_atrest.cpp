// A program at rest does not wake: the commands' enabling rules run when something changes
// (not on a timer that walks the record tree), and no timer of the program ticks while
// nothing happens, even with a large project open.
#include "base/progress.h"
#include "exchange/tucsonreader.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "stats/ui/multisyncwindow.h"
#include "storage/projectfilewriter.h"
#include "widgets/sharedwindows.h"
#include "workspace/clipboardwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

#include "shellenv.h"
#include "testsupport.h"

namespace {

// The events waiting now and what they post in turn (a timer of no delay fires on the next
// round); never a wait for the clock, so only what follows a change at once is done.
void handleWaitingEvents()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// The program as it starts: the main window with its shared windows, on the screen.
struct Program
{
    shelltest::Env env;
    TSharedWindows shared;
    Program()
    {
        CreateSharedWindows(shared, &env.main, {});
        SetSharedWindows(&shared);
        env.main.resize(1200, 800);
        env.main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    }
    ~Program()
    {
        for (TF_Project *p : env.main.projectWindows())
            p->Changed = false;
        SetSharedWindows(nullptr);
    }
    // A new project window, the current one, with that many series.
    TF_Project *project(int records)
    {
        TF_Project *p = env.main.NewProjectWindow();
        for (int i = 0; i < records; ++i)
            p->AddItem(nullptr, series(i));
        return p;
    }
    static std::unique_ptr<TRecord> series(int i)
    {
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("R%1").arg(i + 1);
        for (int y = 0; y < 30; ++y)
            r->AddYear(float(50 + (y * 37 + i * 11) % 41), 1, 0, 0, QString(), true);
        r->DData()->SetDate(1900 + 10 * i);
        return r;
    }
    // A command of the main window's menus or keys.
    QAction *command(const char *name) const
    {
        for (QAction *a : env.main.mainActions())
            if (a->objectName() == QLatin1String(name))
                return a;
        ADD_FAILURE() << "no command " << name;
        static QAction none;
        return &none;
    }
};

TTreeNode *firstNode(TF_Project *p)
{
    return p->Project()->Tree().root()->children().front().get();
}

} // namespace

// Each kind of change the rules read is followed at once, as soon as the events it caused are
// handled: nothing waits for a timer to walk the tree.
TEST(ProgramAtRest, CommandsFollowEachKindOfChangeAtOnce)
{
    struct Case
    {
        const char *change;
        // Brings the program to the state before the change (the rules then run).
        std::function<TF_Project *(Program &)> before;
        // The change, as the program makes it.
        std::function<void(Program &, TF_Project *)> make;
        // Whether the commands show what the rules say after the change.
        std::function<bool(Program &, TF_Project *)> followed;
    };
    const auto recMan = [](TF_Project *p, const char *name) {
        return p->RecMan->action(QLatin1String(name));
    };
    const Case cases[] = {
        {"a record selected in the tree", [](Program &g) { return g.project(3); },
         [](Program &, TF_Project *p) { p->RecMan->selectNodes({firstNode(p)}, false); },
         [&](Program &g, TF_Project *p) {
             return g.command("A_EditMissingRings")->isEnabled() &&
                    recMan(p, "A_Delete")->isVisible();
         }},
        {"records added to an empty project", [](Program &g) { return g.project(0); },
         [](Program &, TF_Project *p) { p->AddItem(nullptr, Program::series(0)); },
         [&](Program &, TF_Project *p) { return recMan(p, "A_Sort")->isEnabled(); }},
        {"records copied to the program's clipboard",
         [](Program &g) {
             TF_Project *p = g.project(2);
             p->RecMan->selectNodes({firstNode(p)}, false);
             return p;
         },
         [](Program &, TF_Project *p) { ProgramClipboard()->Copy(p->Project(), {firstNode(p)}); },
         [&](Program &, TF_Project *p) { return recMan(p, "A_Paste")->isEnabled(); }},
        {"the project's undo buffer filled", [](Program &g) { return g.project(2); },
         [](Program &, TF_Project *p) { p->keepUndo(); },
         [](Program &g, TF_Project *) { return g.command("A_Undo")->isEnabled(); }},
        {"the system messages shown", [](Program &g) { return g.project(1); },
         [](Program &, TF_Project *) {
             SharedWindows()->find(QStringLiteral("F_ErrorLog"))->show();
         },
         [](Program &g, TF_Project *) { return g.command("A_ErrorLog")->isChecked(); }},
        {"the record manager hidden", [](Program &g) { return g.project(1); },
         [](Program &, TF_Project *p) { p->RecMan->hide(); },
         [](Program &g, TF_Project *) { return !g.command("A_RecMan")->isChecked(); }},
        {"in-place editing switched on in the record manager",
         [](Program &g) { return g.project(1); },
         [](Program &, TF_Project *p) { p->RecMan->SB_Edit->setChecked(true); },
         [](Program &g, TF_Project *) { return g.command("A_EnableInPlaceEditing")->isChecked(); }},
        {"a locked project's window made current",
         [](Program &g) {
             TF_Project *locked = g.project(1);
             locked->Project()->Locked = true;
             g.project(1);
             return locked;
         },
         [](Program &g, TF_Project *p) {
             g.env.main.mdiArea()->setActiveSubWindow(
                 qobject_cast<QMdiSubWindow *>(p->parentWidget()));
         },
         [](Program &g, TF_Project *) { return !g.command("A_SaveProject")->isEnabled(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        Program program;
        TF_Project *p = c.before(program);
        ASSERT_TRUE(p);
        // The state before: the rules have run on it.
        program.env.main.AM_MainUpdate();
        for (TF_Project *w : program.env.main.projectWindows())
            w->RecMan->AM_RecManUpdate();
        handleWaitingEvents();
        ASSERT_FALSE(c.followed(program, p)) << "already so before the change";
        c.make(program, p);
        handleWaitingEvents();
        EXPECT_TRUE(c.followed(program, p));
    }
}

// A window the rules ask for that goes (MultiSync) frees its commands at once.
TEST(ProgramAtRest, CommandsFollowAnAssistantWindowThatWent)
{
    Program program;
    TF_Project *p = program.project(3);
    p->RecMan->selectNodes({firstNode(p)}, false);
    p->openMultiSync(1);
    program.env.main.AM_MainUpdate();
    QAction *missingRings = program.command("A_EditMissingRings");
    ASSERT_FALSE(missingRings->isEnabled());
    delete p->MultiSync.data();
    handleWaitingEvents();
    EXPECT_TRUE(missingRings->isEnabled());
}

namespace {

// Every object of the program that can own a timer.
QList<QObject *> everyObject()
{
    QList<QObject *> roots{QCoreApplication::instance(), QAbstractEventDispatcher::instance()};
    for (QWidget *w : QApplication::topLevelWidgets())
        roots.append(w);
    for (QWindow *w : QGuiApplication::topLevelWindows())
        roots.append(w);
    QSet<QObject *> seen;
    QList<QObject *> out;
    while (!roots.isEmpty()) {
        QObject *o = roots.takeLast();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        out.append(o);
        roots.append(o->children());
    }
    return out;
}

QString describe(const QObject *o)
{
    QString text;
    for (; o; o = o->parent())
        text += QStringLiteral(" in %1 \"%2\"")
                    .arg(QLatin1String(o->metaObject()->className()), o->objectName());
    return text.mid(4);
}

} // namespace

// With a project of 600 series open and nothing happening, no timer of the program is left
// that would wake it again and again: none that repeats, none of no delay (work that never
// ends). A single wake-up later is allowed; so is the caret of a text field with the keyboard,
// which blinks by the toolkit's own timer.
TEST(ProgramAtRest, NoTimerTicksWithALargeProjectOpen)
{
    Program program;
    TRecordList records;
    TSilentProgress quiet;
    ASSERT_EQ(ReadTucsonFile(testsupport::referenceDataDir() + QStringLiteral("/bench/big600.rwl"),
                             &records, quiet),
              0);
    ASSERT_EQ(records.size(), 600u);
    const QString path = program.env.tmp.filePath(QStringLiteral("big600.d4p"));
    {
        TProject project;
        project.Name = QStringLiteral("big600");
        for (auto &r : records) {
            EnsureRecordGUID(r.get());
            RecalcStatistics(r.get());
            project.Tree().AddItem(nullptr, std::move(r));
        }
        ASSERT_EQ(SaveProjectFile(project, path, false, quiet), 0);
    }
    TF_Project *p = program.env.main.LoadProject(path, false);
    ASSERT_TRUE(p);
    // A click in the tree, as a user leaves the program.
    p->RecMan->selectNodes({firstNode(p)}, false);
    handleWaitingEvents();

    const int caretBlink = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (QObject *o : everyObject()) {
        for (const QAbstractEventDispatcher::TimerInfo &t : dispatcher->registeredTimers(o)) {
            const auto *timer = qobject_cast<const QTimer *>(o);
            const bool once = timer
                                  ? timer->isSingleShot()
                                  : qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0;
            const QByteArray type = o->metaObject()->className();
            const bool caret = (type == "QWidgetLineControl" || type == "QWidgetTextControl") &&
                               t.interval == caretBlink;
            EXPECT_TRUE((once && t.interval > 0) || caret)
                << "a timer of " << t.interval << " ms, " << (once ? "once" : "repeating")
                << ", of " << describe(o).toStdString();
        }
    }
}
