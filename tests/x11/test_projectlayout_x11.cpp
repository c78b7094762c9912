// The project window's layout as a user meets it in the default main window (1024 x 768)
// through the X server: the record tree's columns show their text whole and keep their
// widths, the record manager keeps its width from run to run and gives way to the graph in
// narrow windows, the floating "Controls" window stays on the screen, and so does a floating
// record manager, which a project saved with it floating brings back where it was.
#include "x11freshstart.h"
#include "x11support.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/programsettings.h"
#include "storage/recordcolumns.h"
#include "workspace/graphcontrols.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"
#include "widgets/windowbounds.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

namespace {

using x11::FreshStart;

std::unique_ptr<TRecord> series(const QString &code, int firstYear, int length)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(60 + (i * 37) % 300), 1, 0, 0, QString(), true);
    r->DData()->Offset = firstYear;
    EnsureRecordGUID(r.get());
    return r;
}

// The main window shown and settled, with its first project window.
TF_Project *startedProject(TF_DORVAMain &window)
{
    if (!x11::showActive(&window))
        return nullptr;
    TF_Project *p = nullptr;
    if (!x11::waitFor([&] {
            p = window.ActiveProjectForm();
            return p && p->isVisible() && p->RecMan && p->RecMan->isVisible();
        }))
        return nullptr;
    QTest::qWait(0);
    return p;
}

// The width a column's rows need, as the view measures them for "fit to contents".
struct ContentWidth : QTreeView
{
    static int of(const QTreeView *view, int column)
    {
        return (view->*(&ContentWidth::sizeHintForColumn))(column);
    }
};

// Whether a column of the record tree shows every row's text whole.
bool showsWhole(QTreeView *view, int column)
{
    return ContentWidth::of(view, column) <= view->columnWidth(column);
}

// Whether the columns up to the length lie inside the tree's visible width: the panel has no
// horizontal scroll bar by default.
bool lengthInView(QTreeView *view)
{
    const QHeaderView *header = view->header();
    return header->sectionViewportPosition(RecordColumn::Length) +
               header->sectionSize(RecordColumn::Length) <=
           view->viewport()->width();
}

// A project filled as an import fills it: a group of records and loose ones with four-
// digit end years and three-digit lengths.
void importInto(TF_Project *p)
{
    auto g = std::make_unique<TGroup>();
    g->Name = QStringLiteral("Oak Hollstein");
    TTreeNode *group = p->AddItem(nullptr, std::move(g));
    for (int i = 0; i < 6; ++i)
        p->AddItem(group, series(QStringLiteral("32305%1").arg(10 + i), 1850 + 9 * i, 110 + i));
    for (int i = 0; i < 3; ++i)
        p->AddItem(nullptr, series(QStringLiteral("32306%1").arg(10 + i), 1870 + 7 * i, 120 + i));
    p->announceTreeChange();
}

} // namespace

TEST(X11ProjectLayout, RecordTreeColumnsShowTheirTextWholeAndKeepTheirWidths)
{
    FreshStart fresh;
    const QList<int> columns{RecordColumn::Object, RecordColumn::Date, RecordColumn::Length};
    QList<int> widths;
    {
        TF_DORVAMain window;
        TF_Project *p = startedProject(window);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(window.size(), QSize(1024, 768));
        QTreeView *tree = p->RecMan->VST_Records;
        // The columns were fitted to the empty tree; then records come in.
        importInto(p);
        for (const int c : columns)
            EXPECT_TRUE(x11::waitFor([&] { return showsWhole(tree, c); }))
                << "column " << c << ": " << tree->columnWidth(c) << " < "
                << ContentWidth::of(tree, c);
        // Wider columns widen the panel, so that the length is still read without scrolling.
        EXPECT_TRUE(x11::waitFor([&] { return lengthInView(tree); })) << tree->viewport()->width();

        // Records moved two groups deep: their key codes still show whole.
        auto inner = std::make_unique<TGroup>();
        inner->Name = QStringLiteral("Sub");
        TTreeNode *sub = p->AddItem(p->Project()->Tree().root()->child(0), std::move(inner));
        auto innermost = std::make_unique<TGroup>();
        innermost->Name = QStringLiteral("Subsub");
        p->AddItem(sub, std::move(innermost));
        p->announceTreeChange();
        TTreeNode *last = p->Project()->Tree().root()->child(3);
        p->RecMan->selectNodes({last}, false);
        p->RecMan->MoveToGroup(GroupOfNode(sub->child(0)));
        EXPECT_TRUE(x11::waitFor([&] { return showsWhole(tree, RecordColumn::Object); }))
            << tree->columnWidth(RecordColumn::Object) << " < "
            << ContentWidth::of(tree, RecordColumn::Object);
        EXPECT_TRUE(x11::waitFor([&] { return lengthInView(tree); })) << tree->viewport()->width();

        for (const int c : columns)
            widths << tree->columnWidth(c);
        fresh.questions.push(TModalResult::No); // "Save project ...?"
        ASSERT_TRUE(window.close());
    }
    // The next run's project window starts with those widths.
    Globals().reset();
    TF_DORVAMain again;
    TF_Project *p = startedProject(again);
    ASSERT_NE(p, nullptr);
    QList<int> kept;
    for (const int c : columns)
        kept << p->RecMan->VST_Records->columnWidth(c);
    EXPECT_EQ(kept, widths);
    ASSERT_TRUE(again.close());
}

