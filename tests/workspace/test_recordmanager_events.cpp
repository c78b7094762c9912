/*
 * Drives a project window's record manager through its tree model's drag-and-drop calls, synthetic
 * key, mouse, wheel and drag events, and direct slot calls, then checks the tree's shape, the
 * selection, the caption, hints, cell colours and global settings. The helpers at the top turn a
 * list of nodes into the model's drag payload and offer it back as a drop onto one node, so
 * several tests can share one path into the model. Each test builds its Environment before its
 * Window and queues answers with env.questions before an action that asks, then reads back what
 * was asked. KeysInTree gives one shown window per table case, so each case starts from the
 * untouched fixture tree.
 */
#include "test_recordmanager_window_fixture.h"
#include "typeahead.h"
#include "wheelevents.h"

#include "storage/recordcolumns.h"
#include "widgets/treelines.h"
#include "workspace/comboeditlink.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

// What a drag of these nodes out of the tree carries.
std::unique_ptr<QMimeData> dragOf(Window &f, const QList<TTreeNode *> &nodes)
{
    // Only column 0 is packed, one index per node, so the payload holds each node once and not
    // once per column.
    QModelIndexList indexes;
    for (const TTreeNode *n : nodes)
        indexes << f.rm->model()->indexOf(n, 0);
    // QAbstractItemModel::mimeData hands ownership of the new object to the caller, so the
    // unique_ptr frees it; a null return stays null, which callers check with ASSERT_NE.
    return std::unique_ptr<QMimeData>(f.rm->model()->mimeData(indexes));
}

bool canDrop(Window &f, const QMimeData *data, const TTreeNode *target)
{
    // Row -1 with the target's own index as parent is Qt's form for a drop onto the item itself
    // rather than between rows, which is what the group checks below rely on.
    return f.rm->model()->canDropMimeData(data, Qt::CopyAction, -1, 0,
                                          f.rm->model()->indexOf(target, 0));
}

bool drop(Window &f, const QMimeData *data, const TTreeNode *target)
{
    // Same arguments as canDrop, so a payload that passes canDrop is dropped at the same place;
    // the return only says the model took the drop, not that anything moved.
    return f.rm->model()->dropMimeData(data, Qt::CopyAction, -1, 0,
                                       f.rm->model()->indexOf(target, 0));
}

// A shown project window whose record tree takes keys, for one case of a table.
struct KeysInTree
{
    // Runs after all three members exist: env and f are built in declaration order, then view is
    // read from f's record manager, and only then is the window shown.
    KeysInTree() { f.w.show(); }
    // Declared before f so the environment outlives the window and is in place while it is built.
    Environment env;
    Window f;
    // Keys in the table tests are sent here.
    QTreeView *view = f.rm->VST_Records;
};

} // namespace

// o1 and loose are dragged together: one record from a group with a mean value and one from the
// project root.
TEST(RecordManagerEvents, DropsMoveNodesIntoGroupsAndRefreshTheirMeans)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2, f.o3});
    // The mean's length is taken before the drop; a different length afterwards shows the mean was
    // rebuilt once o1 left Oak.
    const int before = f.oak->MeanValue->DData()->length();

    auto data = dragOf(f, {f.node(f.o1), f.node(f.loose)});
    ASSERT_NE(data, nullptr);
    // A plain record cannot take children, while a group, a group holding a mean value and the
    // project root all can.
    EXPECT_FALSE(canDrop(f, data.get(), f.node(f.p1))) << "never onto a plain record";
    EXPECT_TRUE(canDrop(f, data.get(), f.pine->Node));
    EXPECT_TRUE(canDrop(f, data.get(), f.oak->Node)) << "a mean-value node";
    EXPECT_TRUE(canDrop(f, data.get(), f.tree.root()));

    ASSERT_TRUE(drop(f, data.get(), f.pine->Node));
    // The moved nodes land beside p1; the expected list is what childCodes reports for Pine's
    // children after the drop.
    EXPECT_EQ(f.childCodes(f.pine->Node),
              (QStringList{QStringLiteral("loose"), QStringLiteral("o1"), QStringLiteral("p1")}));
    EXPECT_NE(f.oak->MeanValue->DData()->length(), before) << "the group left was rebuilt";
    // Pine is opened so the newly dropped nodes can be seen.
    EXPECT_TRUE(f.pine->Node->expanded);

    // Records of another project's tree are not moved here.
    Window other;
    // A second Window built the same way has its own records, so its payload names nodes that do
    // not belong to f's tree.
    auto foreign = dragOf(other, {other.node(other.o1)});
    EXPECT_FALSE(canDrop(f, foreign.get(), f.pine->Node));
}

