// The group editor, the group selection and the project data manager as shown windows: what
// they store when they close, the record tree's columns, fonts and icons they take, renaming
// a group in place, and the selection the record tree is left with after a drop.
#include "recordtreecolumns.h"
#include "test_recordmanager_window_fixture.h"

#include "model/wincolor.h"
#include "storage/extregistry.h"
#include "storage/recordcolumns.h"
#include "widgets/recordlistmodel.h"
#include "widgets/richtexteditor.h"
#include "widgets/selectgroup.h"
#include "widgets/treelines.h"
#include "widgets/windowhelpers.h"
#include "workspace/groupeditor.h"
#include "workspace/projectdatamanager.h"
#include "workspace/recordnotespage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

int stored(const QString &name)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const int value = store.ReadInteger(name, -12345);
    store.CloseKey();
    return value;
}

QString storedText(const QString &name)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const QString value = store.ReadString(name, QStringLiteral("(none)"));
    store.CloseKey();
    return value;
}

} // namespace

// Save, Cancel and the title bar all store where the window was and the notes font; the
// next editor opens there with that font.
TEST(GroupEditorWindow, PlaceSizeAndNotesFontAreStoredByEveryWayOfClosing)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    enum class Close { Save, Cancel, TitleBar };
    const struct
    {
        Close close;
        QRect bounds;
        int fontSize;
        QColor fontColor;
    } cases[] = {
        {Close::Save, {20, 30, 500, 400}, 12, QColor(0, 0, 255)},
        {Close::Cancel, {40, 50, 520, 420}, 14, QColor(255, 0, 0)},
        {Close::TitleBar, {60, 70, 540, 440}, 16, QColor(0, 128, 0)},
    };
    const QString family = QStringLiteral("DejaVu Sans");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fontSize);
        TF_EditGroup editor(&f.w, {f.oak});
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        editor.setGeometry(c.bounds);
        const QPoint frame = editor.pos();
        editor.RTF_Editor->RTFEditor->SelectFont(family, c.fontSize, c.fontColor);
        switch (c.close) {
        case Close::Save:
            QTest::mouseClick(editor.B_Apply, Qt::LeftButton);
            break;
        case Close::Cancel:
            QTest::mouseClick(editor.B_Close, Qt::LeftButton);
            break;
        case Close::TitleBar:
            editor.close();
            break;
        }
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(stored(QStringLiteral("EditGroup_X1")), frame.x());
        EXPECT_EQ(stored(QStringLiteral("EditGroup_Y1")), frame.y());
        EXPECT_EQ(stored(QStringLiteral("EditGroup_X2")), c.bounds.width());
        EXPECT_EQ(stored(QStringLiteral("EditGroup_Y2")), c.bounds.height());
        EXPECT_EQ(storedText(QStringLiteral("EditGroupFontName")), family);
        EXPECT_EQ(stored(QStringLiteral("EditGroup_FontSize")), c.fontSize);
        EXPECT_EQ(stored(QStringLiteral("EditGroup_FontColor")), wincolor::fromQColor(c.fontColor));
    }
    TF_EditGroup next(&f.w, {f.pine});
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.size(), cases[2].bounds.size());
    const TRichTextEditor *notes = next.RTF_Editor->RTFEditor;
    EXPECT_EQ(notes->FontName, family);
    EXPECT_EQ(notes->FontSize, 16);
    EXPECT_EQ(notes->FontColor, QColor(0, 128, 0));
    next.reject();
    // The stored default size of 3 starts the notes at the notes editor's readable size.
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteInteger(QStringLiteral("EditGroup_FontSize"), 3);
        store.CloseKey();
    }
    {
        TF_EditGroup fresh(&f.w, {f.pine});
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        EXPECT_EQ(fresh.RTF_Editor->RTFEditor->FontSize, Globals().Settings.EditNotesFontSize);
        fresh.reject();
    }
}