TEST(X11ProjectLayout, TheRecordManagerKeepsItsWidthFromRunToRun)
{
    FreshStart fresh;
    int dragged = 0;
    {
        TF_DORVAMain window;
        TF_Project *p = startedProject(window);
        ASSERT_NE(p, nullptr);
        TF_RecordManager *rm = p->RecMan;
        const int before = rm->width();
        // The separator between the panel and the graph, dragged 150 pixels to the right.
        // The separator: the pixels right of the panel that belong to the window itself;
        // gripped in their middle.
        const QPoint edge = rm->mapToGlobal(QPoint(rm->width(), rm->height() / 2));
        int first = -1;
        int last = -1;
        for (int dx = -2; dx <= 10; ++dx) {
            if (QApplication::widgetAt(edge + QPoint(dx, 0)) == p) {
                first = first < 0 ? dx : first;
                last = dx;
            }
        }
        ASSERT_GE(first, -2) << "no separator beside the record manager";
        const QPoint grip = edge + QPoint((first + last) / 2, 0);
        ASSERT_TRUE(x11::xdotool(
            {"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"}));
        for (int step = 1; step <= 5; ++step)
            ASSERT_TRUE(x11::xdotool(
                {"mousemove", QString::number(grip.x() + 30 * step), QString::number(grip.y())}));
        ASSERT_TRUE(x11::xdotool({"mouseup", "1"}));
        ASSERT_TRUE(x11::waitFor([&] { return rm->width() >= before + 140; }))
            << before << " -> " << rm->width();
        dragged = rm->width();

        // A new project window of the run starts as wide.
        TF_Project *second = window.NewProjectWindow();
        EXPECT_TRUE(x11::waitFor([&] { return second->RecMan->width() == dragged; }))
            << second->RecMan->width() << " != " << dragged;
        ASSERT_TRUE(window.close());
    }
    EXPECT_EQ(Globals().Settings.RecordManagerWidth, dragged);
    Globals().reset();
    TF_DORVAMain again;
    TF_Project *p = startedProject(again);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(x11::waitFor([&] { return p->RecMan->width() == dragged; }))
        << p->RecMan->width() << " != " << dragged;
    ASSERT_TRUE(again.close());
}

TEST(X11ProjectLayout, TiledNarrowProjectWindowsKeepRoomForTheirGraphs)
{
    FreshStart fresh;
    TF_DORVAMain window;
    TF_Project *first = startedProject(window);
    ASSERT_NE(first, nullptr);
    const int wide = first->RecMan->width();
    QList<TF_Project *> projects{first, window.NewProjectWindow(), window.NewProjectWindow()};
    QAction *tile = window.findChild<QAction *>(QStringLiteral("A_TileVertically"));
    ASSERT_NE(tile, nullptr);
    tile->trigger();
    for (TF_Project *p : std::as_const(projects)) {
        // The graph keeps at least half of the narrow window; the panel gave way.
        EXPECT_TRUE(x11::waitFor([p] {
            return p->width() < 400 && p->CurrentGraph->width() * 2 >= p->width() - 20;
        })) << "window "
            << p->width() << ", graph " << p->CurrentGraph->width() << ", record manager "
            << p->RecMan->width();
    }
    // Made wide again, the panel takes its own width back.
    first->parentWidget()->showMaximized();
    EXPECT_TRUE(x11::waitFor([&] { return first->RecMan->width() == wide; }))
        << first->RecMan->width() << " != " << wide;
    for (TF_Project *p : std::as_const(projects))
        p->Changed = false;
    ASSERT_TRUE(window.close());
}