// Dragging a group onto its own descendant must not move the group; the test checks that the other
// dragged nodes still do.
TEST(RecordManagerEvents, GroupDroppedOntoItsOwnChildStaysWhereItIs)
{
    Environment env;
    Window f;
    // Inner is a child of Oak; refreshTree makes the model show it before its index is asked for.
    TGroup *inner = f.addGroup(f.oak->Node, QStringLiteral("Inner"));
    f.rm->refreshTree();
    auto data = dragOf(f, {f.oak->Node, f.node(f.p1)});
    // canDrop accepts the target; the refusal of Oak happens only at drop time, per node.
    ASSERT_TRUE(canDrop(f, data.get(), inner->Node));
    drop(f, data.get(), inner->Node);
    EXPECT_EQ(f.oak->Node->parent(), f.tree.root());
    EXPECT_EQ(inner->Node->parent(), f.oak->Node);
    EXPECT_EQ(f.node(f.p1)->parent(), inner->Node) << "the other node still moves";

    // A group dragged with one of its records keeps the record.
    auto both = dragOf(f, {f.oak->Node, f.node(f.o2)});
    // Oak and its own record o2 go to Pine together: Oak moves and o2 stays inside it instead of
    // being lifted out of the group.
    drop(f, both.get(), f.pine->Node);
    EXPECT_EQ(f.oak->Node->parent(), f.pine->Node);
    EXPECT_EQ(f.node(f.o2)->parent(), f.oak->Node);

    // Onto itself: nothing moves either.
    auto self = dragOf(f, {f.pine->Node});
    drop(f, self.get(), f.pine->Node);
    EXPECT_EQ(f.pine->Node->parent(), f.tree.root());
}

// Locking is not checked by canDrop, which still accepts the locked mean's group; the drop itself
// leaves loose where it was.
TEST(RecordManagerEvents, DropOntoALockedMeanMovesNothing)
{
    Environment env;
    Window f;
    f.buildMean(f.pine, {f.p1});
    f.pine->Locked = true;
    auto data = dragOf(f, {f.node(f.loose)});
    EXPECT_TRUE(canDrop(f, data.get(), f.pine->Node));
    drop(f, data.get(), f.pine->Node);
    EXPECT_EQ(f.node(f.loose)->parent(), f.tree.root());
}

