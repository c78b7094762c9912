/*
 * Tests in-place editing in the record tree of the group window. They cover which cells open an
 * editor by column, edit mode, node kind and lock state, and how clicks, Enter, Escape and loss of
 * focus end an edit. They also cover what each column writes back, and that adding nodes drops an
 * open edit. rm->editLink() is null whenever no edit is open, so each step opens one with EditNode
 * or a click, ends it with typeAndEnd, a combo choice, endEdit or a focus change, and then checks
 * both the record and that the link is null again.
 */
#include "test_graphmouse_fixture.h"

#include "model/catalogs.h"
#include "model/group.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodel.h"
#include "workspace/comboeditlink.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The group window, with ways to work its in-place editors.
struct Editing : graphmouse::GroupWindow
{
    // The SB_Edit button is the edit mode that WhichCellsOpenAnEditor shows gating the key code,
    // location, species and header columns.
    void setEditMode(bool on) { rm->SB_Edit->setChecked(on); }
    // Types into the open editor and ends it with a key.
    void typeAndEnd(const QString &text, Qt::Key key)
    {
        // An ASSERT inside this void helper only leaves the helper; the calling test goes on but
        // is marked failed.
        ASSERT_NE(rm->editLink(), nullptr);
        QWidget *editor = rm->editLink()->FEdit;
        // Text columns open a line edit and list columns a combo box; the text is set without key
        // presses, so only the final key ends the edit.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setEditText(text);
        QTest::keyClick(editor, key);
        // The short wait lets events queued by the key run before the test reads the record or the
        // edit link.
        QTest::qWait(5);
    }
    // Needs an open edit, since it dereferences editLink(); gives null when the open editor is a
    // line edit.
    QComboBox *combo() const { return qobject_cast<QComboBox *>(rm->editLink()->FEdit); }
};

} // namespace

TEST(InPlaceEdit, WhichCellsOpenAnEditor)
{
    Editing f;
    struct Case
    {
        int column;
        bool editMode;
        bool record, group, project;
    };
    // Each row gives a column and edit mode, then whether a loose record, a group and the project
    // root may edit that cell. Object needs edit mode for records and groups, Quality flag and
    // Version open without it, and Colour and Date never open.
    const Case cases[] = {
        {RecordColumn::Object, false, false, false, false},
        {RecordColumn::Object, true, true, true, false}, // the project shows its file name
        {RecordColumn::Location, true, true, false, false},
        {RecordColumn::Species, true, true, false, false},
        {RecordColumn::FirstHeaderColumn, true, true, false, false},
        {RecordColumn::LastHeaderColumn, true, true, false, false},
        {RecordColumn::Location, false, false, false, false},
        {RecordColumn::QualityFlag, false, true, true, false},
        {RecordColumn::Version, false, true, false, false},
        {RecordColumn::Colour, true, false, false, false},
        {RecordColumn::Date, true, false, false, false},
    };
    // The root node stands for the project's own row.
    TTreeNode *project = f.w.Project()->Tree().root();
    for (const Case &c : cases) {
        f.setEditMode(c.editMode);
        EXPECT_EQ(f.rm->VST_RecordsEditing(f.loose->Node, c.column), c.record) << c.column;
        EXPECT_EQ(f.rm->VST_RecordsEditing(f.oaks->Node, c.column), c.group) << c.column;
        EXPECT_EQ(f.rm->VST_RecordsEditing(project, c.column), c.project) << c.column;
    }
    // Refusing the project's Object cell while Display project filename is on asks a question,
    // recorded last in questions.asked.
    EXPECT_TRUE(f.questions.asked.last().startsWith(
        QStringLiteral("The option Display project filename is enabled.")));
    Globals().Settings.DisplayProjectFilename = false;
    // With the option off, the project row's name becomes editable.
    EXPECT_TRUE(f.rm->VST_RecordsEditing(project, RecordColumn::Object));

    // A locked record takes no edit at all, not even its quality flag.
    f.loose->Locked = true;
    // EditNode refuses every column of a locked record, including the quality flag that is
    // otherwise always editable.
    for (int column : {int(RecordColumn::Object), int(RecordColumn::QualityFlag),
                       int(RecordColumn::Version), int(RecordColumn::Species)})
        EXPECT_FALSE(f.rm->EditNode(f.loose->Node, column)) << column;
    EXPECT_EQ(f.rm->editLink(), nullptr);
    // Sending new text straight to a locked record also writes nothing.
    f.rm->VST_RecordsNewText(f.loose->Node, RecordColumn::Object, QStringLiteral("x"));
    EXPECT_EQ(f.loose->Keycode, QStringLiteral("loose"));
}