// The members list shows the mean value's members in the record tree's columns (shown,
// width, order), with the tree's icons, colour boxes, font and selection colours.
TEST(GroupEditorWindow, MembersListAndSummaryTakeTheRecordTreesLook)
{
    Environment env;
    Globals().Settings.VSTSelectionBarColor = wincolor::rgb(10, 200, 30);
    Window f;
    f.o2->Color = wincolor::rgb(255, 0, 0);
    f.o1->Quality = 4;
    f.buildMean(f.oak, {f.o1, f.o2});
    QHeaderView *tree = f.rm->VST_Records->header();
    tree->hideSection(RecordColumn::Location);
    tree->resizeSection(RecordColumn::Species, 77);
    tree->moveSection(tree->visualIndex(RecordColumn::Colour), 1);
    tree->moveSection(tree->visualIndex(RecordColumn::QualityFlag), 2);

    TF_EditGroup editor(&f.w, {f.oak});
    editor.resize(760, 560);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.PCE->setCurrentIndex(1);
    QTreeView *members = editor.VST_Records;
    recordcolumns::expectTreeColumns(members, f.rm->VST_Records);
    TRecordListModel *model = editor.members();
    ASSERT_EQ(model->count(), 2);
    EXPECT_EQ(model->headerData(RecordColumn::Object, Qt::Horizontal).toString(),
              QStringLiteral("Object"));
    const int o1Row = model->recordAt(0)->Keycode == QStringLiteral("o1") ? 0 : 1;
    for (int column : {int(RecordColumn::Object), int(RecordColumn::QualityFlag)}) {
        const QVariant icon = model->data(model->index(o1Row, column), Qt::DecorationRole);
        EXPECT_FALSE(icon.value<QIcon>().isNull()) << "column " << column;
    }
    // The colour box of o2, painted red in its cell.
    QCoreApplication::processEvents();
    const QRect box = members->visualRect(model->index(1 - o1Row, RecordColumn::Colour));
    const QImage shot = members->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(box.center()), QColor(255, 0, 0));

    EXPECT_EQ(members->font().family(), RecManFontFamily());
    EXPECT_EQ(editor.M_GroupInfo->font().family(), RecManFontFamily());
    EXPECT_EQ(members->palette().color(QPalette::Inactive, QPalette::Highlight),
              QColor(10, 200, 30));
    ASSERT_EQ(editor.CB_Quality->count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(editor.CB_Quality->itemIcon(i).isNull()) << "quality marker " << i + 1;
    }
    editor.reject();
}

// A group is renamed in place in the group selection (a mean value's node renames its
// group); the project node can be neither renamed nor chosen.
TEST(GroupSelectionWindow, RenameInPlaceAndNoChoiceOfTheProject)
{
    Environment env;
    Window f;
    f.buildMean(f.pine, {f.p1});
    f.w.Changed = false;
    TF_SelGroup dialog(&f.w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto rename = [&dialog](TTreeNode *node, const QString &name) {
        dialog.selectNode(node);
        dialog.VST1->setFocus();
        QTest::keyClick(dialog.VST1, Qt::Key_F2);
        auto *editor = dialog.VST1->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view ends the edit once back in its event loop.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    rename(f.oak->Node, QStringLiteral("Quercus"));
    EXPECT_EQ(f.oak->Name, QStringLiteral("Quercus"));
    EXPECT_TRUE(f.w.Changed);
    const QModelIndex oakRow = f.rm->model()->indexOf(f.oak->Node, RecordColumn::Object);
    EXPECT_EQ(f.rm->model()->data(oakRow).toString(), QStringLiteral("Quercus"));
    TTreeNode *pineMean = f.tree.GetNode(f.pine->MeanValue.get());
    rename(pineMean, QStringLiteral("Pinus"));
    EXPECT_EQ(f.pine->Name, QStringLiteral("Pinus"));
    EXPECT_EQ(f.pine->MeanValue->Keycode, QStringLiteral("Pinus")) << "it followed the name";

    dialog.selectNode(f.tree.root());
    EXPECT_FALSE(dialog.B_Move->isEnabled());
    const QModelIndex project = dialog.VST1->currentIndex();
    EXPECT_FALSE(dialog.VST1->model()->flags(project) & Qt::ItemIsEditable);
    dialog.B_MoveClick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.SelectedGroup, nullptr);
    dialog.reject();
}

TEST(GroupSelectionWindow, TakesTheRecordTreesFontHeaderHeightAndTreeLines)
{
    Environment env;
    Window f;
    for (const bool lines : {true, false}) {
        Globals().Settings.RecManFontSize = lines ? 13 : 8;
        Globals().Settings.DisplayTreelines = lines;
        TF_SelGroup dialog(&f.w);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.VST1->font().family(), RecManFontFamily());
        EXPECT_EQ(dialog.VST1->font().pointSize(), Globals().Settings.RecManFontSize);
        EXPECT_EQ(dialog.VST1->header()->height(), Globals().Settings.RecManFontSize + 10);
        EXPECT_EQ(TreeLinesShown(dialog.VST1), lines);
        dialog.reject();
    }
}