// A tick counts only in a group that has a mean value: one the user switched off stays off.
TEST(RecordManagerEvents, ATickDoesNotBringBackAMeanValueSwitchedOff)
{
    // After A_Meanvalue switches Oak's mean off, ticking o3's box must neither switch it back on
    // nor rebuild it.
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    f.select({f.oak->Node});
    ASSERT_TRUE(f.run("A_Meanvalue"));
    ASSERT_FALSE(f.oak->HasMeanValue);
    TRecordTreeModel *model = f.rm->model();
    // The check state lives in CheckBoxColumn, not in column 0.
    const QModelIndex box = model->indexOf(f.node(f.o3), TRecordTreeModel::CheckBoxColumn);
    ASSERT_TRUE(model->setData(box, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(f.oak->HasMeanValue);
    EXPECT_EQ(GetNodeObject(f.oak->Node), f.oak);
    // With the mean off, Oak's node shows no box of its own.
    EXPECT_FALSE(f.oak->Node->hasCheckBox);
    // The mean still lists only o1 and o2, the two it was built from, so the tick on o3 did not
    // add a member.
    EXPECT_EQ(f.oak->MeanValue->MemberList.size(), 2) << "the mean was not rebuilt";
}

// Each click on a header turns the header's direction around, starting from ascending: the
// first click on "Len" sorts the longest first, the next the shortest first, and so on, with
// Ctrl too. The sort is done once: the tree keeps the order but no sort column.
TEST(RecordManagerEvents, HeaderClicksTurnTheOrderAroundClickByClick)
{
    Environment env;
    Window f; // o1 40 rings, o2 30, o3 20
    f.w.CurrentGroup = f.oak;
    f.w.resize(1000, 600);
    f.w.show();
    // Length is hidden by default, so it is shown before its section can be clicked.
    QHeaderView *header = f.rm->VST_Records->header();
    header->showSection(RecordColumn::Length);
    const auto clickLength = [&](Qt::KeyboardModifiers modifiers) {
        // The click goes to the middle of the Length section, worked out from its viewport
        // position plus half its width, so a resize of other columns cannot move it onto a
        // neighbour.
        const int x = header->sectionViewportPosition(RecordColumn::Length) +
                      header->sectionSize(RecordColumn::Length) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(x, header->height() / 2));
    };
    // With o1 40, o2 30 and o3 20 rings, longest first is o1 o2 o3 and shortest first the reverse.
    const QStringList longestFirst{QStringLiteral("o1"), QStringLiteral("o2"),
                                   QStringLiteral("o3")};
    const QStringList shortestFirst{QStringLiteral("o3"), QStringLiteral("o2"),
                                    QStringLiteral("o1")};
    // Ctrl (every group takes part) turns the same header around.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        QStringList order;
    } clicks[] = {{Qt::NoModifier, longestFirst},      {Qt::NoModifier, shortestFirst},
                  {Qt::NoModifier, longestFirst},      {Qt::ControlModifier, shortestFirst},
                  {Qt::ControlModifier, longestFirst}, {Qt::ControlModifier, shortestFirst}};
    // SCOPED_TRACE numbers each click from 1, so a failure names which step of the table broke.
    int n = 0;
    for (const auto &click : clicks) {
        SCOPED_TRACE(++n);
        clickLength(click.modifiers);
        EXPECT_EQ(f.childCodes(f.oak->Node), click.order);
        // After every click the header shows no sort indicator and SortActive stays false: the
        // reorder is done once and not kept as a live sort.
        EXPECT_EQ(header->sortIndicatorSection(), -1);
        EXPECT_FALSE(f.rm->SortActive);
    }
    EXPECT_TRUE(f.w.Changed) << "the order is saved with the project";

    // Only the current group's records take part, unless Ctrl is held.
    f.w.CurrentGroup = f.pine;
    // With Pine current, a plain click leaves Oak as the loop left it, shortest first.
    f.rm->VST_RecordsHeaderClick(RecordColumn::Length, Qt::NoModifier);
    EXPECT_EQ(f.childCodes(f.oak->Node), shortestFirst);
    // Counting on from the loop, the Pine-only click took the longest-first turn and the first
    // Ctrl click the shortest-first one, so Oak comes back to longest first only on the second
    // Ctrl click.
    f.rm->VST_RecordsHeaderClick(RecordColumn::Length, Qt::ControlModifier);
    f.rm->VST_RecordsHeaderClick(RecordColumn::Length, Qt::ControlModifier);
    EXPECT_EQ(f.childCodes(f.oak->Node), longestFirst);
    // Ctrl widens one click to every group without changing RecManSortActiveGroupOnly.
    EXPECT_TRUE(Globals().Settings.RecManSortActiveGroupOnly) << "the setting is left as it was";
}

TEST(RecordManagerEvents, AltKeysMoveNodesAmongTheirSiblings)
{
    Environment env;
    Window f;
    // o4 is added so Oak has four children and moves of a block of two can be seen.
    f.add(f.oak->Node, series(QStringLiteral("o4"), 1900)); // o1 o2 o3 o4
    f.rm->refreshTree();
    QTreeView *view = f.rm->VST_Records;
    struct Case
    {
        QList<TRecord *> selected;
        Qt::Key key;
        QStringList expected;
    };
    const QString a = QStringLiteral("o1"), b = QStringLiteral("o2"), c = QStringLiteral("o3"),
                  d = QStringLiteral("o4");
    // Worked from a b c d: Home lifts b and c to the top (b c a d), End sends them to the bottom
    // (a d b c), Down moves b past c (a d c b), and a node already at an end stays put; PageDown
    // sends a and c to the end in their order (d b a c) and PageUp back to the front.
    const Case cases[] = {
        {{f.o2, f.o3}, Qt::Key_Home, {b, c, a, d}},
        {{f.o2, f.o3}, Qt::Key_End, {a, d, b, c}},
        {{f.o2}, Qt::Key_Down, {a, d, c, b}},
        {{f.o2}, Qt::Key_Down, {a, d, c, b}}, // already last: nothing
        {{f.o3}, Qt::Key_Up, {a, c, d, b}},
        {{f.o1}, Qt::Key_Up, {a, c, d, b}}, // already first: nothing
        {{f.o1, f.o3}, Qt::Key_PageDown, {d, b, a, c}},
        {{f.o1, f.o3}, Qt::Key_PageUp, {a, c, d, b}},
    };
    for (const Case &cs : cases) {
        QList<TTreeNode *> nodes;
        for (TRecord *r : cs.selected)
            nodes << f.node(r);
        // The selection made here is compared after the key press, so moved nodes must keep it.
        f.select(nodes);
        // Alt is what turns these keys into moves; without it they would only move the current
        // row.
        QTest::keyClick(view, cs.key, Qt::AltModifier);
        EXPECT_EQ(f.childCodes(f.oak->Node), cs.expected) << cs.key;
        EXPECT_EQ(f.rm->selectedNodes(), nodes) << "the moved nodes stay selected";
    }
}