TEST(InPlaceEdit, AClickOnASelectedCellStartsEditingOnlyWithTheEditButtonDown)
{
    Editing f;
    QTreeView *view = f.rm->VST_Records;
    TRecordTreeModel *model = f.rm->model();
    const auto clickCell = [&](int column) {
        const QRect cell = view->visualRect(model->indexOf(f.loose->Node, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    // The quality column beside the key code, where the narrow dock shows it.
    QHeaderView *header = view->header();
    // The quality column is shown and moved beside the key code so both cells have a visible
    // rectangle to click.
    header->showSection(RecordColumn::QualityFlag);
    header->moveSection(header->visualIndex(RecordColumn::QualityFlag),
                        header->visualIndex(RecordColumn::Object) + 1);
    // Pauses longer than a double click between the clicks.
    clickCell(RecordColumn::Object); // selects the row
    QTest::qWait(450);
    EXPECT_EQ(f.rm->editLink(), nullptr) << "selecting never edits";
    clickCell(RecordColumn::Object);
    QTest::qWait(450);
    EXPECT_EQ(f.rm->editLink(), nullptr) << "the key code needs the edit button";
    // A click on the quality flag of the selected row opens its combo even with edit mode off.
    clickCell(RecordColumn::QualityFlag);
    QTest::qWait(450);
    ASSERT_NE(f.rm->editLink(), nullptr) << "the quality flag is always editable";
    EXPECT_EQ(f.rm->editLink()->FColumn, int(RecordColumn::QualityFlag));
    // The open editor is closed before edit mode changes, so the next click starts from no edit.
    f.rm->endEdit(false);
    f.setEditMode(true);
    QTest::qWait(450);
    clickCell(RecordColumn::Object);
    QTest::qWait(450);
    ASSERT_NE(f.rm->editLink(), nullptr);
    EXPECT_EQ(f.rm->editLink()->FColumn, int(RecordColumn::Object));
    f.rm->endEdit(false);
}

TEST(InPlaceEdit, EnterWritesTheRecordAndMovesDownEscapeKeepsIt)
{
    Editing f;
    f.setEditMode(true);
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::Object));
    auto *line = qobject_cast<QLineEdit *>(f.rm->editLink()->FEdit);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("o1"));
    // The whole key code is preselected, so typed text replaces it.
    EXPECT_EQ(line->selectedText(), QStringLiteral("o1"));
    f.typeAndEnd(QStringLiteral("Oak-01"), Qt::Key_Escape);
    EXPECT_EQ(f.o1->Keycode, QStringLiteral("o1"));
    EXPECT_FALSE(f.w.Changed);
    EXPECT_EQ(f.rm->editLink(), nullptr);

    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::Object));
    f.typeAndEnd(QStringLiteral("Oak-01"), Qt::Key_Return);
    EXPECT_EQ(f.o1->Keycode, QStringLiteral("Oak-01"));
    EXPECT_TRUE(f.w.Changed);
    // Return moves the current row down, from o1 to o2.
    EXPECT_EQ(f.rm->nodeAt(f.rm->VST_Records->currentIndex()), f.o2->Node) << "one row down";
    EXPECT_EQ(f.rm->model()->data(f.rm->model()->indexOf(f.o1->Node, 1)).toString(),
              QStringLiteral("Oak-01"));

    // Location and species from their lists; a new species is offered for the list.
    auto loc = std::make_unique<TLocation>();
    // The catalog's display name appears as the first entry of the location combo.
    loc->DisplayName = QStringLiteral("Hill");
    Globals().LocationCatalog.push_back(std::move(loc));
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::Location));
    ASSERT_NE(f.combo(), nullptr);
    EXPECT_EQ(f.combo()->itemText(0), QStringLiteral("Hill"));
    f.typeAndEnd(QStringLiteral("Hill"), Qt::Key_Return);
    EXPECT_EQ(f.o1->Location, QStringLiteral("Hill"));
    // No answers the question offering QUSP for the species list; the record still takes QUSP.
    f.questions.push(TModalResult::No);
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::Species));
    f.typeAndEnd(QStringLiteral("QUSP"), Qt::Key_Return);
    EXPECT_EQ(f.o1->Species, QStringLiteral("QUSP"));
    EXPECT_TRUE(f.questions.asked.last().contains(QStringLiteral("QUSP")));

    // Header columns write the header line of their name.
    Globals().AdditionalColumnNames =
        QStringList{QStringLiteral("Site"), QString(), QString(), QString(), QString(), QString()};
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::FirstHeaderColumn));
    f.typeAndEnd(QStringLiteral("North slope"), Qt::Key_Return);
    EXPECT_EQ(GetHeaderValue(f.o1->Header, QStringLiteral("Site")), QStringLiteral("North slope"));
    // The header is copied so the unnamed column's edit can be shown to change nothing.
    const QStringList header = f.o1->Header;
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::FirstHeaderColumn + 1));
    f.typeAndEnd(QStringLiteral("nameless"), Qt::Key_Return);
    EXPECT_EQ(f.o1->Header, header) << "a column without a name writes nothing";
}