TEST(X11ProjectLayout, TheControlsWindowOpenedAtTheGraphsRightEdgeStaysOnTheScreen)
{
    FreshStart fresh;
    TF_DORVAMain window;
    TF_Project *p = startedProject(window);
    ASSERT_NE(p, nullptr);
    // The main window against the screen's right edge, as at 1366 x 768.
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.right() - window.frameGeometry().width() + 1, window.frameGeometry().y());
    ASSERT_TRUE(x11::waitFor([&] { return window.frameGeometry().right() == screen.right(); }));
    TGraph *pane = p->CurrentGraph;
    const QPoint near(pane->width() - 25, pane->height() / 2);
    const QPoint at = pane->mapToGlobal(near);
    ASSERT_TRUE(x11::waitFor([&] { return QApplication::widgetAt(at) == pane; }))
        << QApplication::widgetAt(at);
    ASSERT_TRUE(x11::xdotool(
        {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"}));
    QWidget *controls = p->FW_GraphControls;
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(x11::waitFor([&] { return controls->isVisible(); }));
    EXPECT_TRUE(x11::waitFor([&] { return screen.contains(controls->frameGeometry()); }))
        << controls->frameGeometry().left() << ".." << controls->frameGeometry().right()
        << " on a screen to " << screen.right();
    controls->hide();
    p->Changed = false;
    ASSERT_TRUE(window.close());
}

TEST(X11ProjectLayout, AFloatingRecordManagerStaysOnTheScreenAndComesBackWhereItWas)
{
    FreshStart fresh;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("floating.d4p"));
    TF_DORVAMain window;
    TF_Project *p = startedProject(window);
    ASSERT_NE(p, nullptr);
    importInto(p);
    TF_RecordManager *rm = p->RecMan;
    const QRect screen = window.screen()->availableGeometry();
    const auto onScreen = [&screen, rm] { return screen.contains(rm->frameGeometry()); };

    // Floated from its docked place, it lies on the screen.
    rm->setFloating(true);
    ASSERT_TRUE(x11::waitFor([rm] { return rm->isFloating() && rm->isVisible(); }));
    EXPECT_TRUE(x11::waitFor(onScreen)) << x11::where();

    // Left partly below the screen's edge (as tall as a docked manager, low on the screen)
    // and shown again from the menu, it comes back whole on the screen.
    QAction *show = window.findChild<QAction *>(QStringLiteral("A_RecMan"));
    ASSERT_NE(show, nullptr);
    const QSize tall(320, 703);
    rm->setGeometry(QRect(QPoint(screen.left() + 300, screen.bottom() - 400), tall));
    ASSERT_TRUE(x11::waitFor([&] { return rm->frameGeometry().bottom() > screen.bottom(); }));
    show->trigger();
    ASSERT_TRUE(x11::waitFor([rm] { return !rm->isVisible(); }));
    show->trigger();
    ASSERT_TRUE(x11::waitFor([rm] { return rm->isVisible(); }));
    EXPECT_TRUE(x11::waitFor(onScreen))
        << rm->frameGeometry().top() << ".." << rm->frameGeometry().bottom() << " on a screen to "
        << screen.bottom();

    // Put somewhere by the user, saved with the project and the project closed, it opens
    // floating there again.
    const QRect kept(screen.left() + 220, screen.top() + 160, 330, 420);
    PlaceWindow(rm, kept);
    ASSERT_TRUE(x11::waitFor([&] { return WindowBounds(rm) == kept; }))
        << WindowBounds(rm).x() << "," << WindowBounds(rm).y();
    p->Project()->Filename = path;
    ASSERT_TRUE(window.SaveProject(p));
    window.mdiArea()->activeSubWindow()->close();
    ASSERT_TRUE(x11::waitFor([&] { return window.FindProjectByFilename(path) == nullptr; }));
    TF_Project *again = window.LoadProject(path, false);
    ASSERT_NE(again, nullptr);
    TF_RecordManager *back = again->RecMan;
    EXPECT_TRUE(x11::waitFor([&] {
        return back->isFloating() && back->isVisible() && WindowBounds(back) == kept;
    })) << back->isFloating() << " " << WindowBounds(back).x() << "," << WindowBounds(back).y()
        << " " << back->width() << "x" << back->height();
    again->Changed = false;
    ASSERT_TRUE(window.close());
}