TEST(RecordManagerEvents, DeleteKeyAsksOnceAndEscapeClearsTheSelection)
{
    Environment env;
    Window f;
    QTreeView *view = f.rm->VST_Records;
    f.select({f.node(f.loose)});
    // The queued No answers the one question Delete asks; the root keeps its three children, Oak,
    // Pine and loose.
    env.questions.push(TModalResult::No);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(env.questions.asked.size(), 1);
    EXPECT_EQ(f.tree.root()->childCount(), 3);
    env.questions.push(TModalResult::Yes);
    // Shift+Delete also asks, and with Yes queued loose is removed, leaving two children at the
    // root.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(f.tree.root()->childCount(), 2);

    f.select({f.node(f.o1)});
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(f.rm->selectedNodes().isEmpty());
}

// Escape clears the selection wherever the keyboard is in the record manager, not only in
// the tree; an open cell editor keeps its Escape to cancel the edit.
TEST(RecordManagerEvents, EscapeAnywhereInTheRecordManagerClearsTheSelection)
{
    // The window must be shown for key clicks to reach these child controls.
    KeysInTree k;
    Window &f = k.f;
    const struct
    {
        const char *name;
        QWidget *control;
    } cases[] = {
        {"the tree", f.rm->VST_Records},
        {"the sample's date", f.rm->FE_Sample},
        {"the edit button", f.rm->SB_Edit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Two nodes from different groups are selected each time, so the check is that Escape
        // clears all of them.
        f.select({f.node(f.o1), f.node(f.p1)});
        ASSERT_EQ(f.rm->selectedNodes().size(), 2);
        QTest::keyClick(c.control, Qt::Key_Escape);
        EXPECT_TRUE(f.rm->selectedNodes().isEmpty());
    }

    f.select({f.node(f.o1)});
    // The edit button is switched on before EditNode is asked to open a cell editor on o1's Object
    // column.
    f.rm->SB_Edit->setChecked(true);
    ASSERT_TRUE(f.rm->EditNode(f.node(f.o1), RecordColumn::Object));
    // Escape goes to the editor's own line edit, which uses it to cancel the edit instead of
    // clearing the selection.
    QTest::keyClick(f.rm->editLink()->FEdit, Qt::Key_Escape);
    // The editor ends once the key has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.rm->editLink() == nullptr; }, 5000));
    // Only the editor ended: o1 is still the one selected node.
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{f.node(f.o1)});
}