TEST(InPlaceEdit, GroupsMeanValuesAndTheProjectName)
{
    Editing f;
    f.setEditMode(true);
    TTreeNode *groupNode = f.oaks->Node;
    ASSERT_TRUE(f.rm->EditNode(groupNode, RecordColumn::Object));
    f.typeAndEnd(QStringLiteral("Quercus"), Qt::Key_Return);
    EXPECT_EQ(f.oaks->Name, QStringLiteral("Quercus"));

    // Shown through its mean value, the key code goes to the mean and the group.
    f.w.Project()->Tree().showGroupAs(f.oaks, true);
    ASSERT_TRUE(f.rm->EditNode(groupNode, RecordColumn::Object));
    f.typeAndEnd(QStringLiteral("MQ1"), Qt::Key_Return);
    EXPECT_EQ(f.oaks->MeanValue->Keycode, QStringLiteral("MQ1"));
    EXPECT_EQ(f.oaks->MVKeycode, QStringLiteral("MQ1"));

    TTreeNode *project = f.w.Project()->Tree().root();
    Globals().Settings.DisplayProjectFilename = false;
    ASSERT_TRUE(f.rm->EditNode(project, RecordColumn::Object));
    f.typeAndEnd(QStringLiteral("Survey 7"), Qt::Key_Return);
    EXPECT_EQ(f.w.Project()->Name, QStringLiteral("Survey 7"));
    // Switched on while the editor was open: the name stays and the user learns why.
    ASSERT_TRUE(f.rm->EditNode(project, RecordColumn::Object));
    // The option is switched on after the editor opened, so the check happens when the text is
    // written, not when editing starts.
    Globals().Settings.DisplayProjectFilename = true;
    f.typeAndEnd(QStringLiteral("Other"), Qt::Key_Return);
    EXPECT_EQ(f.w.Project()->Name, QStringLiteral("Survey 7"));
    // This message's wording differs from the one checked when the edit is refused at open.
    EXPECT_TRUE(f.questions.asked.last().startsWith(
        QStringLiteral("The option \"Display Project filename\" is enabled.")));
}