// The groups show as a tree: a nested group stands indented below its parent, with the
// expander of a group that holds groups, and the tree lines follow the setting.
TEST(GroupSelectionWindow, NestedGroupsShowAsATreeWithLinesAsSet)
{
    Environment env;
    Window f;
    TGroup *inner = f.addGroup(f.oak->Node, QStringLiteral("Inner"));
    TGroup *deep = f.addGroup(inner->Node, QStringLiteral("Deep"));
    f.rm->refreshTree();
    QImage branches[2];
    for (const bool lines : {false, true}) {
        SCOPED_TRACE(lines ? "tree lines" : "no tree lines");
        Globals().Settings.DisplayTreelines = lines;
        TF_SelGroup dialog(&f.w);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTreeView *view = dialog.VST1;
        EXPECT_FALSE(view->isColumnHidden(view->treePosition()));
        const auto rectOf = [&](TTreeNode *node) {
            dialog.selectNode(node);
            const QModelIndex index = view->currentIndex();
            EXPECT_TRUE(view->isExpanded(index) || !view->model()->hasChildren(index));
            return view->visualRect(index);
        };
        const QRect project = rectOf(f.tree.root());
        const QRect oak = rectOf(f.oak->Node);
        const QRect innerRow = rectOf(inner->Node);
        const QRect deepRow = rectOf(deep->Node);
        const int step = view->indentation();
        EXPECT_EQ(oak.left() - project.left(), step);
        EXPECT_EQ(innerRow.left() - oak.left(), step);
        EXPECT_EQ(deepRow.left() - innerRow.left(), step);
        view->selectionModel()->clearSelection();
        view->setCurrentIndex({});
        QCoreApplication::processEvents();
        // The branch area left of the groups: the expanders of Oak and Inner are drawn there
        // (and with the setting, the lines).
        const QImage shot = view->viewport()->grab().toImage();
        const QRect area(0, oak.top(), deepRow.left(), deepRow.bottom() - oak.top() + 1);
        branches[lines] = shot.copy(area);
        const QColor base = view->palette().color(QPalette::Base);
        int drawn = 0;
        for (int y = 0; y < branches[lines].height(); ++y)
            for (int x = 0; x < branches[lines].width(); ++x)
                drawn += branches[lines].pixelColor(x, y) != base;
        EXPECT_GT(drawn, 10) << "expanders in the branch area";
        dialog.reject();
    }
    EXPECT_NE(branches[0], branches[1]) << "the tree lines show with the setting";
}

// "Move" ends 30 pixels left of the middle of the window and "Cancel" starts 30 pixels right
// of it, at every width the window takes.
TEST(GroupSelectionWindow, ButtonsStandAroundTheMiddle)
{
    Environment env;
    Window f;
    TF_SelGroup dialog(&f.w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_LE(dialog.width(), 1366);
    for (const int width : {dialog.minimumSizeHint().width(), 520, 900}) {
        SCOPED_TRACE(width);
        dialog.resize(width, 420);
        QCoreApplication::processEvents();
        ASSERT_EQ(dialog.width(), width);
        const QRect move(dialog.B_Move->mapTo(&dialog, QPoint(0, 0)), dialog.B_Move->size());
        const QRect cancel(dialog.B_Cancel->mapTo(&dialog, QPoint(0, 0)), dialog.B_Cancel->size());
        const QRect confirm(dialog.CB_Confirm->mapTo(&dialog, QPoint(0, 0)),
                            dialog.CB_Confirm->size());
        const int middle = dialog.width() / 2;
        EXPECT_NEAR(move.left() + move.width(), middle - 30, 1);
        EXPECT_NEAR(cancel.left(), middle + 30, 1);
        EXPECT_LT(confirm.right(), move.left()) << "\"Confirm\" stands left of them";
        EXPECT_EQ(move.top(), cancel.top());
    }
    dialog.reject();
}

// After a drop the record tree shows the moved nodes selected and nothing else; both views
// take the record tree's font.
TEST(ProjectDataManagerWindow, MovedNodesAreTheRecordTreesSelectionAfterADrop)
{
    Environment env;
    Globals().Settings.RecManFontSize = 12;
    Window f;
    f.select({f.node(f.loose)});
    TF_ProcComm window(&f.w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QTreeView *view : {window.VST1, window.VST2}) {
        EXPECT_EQ(view->font().pointSize(), 12);
        EXPECT_EQ(view->header()->height(), 22);
    }
    std::unique_ptr<QMimeData> drag(window.model1()->mimeData(
        {window.model1()->indexOf(f.node(f.o1), 0), window.model1()->indexOf(f.node(f.o3), 0)}));
    ASSERT_TRUE(window.VST1DragDrop(drag.get(), f.pine->Node));
    EXPECT_EQ(f.rm->selectedNodes(), (QList<TTreeNode *>{f.node(f.o1), f.node(f.o3)}));
    window.reject();
}