// A selection the program makes moves the keyboard's current row with it: the arrow keys
// start from the highlighted node, and Delete then acts on the row the key moved to.
TEST(RecordManagerEvents, ProgramSelectionsMoveTheCurrentRow)
{
    struct Case
    {
        const char *name;
        // Makes the selection; returns the node it highlighted.
        std::function<TTreeNode *(Window &)> select;
        Qt::Key key;
        // The object of the row the key moves to.
        std::function<TObject *(Window &)> reached;
    };
    // Each case makes the selection through a different program path, then checks the keyboard's
    // current row followed it, by arrow key and by Delete.
    const Case cases[] = {
        {"a result row chosen in MultiSync",
         [](Window &f) {
             f.rm->SelectNodeByRecord(f.o2, true, true);
             return f.node(f.o2);
         },
         Qt::Key_Down, [](Window &f) -> TObject * { return f.o3; }},
        {"a record found by its GUID",
         [](Window &f) {
             f.rm->SelectNodeByGUID(f.p1->GUID, true, true);
             return f.node(f.p1);
         },
         Qt::Key_Up, [](Window &f) -> TObject * { return f.pine; }},
        {"Move to group",
         [](Window &f) {
             f.select({f.node(f.loose)});
             // Moved into Pine, loose becomes its first child, so Up from it reaches the Pine row.
             f.rm->MoveToGroup(f.pine); // loose becomes Pine's first child
             return f.node(f.loose);
         },
         Qt::Key_Up, [](Window &f) -> TObject * { return f.pine; }},
        {"Paste",
         [](Window &f) {
             f.select({f.node(f.o1)});
             f.rm->A_CopyExecute();
             f.select({f.node(f.p1)});
             // The copy of o1 goes right after p1, so it is Pine's child 1 and Down from it
             // reaches loose, the row after Pine.
             f.rm->A_PasteExecute(); // the copy goes right after p1
             return f.pine->Node->child(1);
         },
         Qt::Key_Down, [](Window &f) -> TObject * { return f.loose; }},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        // A fresh window per case, since Delete in the previous case removed a node.
        KeysInTree keys;
        Window &f = keys.f;
        QTreeView *view = keys.view;
        TTreeNode *highlighted = cs.select(f);
        ASSERT_NE(highlighted, nullptr);
        ASSERT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{highlighted});
        // The view's current index must point at the node the program highlighted, not only the
        // selection.
        EXPECT_EQ(f.rm->nodeAt(view->currentIndex()), highlighted);

        QTest::keyClick(view, cs.key);
        TObject *reached = cs.reached(f);
        ASSERT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{f.tree.GetNode(reached)});
        // Delete asks first; Yes is queued so the row the key moved to is removed and can be
        // checked as gone.
        keys.env.questions.push(TModalResult::Yes); // "Delete selected records/groups?"
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(f.tree.GetNode(reached), nullptr) << "Delete acts where the highlight is";
    }
}

// Typing the first letters of a key code or group name moves to that row, from whatever
// cell is current: none yet, the box column of a selection, a cell clicked in another column.
TEST(RecordManagerEvents, TypedLettersFindRowsByKeyCodeOrGroupName)
{
    const testsupport::LongTypingInterval typing;
    struct Case
    {
        const char *name;
        // The current cell before typing (none when invalid).
        std::function<QModelIndex(Window &)> current;
        const char *typed;
        std::function<TObject *(Window &)> found;
    };
    // "lo" matches loose from no current row, "p1" matches p1 from o1's box cell, and "pin"
    // matches the Pine group from a Length cell in another column.
    const Case cases[] = {
        {"no current row", [](Window &) { return QModelIndex(); }, "lo",
         [](Window &f) -> TObject * { return f.loose; }},
        {"a selected record",
         [](Window &f) {
             f.select({f.node(f.o1)});
             return f.rm->VST_Records->currentIndex();
         },
         "p1", [](Window &f) -> TObject * { return f.p1; }},
        {"a clicked length cell",
         [](Window &f) { return f.rm->model()->indexOf(f.node(f.o1), RecordColumn::Length); },
         "pin", [](Window &f) -> TObject * { return f.pine; }},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        KeysInTree keys;
        Window &f = keys.f;
        // Only a valid index is made current, so the first case types with no current row at all.
        if (const QModelIndex current = cs.current(f); current.isValid())
            keys.view->setCurrentIndex(current);
        // The letters are typed one by one into the tree view.
        QTest::keyClicks(keys.view, QLatin1String(cs.typed));
        EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{f.tree.GetNode(cs.found(f))});
    }
}