TEST(InPlaceEdit, QualityFlagAndVersionChoice)
{
    Editing f;
    f.o1->Quality = 3;
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::QualityFlag));
    ASSERT_NE(f.combo(), nullptr);
    // Nine flags are offered; with Quality 3 the combo index is also 3, and choosing index 7 gives
    // Quality 7.
    EXPECT_EQ(f.combo()->count(), 9);
    EXPECT_EQ(f.combo()->currentIndex(), 3) << "the current flag is preselected";
    f.combo()->setCurrentIndex(7);
    QTest::keyClick(f.combo(), Qt::Key_Return);
    QTest::qWait(5);
    EXPECT_EQ(f.o1->Quality, 7);
    // Text that is no number sets the group's quality to 0.
    f.rm->VST_RecordsNewText(f.oaks->Node, RecordColumn::QualityFlag, QStringLiteral("x"));
    EXPECT_EQ(f.oaks->Quality, 0) << "not a number gives 0";

    // CreateVersionCopy leaves two versions with the copy (index 1) active.
    f.o1->CreateVersionCopy();
    ASSERT_EQ(f.o1->versionCount(), 2);
    ASSERT_EQ(f.o1->ActiveData, 1);
    int versionDialogs = 0;
    // The hook is replaced by a counter so choosing [Edit] opens no dialog.
    f.rm->VersionControlEdit = [&versionDialogs] { ++versionDialogs; };
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::Version));
    // One entry per version plus a trailing [Edit] entry, with the active version current.
    ASSERT_EQ(f.combo()->count(), 3);
    EXPECT_EQ(f.combo()->itemText(2), QStringLiteral("[Edit]"));
    EXPECT_EQ(f.combo()->currentIndex(), 1);
    // Activating an entry switches the active version and closes the edit at once, without Return.
    emit f.combo()->activated(0); // choosing ends the edit at once
    QTest::qWait(5);
    EXPECT_EQ(f.o1->ActiveData, 0);
    EXPECT_EQ(f.rm->editLink(), nullptr);
    ASSERT_TRUE(f.rm->EditNode(f.o1->Node, RecordColumn::Version));
    f.combo()->setCurrentIndex(2);
    emit f.combo()->activated(2);
    QTest::qWait(5);
    EXPECT_EQ(f.o1->ActiveData, 0) << "[Edit] keeps the active version";
    EXPECT_EQ(versionDialogs, 1);
    // A group has no versions, so its Version cell opens no editor.
    EXPECT_FALSE(f.rm->EditNode(f.oaks->Node, RecordColumn::Version));
}

TEST(InPlaceEdit, LeavingTheEditorKeepsTheTextATreeRebuildDropsIt)
{
    Editing f;
    f.setEditMode(true);
    // The window is made active first so that moving focus to FE_Sample takes focus away from the
    // open editor.
    f.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.w));
    ASSERT_TRUE(f.rm->EditNode(f.o2->Node, RecordColumn::Object));
    qobject_cast<QLineEdit *>(f.rm->editLink()->FEdit)->setText(QStringLiteral("o2b"));
    // Losing focus writes the typed text and ends the edit.
    f.rm->FE_Sample->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(f.o2->Keycode, QStringLiteral("o2b"));
    EXPECT_EQ(f.rm->editLink(), nullptr);

    // Nodes added while an editor is open: the edit is dropped, nothing written.
    ASSERT_TRUE(f.rm->EditNode(f.o2->Node, RecordColumn::Object));
    qobject_cast<QLineEdit *>(f.rm->editLink()->FEdit)->setText(QStringLiteral("lost"));
    // Adding a record rebuilds the tree; the open edit is dropped and its text is lost.
    f.add(QStringLiteral("new"), 1700);
    QTest::qWait(10);
    EXPECT_EQ(f.rm->editLink(), nullptr);
    EXPECT_EQ(f.o2->Keycode, QStringLiteral("o2b"));
}