TEST(RecordManagerEvents, CtrlWheelChangesTheFontSizeWithinItsRange)
{
    Environment env;
    Window f;
    // A second window shows the font change reaches every record tree, not only the one scrolled.
    Window second;
    QWidget *viewport = f.rm->VST_Records->viewport();
    TGlobalSettings &s = Globals().Settings;
    // Starting at 15, one 120-unit notch up gives 16 and a further notch leaves 16, so 16 is the
    // top of the range.
    s.RecManFontSize = 15;
    testsupport::wheel(viewport, 120, Qt::ControlModifier);
    EXPECT_EQ(s.RecManFontSize, 16);
    testsupport::wheel(viewport, 120, Qt::ControlModifier);
    EXPECT_EQ(s.RecManFontSize, 16);
    EXPECT_EQ(second.rm->VST_Records->font().pointSize(), 16) << "every record tree follows";
    EXPECT_EQ(f.rm->VST_Records->header()->height(), 28);
    // Ctrl with Shift is not taken as a font change, so the size stays 16.
    testsupport::wheel(viewport, -120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.RecManFontSize, 16) << "Ctrl alone";
    // At 6 a notch down leaves 6, the bottom of the range.
    s.RecManFontSize = 6;
    testsupport::wheel(viewport, -120, Qt::ControlModifier);
    EXPECT_EQ(s.RecManFontSize, 6);

    // A touchpad's small steps add up to whole notches.
    s.RecManFontSize = 10;
    // Steps add up towards a 120-unit notch: 30+30+30 is 90, no change; one more 30 makes 120 and
    // 11; 4×40 is 160, one notch to 12 with 40 left over; a -40 drops that rest and starts afresh,
    // and with two more -40 it reaches -120 and 11.
    const struct
    {
        std::initializer_list<int> steps;
        int size;
    } cases[] = {
        {{30, 30, 30}, 10}, // three quarters of a notch: nothing yet
        {{30}, 11},
        {{40, 40, 40, 40}, 12}, // a notch and a third
        {{-40}, 12},            // turning back starts afresh
        {{-40, -40}, 11},
    };
    for (const auto &c : cases) {
        // The cases run in order on the same viewport, so steps left over from one case count in
        // the next.
        testsupport::ctrlWheel(viewport, c.steps);
        EXPECT_EQ(s.RecManFontSize, c.size) << *c.steps.begin();
    }
}

TEST(RecordManagerEvents, SelectionNamesTheGroupInTheCaption)
{
    Environment env;
    Window f;
    // o1 gets a ticked box so the caption for Oak includes tick counts.
    f.node(f.o1)->hasCheckBox = true;
    f.node(f.o1)->checked = true;
    f.select({f.oak->Node});
    // The caption is built from the project's name, read here so the test does not depend on it.
    const QString name = f.w.Project()->Name;
    EXPECT_EQ(f.rm->windowTitle(),
              name + QStringLiteral(" [5] / Oak [3]  / [\u221A 1] [\u25A1 2]"));
    EXPECT_EQ(f.rm->L_Hint->text(), QStringLiteral("Press F8 to activate group"));
    f.select({f.node(f.loose)});
    EXPECT_EQ(f.rm->windowTitle(), name + QStringLiteral(" [5]"));
    EXPECT_TRUE(f.rm->L_Hint->text().isEmpty());

    // With AutoCurrentGroup on, selecting a record makes its group the current one.
    Globals().Settings.AutoCurrentGroup = true;
    f.select({f.node(f.p1)});
    EXPECT_EQ(f.w.CurrentGroup, f.pine);
}

TEST(RecordManagerEvents, DoubleClickMakesTheSampleAndAltTheReference)
{
    Environment env;
    Window f;
    f.select({f.node(f.o2)});
    // The handler is called directly with a modifier, not through a mouse event.
    f.rm->VST_RecordsDblClick(Qt::NoModifier);
    EXPECT_EQ(f.w.Project()->Sample, f.o2);
    f.select({f.node(f.p1)});
    f.rm->VST_RecordsDblClick(Qt::AltModifier);
    EXPECT_EQ(f.w.Project()->Reference, f.p1);
}

TEST(RecordManagerEvents, HintsAndCellColours)
{
    Environment env;
    Window f;
    TRecordTreeModel *m = f.rm->model();
    // Tooltips come from the model's ToolTipRole, per node and column.
    const auto hint = [m](const TTreeNode *n, int column) {
        return m->data(m->indexOf(n, column), Qt::ToolTipRole).toString();
    };
    f.o1->Location = QStringLiteral("Bern");
    // The hint is split on CR LF, and the size check guards the line indexing below.
    const QStringList lines =
        hint(f.node(f.o1), RecordColumn::Object).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 21);
    EXPECT_EQ(lines[0], QStringLiteral("HEADER"));
    EXPECT_EQ(lines[1], QStringLiteral("Keycode     o1"));
    EXPECT_EQ(lines[2], QStringLiteral("Location    Bern"));
    EXPECT_EQ(lines[7], QStringLiteral("Length      40"));
    EXPECT_TRUE(lines[8].isEmpty());
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Mean value  ")));
    // Pine is made neither chronology nor median so its hint is the plain text checked next.
    f.pine->IsChrono = false;
    f.pine->IsMedian = false;
    EXPECT_EQ(hint(f.pine->Node, RecordColumn::Check),
              QStringLiteral("Pine\r\nNo Mean value\r\nMV as Std. Record\r\n"));
    f.w.Project()->Filename = QStringLiteral("/data/site.d4p");
    // The project node's hint is its file name.
    EXPECT_EQ(hint(f.tree.root(), RecordColumn::Object), QStringLiteral("/data/site.d4p"));
    // The Date column carries no hint, even with hints switched on.
    EXPECT_TRUE(hint(f.node(f.o1), RecordColumn::Date).isEmpty());
    Globals().Settings.DisplayRecordHints = false;
    EXPECT_TRUE(hint(f.node(f.o1), RecordColumn::Object).isEmpty());

    // A moved record's date is highlighted; a chronology group's name is bold.
    const auto foreground = [m](const TTreeNode *n, int column) {
        return m->data(m->indexOf(n, column), Qt::ForegroundRole).value<QColor>();
    };
    // An unmoved record, whose original date equals its date, is drawn black; shifting the
    // original date by 3 gives a different colour.
    f.o1->DData()->OriginalDate = f.o1->DData()->Date();
    EXPECT_EQ(foreground(f.node(f.o1), RecordColumn::Date), QColor(Qt::black));
    f.o1->DData()->OriginalDate = f.o1->DData()->Date() - 3;
    EXPECT_NE(foreground(f.node(f.o1), RecordColumn::Date), QColor(Qt::black));
    f.pine->IsChrono = true;
    // A chronology group's name is drawn bold.
    EXPECT_TRUE(m->data(m->indexOf(f.pine->Node, RecordColumn::Object), Qt::FontRole)
                    .value<QFont>()
                    .bold());

    // With colours on, only records away from the default series colour are tinted.
    Globals().Settings.RecManUseColors = true;
    const auto background = [m](const TTreeNode *n) {
        return m->data(m->indexOf(n, RecordColumn::Date), Qt::BackgroundRole);
    };
    // A record with the colour at ProgramColors[0] gets no background; any other colour, such as
    // 255, does.
    f.loose->Color = Globals().ProgramColors[0];
    EXPECT_FALSE(background(f.node(f.loose)).isValid());
    f.loose->Color = 255;
    EXPECT_TRUE(background(f.node(f.loose)).isValid());
}

TEST(RecordManagerEvents, ViewDropMovesOntoTheRowUnderThePointer)
{
    Environment env;
    Window f;
    f.w.resize(900, 600);
    f.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    QTreeView *view = f.rm->VST_Records;
    auto data = dragOf(f, {f.node(f.loose)});
    ASSERT_NE(data, nullptr);
    // Sends enter, move and drop events to the viewport at one point; the drop is sent whatever
    // the answer, and the result is whether the move event was accepted.
    const auto dropAt = [view, &data](const QPoint &pos) {
        QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        const bool accepted = move.isAccepted();
        QDropEvent dropEvent(QPointF(pos), Qt::CopyAction, data.get(), Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropEvent);
        return accepted;
    };
    // Column 1 is used so the point is inside a cell of that row's visible width.
    const QRect p1Row = view->visualRect(f.rm->model()->indexOf(f.node(f.p1), 1));
    ASSERT_TRUE(p1Row.isValid());
    // The acceptance is not checked here, only that loose did not move onto p1.
    dropAt(p1Row.center());
    EXPECT_EQ(f.node(f.loose)->parent(), f.tree.root()) << "not onto a plain record";
    const QRect pineRow = view->visualRect(f.rm->model()->indexOf(f.pine->Node, 1));
    EXPECT_TRUE(dropAt(pineRow.center()));
    EXPECT_EQ(f.node(f.loose)->parent(), f.pine->Node);
    // Below the last row: the project node.
    EXPECT_TRUE(dropAt(QPoint(20, view->viewport()->height() - 3)));
    EXPECT_EQ(f.node(f.loose)->parent(), f.tree.root());
}

TEST(RecordManagerEvents, ShortCutKeysRunTheActions)
{
    Environment env;
    Window f;
    f.w.show();
    // The window must be active before the keys are sent, so its shortcuts can fire.
    QApplication::setActiveWindow(&f.w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.w));
    QTreeView *view = f.rm->VST_Records;
    view->setFocus();
    f.select({f.node(f.o1)});
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(env.clipboard.ClipboardHasData());
    f.select({f.node(f.o3)});
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_EQ(f.w.CurrentGroup, f.oak);
    f.select({f.node(f.p1)});
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    // Pasting under p1 gives Pine a second child, the copy of o1.
    EXPECT_EQ(f.pine->Node->childCount(), 2);
    // Reference and sample by key, as Alt with a double click is often the window manager's.
    f.select({f.node(f.o2)});
    QTest::keyClick(view, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(f.w.Project()->Sample, f.o2);
    f.select({f.node(f.loose)});
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.w.Project()->Reference, f.loose);
}

TEST(RecordManagerEvents, EveryReferenceAndSampleCommandIsInThePopUpMenu)
{
    Environment env;
    Window f;
    // BAB_VST's actions are the pop-up menu's entries.
    const QList<QAction *> entries = f.rm->BAB_VST->actions();
    for (const char *n : {"A_Reference", "A_Sample", "A_ExchangeRefSam", "A_AcceptSamplePos",
                          "A_ResetSamplePos", "A_Sync"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(entries.contains(f.action(n)));
    }
    // From the menu as from the tool bar: the first selected record becomes the reference.
    f.select({f.node(f.p1)});
    // AM_RecManUpdate is run first so the actions' enabled states match the new selection.
    f.rm->AM_RecManUpdate();
    ASSERT_TRUE(f.action("A_Reference")->isEnabled());
    f.action("A_Reference")->trigger();
    EXPECT_EQ(f.w.Project()->Reference, f.p1);
}

TEST(RecordManagerEvents, OnlyAMemberOfAnExistingMeanValueIsWarnedAbout)
{
    Environment env;
    Window f;
    const QString memberWarning =
        QStringLiteral("This record is member of a dynamic mean value and cannot be moved!");
    // Ticked, but no group above it that could hold a mean value.
    f.node(f.loose)->checked = true;
    f.select({f.node(f.loose)});
    f.rm->VST_RecordsDblClick(Qt::NoModifier);
    EXPECT_EQ(f.w.Project()->Sample, f.loose);
    EXPECT_FALSE(env.questions.asked.contains(memberWarning));

    // Ticked in a group whose members do not overlap: the mean value could not be built.
    auto lone = series(QStringLiteral("lone"), 1500);
    TRecord *l = f.add(f.pine->Node, std::move(lone));
    // lone starts in 1500, away from p1, and buildMean leaves Pine without a mean value, so ticked
    // members are still not warned about.
    f.buildMean(f.pine, {f.p1, l});
    ASSERT_FALSE(f.pine->HasMeanValue);
    f.select({f.node(f.p1)});
    f.rm->VST_RecordsDblClick(Qt::NoModifier);
    EXPECT_EQ(f.w.Project()->Sample, f.p1);
    EXPECT_FALSE(env.questions.asked.contains(memberWarning));

    // A member of a mean value that exists.
    f.buildMean(f.oak, {f.o1, f.o2});
    ASSERT_TRUE(f.oak->HasMeanValue);
    // The warning needs an answer, so Ok is queued before the double click.
    env.questions.push(TModalResult::Ok, true);
    f.select({f.node(f.o2)});
    f.rm->VST_RecordsDblClick(Qt::NoModifier);
    // The warning is shown, yet o2 still becomes the sample.
    EXPECT_EQ(f.w.Project()->Sample, f.o2);
    EXPECT_TRUE(env.questions.asked.contains(memberWarning));
}

TEST(RecordManagerEvents, TreeLinesFollowTheSetting)
{
    for (const bool lines : {true, false}) {
        // A fresh environment per pass; the setting is set before the window is built so the tree
        // is made with it.
        Environment env;
        Globals().Settings.DisplayTreelines = lines;
        Window f;
        f.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
        EXPECT_EQ(TreeLinesShown(f.rm->VST_Records), lines);
    }
}
