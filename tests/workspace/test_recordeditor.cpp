// The record editor on a real project window, offscreen: editing rings and header lines,
// saving, cancelling, the page modes, versions, ring actions and the links it opens.
#include "model/catalogs.h"
#include "model/headerediting.h"
#include "model/recalcstatistics.h"
#include "stats/meanrefresh.h"
#include "workspace/createversiondialog.h"
#include "workspace/editringdialog.h"
#include "workspace/hemmenhofenheaderdialog.h"
#include "workspace/keyfieldmodel.h"
#include "workspace/recordeditor.h"
#include "workspace/ringtablemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include "test_recordmanager_window_fixture.h"

using namespace recwin;

namespace {

// What a record holds that the editor may change.
struct Snapshot
{
    QString keycode;
    QStringList header;
    int activeData = 0;
    // One list of ring widths per version, in DataList order, so an added or dropped version or
    // any changed ring makes two snapshots differ.
    QList<QList<double>> versions;
    // Only the active version's mean, read through DData(); the ring lists above cover every
    // version.
    float mean = 0;

    // Copies each ring by reading GetItem for every index below the version's length(), so the
    // snapshot holds plain values and no pointers into the record.
    static Snapshot of(const TRecord &r)
    {
        Snapshot s;
        s.keycode = r.Keycode;
        s.header = r.Header;
        s.activeData = r.ActiveData;
        for (const auto &v : r.DataList) {
            QList<double> rings;
            for (int i = 0; i < v->length(); ++i)
                rings.append(v->Data.GetItem(i));
            s.versions.append(rings);
        }
        s.mean = r.DData()->MeanValue;
        return s;
    }
    // Defaulted member-wise comparison: keycode, header lines, active index, every ring of every
    // version and the float mean must all match exactly, with no tolerance on the mean.
    bool operator==(const Snapshot &) const = default;
};

// Reads the rings of the group's mean value record through DData(), that is its active version, so
// tests can compare a mean before and after an edit by value.
QList<double> meanValues(const TGroup *group)
{
    QList<double> values;
    const TDendroData *d = group->MeanValue->DData();
    for (int i = 0; i < d->length(); ++i)
        values.append(d->Data.GetItem(i));
    return values;
}

// Appends a key field definition to the global catalog so the editor's key field model gets a row
// for it; the type is narrowed to quint8 and nothing here removes the entry again.
void addKeyfield(const char *name, int type)
{
    auto p = std::make_unique<THeaderProperty>();
    p->Name = QLatin1String(name);
    p->AType = quint8(type);
    Globals().KeyfieldCatalog.push_back(std::move(p));
}

// Types into a cell of the ring table through its editor, as the user does.
void typeIntoRing(TF_EditRecord *editor, int row, int column, const QString &text)
{
    // The ring table lies on the data page; that page is made current before a cell editor is
    // opened in the view.
    editor->PCE_Edit->setCurrentWidget(editor->TS_Data);
    const QModelIndex index = editor->ringModel()->index(row, column);
    editor->VST_Data->setCurrentIndex(index);
    // Opens the cell's delegate editor; the QLineEdit it creates is then found as a child of the
    // viewport.
    editor->VST_Data->edit(index);
    auto *line = editor->VST_Data->viewport()->findChild<QLineEdit *>();
    // An ASSERT in a void helper returns only from the helper; the calling test goes on with the
    // failure recorded.
    ASSERT_NE(line, nullptr);
    // Selecting all first makes the typed text replace the old value rather than add to it.
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // The delegate commits after the key, from the event loop.
    QCoreApplication::processEvents();
}

// Types into the value of a key field.
void typeKeyfield(TF_EditRecord *editor, const QString &key, const QString &text)
{
    // Finds the row by its key name and writes through setData on the Value column, which must
    // report success.
    TKeyfieldModel *model = editor->keyfieldModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->keyAt(row) == key) {
            ASSERT_TRUE(model->setData(model->index(row, TKeyfieldModel::Value), text));
            return;
        }
    }
    // Reached only when no row has the key: the test fails and names the missing key.
    FAIL() << key.toStdString();
}

void flushDeletes()
{
    // Runs pending deleteLater() calls now, so a QPointer to a closed editor turns null and tests
    // can check that closing freed it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A project whose record `a` lies in Inner, a group inside Outer; Inner's mean value is a
// member of Outer's.
//  project
//   └ Outer: Inner (mean of a, b), c
struct NestedMeans
{
    // Declared before the window so it is built first and torn down last, as members are destroyed
    // in reverse order.
    Environment env;
    Window f;
    TGroup *outer = nullptr;
    TGroup *inner = nullptr;
    TRecord *a = nullptr;
    TRecord *b = nullptr;
    TRecord *c = nullptr;

    NestedMeans()
    {
        outer = f.addGroup(f.tree.root(), QStringLiteral("Outer"));
        inner = f.addGroup(outer->Node, QStringLiteral("Inner"));
        a = f.add(inner->Node, series(QStringLiteral("a"), 1900, 30));
        b = f.add(inner->Node, series(QStringLiteral("b"), 1905, 30));
        c = f.add(outer->Node, series(QStringLiteral("c"), 1910, 30));
        // The tree is refreshed once all three records are in, before any mean is built from them.
        f.rm->refreshTree();
        // Inner's mean is built first; its node is then given a checked box before Outer's mean is
        // built, which the diagram above shows as Inner's mean taking part in Outer's next to c.
        f.buildMean(inner, {a, b});
        inner->Node->hasCheckBox = true;
        inner->Node->checked = true;
        f.buildMean(outer, {c});
    }

    // Creates and shows an editor on the single record r for the project window; tag picks its
    // pages and defaults to all of them.
    TF_EditRecord *open(TRecord *r, int tag = TF_EditRecord::AllPages)
    {
        TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {r}, tag, nullptr);
        editor->show();
        return editor;
    }
};

} // namespace

TEST(RecordEditor, CancelLeavesTheRecordAsItWas)
{
    NestedMeans p;
    addKeyfield("Site", keyfieldtype::Text);
    p.a->Header = {QStringLiteral("Site=North"), QStringLiteral("Import_Tucson=a.rwl")};
    // Taken before the editor opens, so every field it may touch can be compared after cancelling.
    const Snapshot before = Snapshot::of(*p.a);
    const QList<double> innerBefore = meanValues(p.inner);

    QPointer<TF_EditRecord> editor = p.open(p.a);
    p.env.questions.push(TModalResult::Yes); // make a version copy before editing
    editor->SB_EditData->click();
    // Yes added a second version and the edits below go into it; the final snapshot compare
    // therefore also proves that cancel dropped the copy.
    ASSERT_EQ(p.a->versionCount(), 2);
    typeIntoRing(editor, 3, TRingTableModel::RingWidth, QStringLiteral("555"));
    EXPECT_DOUBLE_EQ(p.a->DData()->Data.GetItem(3), 555); // the record follows at once
    typeKeyfield(editor, QStringLiteral("Site"), QStringLiteral("South"));
    editor->CB_Keycode->setEditText(QStringLiteral("renamed"));

    // The ring change already reached the record (checked above), so cancel has to restore the old
    // values, not just discard the editor's own state.
    editor->B_Cancel->click();
    flushDeletes();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(Snapshot::of(*p.a), before);
    // Inner's mean is back to its old values too, so no live edit stays folded into it.
    EXPECT_EQ(meanValues(p.inner), innerBefore);
    EXPECT_FALSE(p.f.w.Changed);
    // The record no longer points to an editor and has no drag range left, -1 being the unset
    // value.
    EXPECT_EQ(p.a->Editor, nullptr);
    EXPECT_EQ(p.a->FirstDraggedRing, -1);
}

TEST(RecordEditor, SaveMarksTheProjectChangedAndRecomputesEveryMeanAbove)
{
    NestedMeans p;
    addKeyfield("Site", keyfieldtype::Text);
    // The imported line sits between the key field and the free line here; the expected header
    // after saving shows the order the editor writes.
    p.a->Header = {QStringLiteral("Import_Tucson=a.rwl"), QStringLiteral("Site=North"),
                   QStringLiteral("free line")};
    const QList<double> innerBefore = meanValues(p.inner);
    const QList<double> outerBefore = meanValues(p.outer);

    QPointer<TF_EditRecord> editor = p.open(p.a);
    p.env.questions.push(TModalResult::No); // edit the original data
    editor->SB_EditData->click();
    typeIntoRing(editor, 7, TRingTableModel::RingWidth, QStringLiteral("900"));
    // Return commits the cell and moves the current cell one row down, from 7 to 8.
    EXPECT_EQ(editor->VST_Data->currentIndex().row(), 8); // on to the next ring
    typeKeyfield(editor, QStringLiteral("Site"), QStringLiteral("South"));
    // The free text box shows header lines that are neither key fields nor import lines; "free
    // line" stays and a second line is added.
    editor->M_AddHeader->setPlainText(QStringLiteral("free line\nsecond free line"));
    p.env.questions.push(TModalResult::Yes); // "You are about to change the original data"
    editor->B_Close->click();
    flushDeletes();
    ASSERT_TRUE(editor.isNull());
    // The last question asked is the one about changing original data, since No was chosen for a
    // version copy.
    EXPECT_TRUE(p.env.questions.asked.last().startsWith(QStringLiteral("You are about to change")));

    EXPECT_TRUE(p.f.w.Changed);
    EXPECT_DOUBLE_EQ(p.a->DData()->Data.GetItem(7), 900);
    // The imported line stays; the key field is written first.
    EXPECT_EQ(p.a->Header,
              (QStringList{QStringLiteral("Site=South"), QStringLiteral("Import_Tucson=a.rwl"),
                           QStringLiteral("free line"), QStringLiteral("second free line")}));
    // Statistics and both means came from the new ring: recomputing changes nothing more.
    const float mean = p.a->DData()->MeanValue;
    const QList<double> innerAfter = meanValues(p.inner);
    const QList<double> outerAfter = meanValues(p.outer);
    // Both means moved: the ring change reached Inner's mean and, through it as a member, Outer's.
    EXPECT_NE(innerAfter, innerBefore);
    EXPECT_NE(outerAfter, outerBefore);
    // Recomputing by hand from the saved state must change nothing, which shows that saving
    // already recomputed; a stale statistic or mean would differ here.
    RecalcStatistics(p.a);
    // Only Inner is refreshed by hand; Outer is still compared afterwards to catch any change.
    RefreshMeanvalue(p.f.tree, p.inner);
    EXPECT_FLOAT_EQ(p.a->DData()->MeanValue, mean);
    EXPECT_EQ(meanValues(p.inner), innerAfter);
    EXPECT_EQ(meanValues(p.outer), outerAfter);
}

TEST(RecordEditor, OriginalDataQuestionCancelledKeepsTheEditorOpen)
{
    NestedMeans p;
    QPointer<TF_EditRecord> editor = p.open(p.c);
    // No: edit the original data, without a version copy.
    p.env.questions.push(TModalResult::No);
    editor->SB_EditData->click();
    typeIntoRing(editor, 0, TRingTableModel::RingWidth, QStringLiteral("1"));
    p.env.questions.push(TModalResult::No); // Cancel the save
    editor->B_Close->click();
    flushDeletes();
    // Refusing the save question keeps the editor alive and shown, the ring edit stays live on the
    // record, and the project is not marked changed.
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_DOUBLE_EQ(p.c->DData()->Data.GetItem(0), 1);
    EXPECT_FALSE(p.f.w.Changed);
    editor->close(); // the window's own close button cancels too
    flushDeletes();
    EXPECT_TRUE(editor.isNull());
    // Once that close cancels, the live edit of ring 0 is undone.
    EXPECT_NE(p.c->DData()->Data.GetItem(0), 1);
}

TEST(RecordEditor, PagesFollowTheOpenersMode)
{
    Environment env;
    Window f;
    // Collects the tab titles in their shown order.
    const auto pages = [](TF_EditRecord *e) {
        QStringList names;
        for (int i = 0; i < e->PCE_Edit->count(); ++i)
            names << e->PCE_Edit->tabText(i);
        return names;
    };
    struct Case
    {
        int tag;
        QStringList expected;
    };
    // HeaderPages leaves out the ring data and info pages; NoRingData leaves out only the ring
    // data page.
    const Case cases[] = {
        {TF_EditRecord::AllPages, {"Header", "Ring width data", "Notes", "Info", "GIS data"}},
        {TF_EditRecord::HeaderPages, {"Header", "Notes", "GIS data"}},
        {TF_EditRecord::NoRingData, {"Header", "Notes", "Info", "GIS data"}},
    };
    for (const Case &c : cases) {
        TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, c.tag, nullptr);
        editor->show();
        // Streaming the tag names the failing case.
        EXPECT_EQ(pages(editor), c.expected) << c.tag;
        // The title carries the record's key code whatever the tag.
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit record o1"));
        editor->close();
        flushDeletes();
    }
}

TEST(RecordEditor, EditModeByRingsDatingAndAutoEdit)
{
    Environment env;
    Window f;
    // A record made with no rings at all.
    TRecord *empty = f.add(f.tree.root(), std::make_unique<TRecord>());
    // o2 is marked dated before the tree is refreshed, so its editor opens on a dated series.
    f.o2->DData()->Dated = true;
    f.rm->refreshTree();
    struct Case
    {
        TRecord *record;
        bool autoEdit;
        bool down;
        bool enabled;
    };
    // A record with no rings opens in edit mode even without AutoEdit; o1 does so only with
    // AutoEdit; dated o2 stays out of edit mode with the button disabled even with AutoEdit.
    const Case cases[] = {
        {empty, false, true, true}, // no rings: ready to take some
        {f.o1, false, false, true},
        {f.o1, true, true, true},
        {f.o2, true, false, false}, // dated: no data edits
    };
    for (const Case &c : cases) {
        // The global setting is changed for each case and not put back by the loop.
        Globals().Settings.AutoEdit = c.autoEdit;
        TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {c.record}, 0, nullptr);
        editor->show();
        EXPECT_EQ(editor->SB_EditData->isChecked(), c.down) << c.record->Keycode.toStdString();
        EXPECT_EQ(editor->SB_EditData->isEnabled(), c.enabled);
        // The warning panel is shown exactly when the edit button is disabled.
        EXPECT_EQ(!editor->P_Warning->isHidden(), !c.enabled);
        editor->close();
        flushDeletes();
    }
}

TEST(RecordEditor, VersionCopiesComeAndGoAndCancelRestoresThem)
{
    Environment env;
    Window f;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    // Stands in for the modal exec: checks that the version dialog offers "Modified" as key code,
    // renames it to "Trimmed" and accepts.
    editor->ExecDialog = [](QDialog *d) {
        auto *version = qobject_cast<TF_CreateVersionRecord *>(d);
        EXPECT_NE(version, nullptr);
        EXPECT_EQ(version->E_Keycode->text(), QStringLiteral("Modified"));
        version->E_Keycode->setText(QStringLiteral("Trimmed"));
        return int(QDialog::Accepted);
    };
    editor->show();
    // Adding a version also makes it the active one, at index 1.
    editor->SB_VersionListAdd->click();
    ASSERT_EQ(f.o1->versionCount(), 2);
    EXPECT_EQ(f.o1->ActiveData, 1);
    EXPECT_EQ(editor->CB_VersionList->currentText(), QStringLiteral("Trimmed"));
    EXPECT_TRUE(editor->SB_VersionListDelete->isEnabled());
    // Back to the first: its rings show, delete is refused there.
    editor->CB_VersionListChange(0);
    EXPECT_EQ(f.o1->ActiveData, 0);
    EXPECT_FALSE(editor->SB_VersionListDelete->isEnabled());
    // The combo is moved and its change handler called by hand, making version 1 active again so
    // it can be deleted.
    editor->CB_VersionList->setCurrentIndex(1);
    editor->CB_VersionListChange(1);
    // Confirms the delete question.
    env.questions.push(TModalResult::Yes);
    editor->SB_VersionListDelete->click();
    EXPECT_EQ(f.o1->versionCount(), 1);
    // A version added after the delete, so cancel has one to take away.
    editor->SB_VersionListAdd->click();
    EXPECT_EQ(f.o1->versionCount(), 2);
    // Cancel puts back the version list from opening time: one version with index 0 active, after
    // an add, a delete and another add.
    editor->B_Cancel->click();
    flushDeletes();
    EXPECT_EQ(f.o1->versionCount(), 1);
    EXPECT_EQ(f.o1->ActiveData, 0);
}

TEST(RecordEditor, DeletingRingsThroughTheTable)
{
    Environment env;
    Window f;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o3}, 0, nullptr);
    editor->show();
    // No: edit the original data.
    env.questions.push(TModalResult::No);
    editor->SB_EditData->click();
    TDendroData *d = f.o3->DData();
    const int n = d->length();
    // Widths of rings 3 to 5 are read before deleting, to check where the deleted widths end up.
    const double r3 = d->Data.GetItem(3), r4 = d->Data.GetItem(4), r5 = d->Data.GetItem(5);
    // Selecting rows 3 and 4 updates the ring count label and sets the record's drag range to the
    // same rows.
    editor->selectRings(3, 4);
    EXPECT_EQ(editor->L_NumRings->text(), QStringLiteral("%1 rings [2 selected]").arg(n));
    EXPECT_EQ(f.o3->FirstDraggedRing, 3);
    EXPECT_EQ(f.o3->LastDraggedRing, 4);
    // Two answers are queued: yes to deleting, then No to the "Next year" question.
    env.questions.push(TModalResult::Yes); // delete?
    env.questions.push(TModalResult::No);  // "Next year"
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_DeleteRing")));
    EXPECT_EQ(d->length(), n - 2);
    // After rings 3 and 4 go, the ring now at index 3 holds r3 + r4 + r5: the deleted widths were
    // added to the following ring.
    EXPECT_DOUBLE_EQ(d->Data.GetItem(3), r3 + r4 + r5);
    EXPECT_EQ(editor->ringModel()->rowCount(), n - 2);
    // The last ring with "Next year": just deleted.
    editor->selectRings(n - 3, n - 3);
    const double before = d->Data.GetItem(n - 4);
    env.questions.push(TModalResult::Yes);
    env.questions.push(TModalResult::No);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_DeleteRing")));
    EXPECT_EQ(d->length(), n - 3);
    EXPECT_DOUBLE_EQ(d->Data.GetItem(n - 4), before);
    // Closing the question leaves the rings alone.
    editor->selectRings(0, 0);
    env.questions.push(TModalResult::Yes);
    // Closing the second question leaves the length as it was, while trigger still reports the
    // action as run.
    env.questions.push(TModalResult::Cancel);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_DeleteRing")));
    EXPECT_EQ(d->length(), n - 3);
    editor->close();
    flushDeletes();
}

TEST(RecordEditor, RingActionsNeedTheEditModeAndARow)
{
    Environment env;
    Window f;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    editor->show();
    // Refreshes the action states first, as they are not updated by selection changes alone in
    // this check.
    const auto enabled = [editor](const char *name) {
        editor->updateDataActions();
        return editor->action(QLatin1String(name))->isEnabled();
    };
    // Outside edit mode inserting and adding are off, while copying works.
    EXPECT_FALSE(enabled("A_InsertRingBefore"));
    EXPECT_FALSE(enabled("A_AddMultipleRings"));
    EXPECT_TRUE(enabled("A_Copy"));
    env.questions.push(TModalResult::No);
    editor->SB_EditData->click();
    EXPECT_TRUE(enabled("A_AddMultipleRings"));
    // Edit mode alone enables adding at the end; inserting before a ring also needs a selected
    // row.
    EXPECT_FALSE(enabled("A_InsertRingBefore"));
    editor->selectRings(2, 2);
    EXPECT_TRUE(enabled("A_InsertRingBefore"));
    EXPECT_TRUE(enabled("A_DeleteRing"));
    // The cells take input only in the edit mode.
    EXPECT_TRUE(editor->ringModel()->flags(editor->ringModel()->index(0, TRingTableModel::Info)) &
                Qt::ItemIsEditable);
    EXPECT_FALSE(editor->ringModel()->flags(editor->ringModel()->index(0, TRingTableModel::Date)) &
                 Qt::ItemIsEditable);
    editor->close();
    flushDeletes();
}

TEST(RecordEditor, InsertingAndAddingRingsThroughTheRingDialog)
{
    Environment env;
    Window f;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o3}, 0, nullptr);
    TDendroData *d = f.o3->DData();
    const int n = d->length();
    const int end = f.o3->EndYear();
    int dialogs = 0;
    // Counts each dialog: the first is the insert dialog, the second and third set widths 42 and
    // 43, and the fourth is rejected, which ends the adding loop.
    editor->ExecDialog = [&](QDialog *dialog) {
        auto *ring = qobject_cast<TF_EditRing *>(dialog);
        EXPECT_NE(ring, nullptr);
        ++dialogs;
        if (dialogs == 1) {
            EXPECT_EQ(ring->windowTitle(), QStringLiteral("Insert ring after selection"));
            EXPECT_EQ(ring->E_RingInfo->text(), QStringLiteral("Ring inserted"));
            ring->SB_Meanvalue->click(); // the version's mean ring width
            return int(QDialog::Accepted);
        }
        if (dialogs <= 3) { // two rings added at the end, then cancelled
            ring->FE_RingWidth->setValue(40 + dialogs);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    editor->show();
    env.questions.push(TModalResult::No);
    editor->SB_EditData->click();
    editor->selectRings(5, 5);
    // Taken before the insert, so the new ring is compared against the mean of the rings as they
    // were; the compare is made as float.
    const double meanRing = d->MeanValue;
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_InsertRingAfter")));
    EXPECT_EQ(d->length(), n + 1);
    EXPECT_FLOAT_EQ(d->Data.GetItem(6), float(meanRing));
    EXPECT_EQ(d->Info.value(6), QStringLiteral("Ring inserted"));
    // The inserted ring, row 6 after selected row 5, becomes the selection.
    EXPECT_EQ(editor->selectedRings(), QList<int>{6});
    // The first year stays: the series now ends a year later.
    EXPECT_EQ(f.o3->EndYear(), end + 1);
    EXPECT_EQ(editor->ringModel()->cellText(6, TRingTableModel::Date).toInt(),
              f.o3->StartYear() + 6);

    // Adding goes on until a dialog is rejected: rings 42 and 43 land at n+1 and n+2 after the
    // earlier insert, giving four dialogs and n+3 rings.
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_AddMultipleRings")));
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(d->length(), n + 3);
    EXPECT_DOUBLE_EQ(d->Data.GetItem(n + 1), 42);
    EXPECT_DOUBLE_EQ(d->Data.GetItem(n + 2), 43);
    // The record's own check that its per-ring lists still agree after the inserts.
    EXPECT_TRUE(d->listsConsistent());
    editor->close();
    flushDeletes();
}

TEST(RecordEditor, RingMarkersAndSapwoodFromTheTable)
{
    Environment env;
    Window f;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    editor->show();
    TDendroData *d = f.o1->DData();
    const int n = d->length();
    // Markers are set without edit mode; the selected rows act as borders just outside the valid
    // range.
    editor->selectRings(3, 3);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_SetFirstValid")));
    editor->selectRings(n - 4, n - 4);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_SetLastValid")));
    EXPECT_TRUE(d->UseMarker);
    // With rows 3 and n-4 selected the valid range runs from 4 to n-5, and both selected rows
    // report being outside it.
    EXPECT_EQ(d->FirstValidRing(), 4);
    EXPECT_EQ(d->LastValidRing(), n - 5);
    EXPECT_TRUE(editor->ringModel()->outsideValidRange(3));
    EXPECT_FALSE(editor->ringModel()->outsideValidRange(4));
    EXPECT_TRUE(editor->ringModel()->outsideValidRange(n - 4));
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_SelectValidRegion")));
    EXPECT_EQ(editor->selectedRings().first(), 4);
    EXPECT_EQ(editor->selectedRings().last(), n - 5);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_ClearBothMarkers")));
    EXPECT_FALSE(d->UseMarker);

    // Setting the sapwood border needs edit mode, so it is switched on here.
    env.questions.push(TModalResult::No);
    editor->SB_EditData->click();
    // Row n-12 is ring number n-11 counted from 1, and rows n-12 to n-1 make the 12 sapwood rings
    // named in the question.
    editor->selectRings(n - 12, n - 12);
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_SetSapwood")));
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Set sapwood border at ring# %1 [12 sapwood rings]?").arg(n - 11));
    EXPECT_EQ(editor->FE_Sapwood->value(), 12);
    EXPECT_EQ(editor->ringModel()->firstSapwoodRing(), n - 12);
    editor->close();
    flushDeletes();
    // Cancelling puts the versions back as they were (new objects: `d` is gone).
    EXPECT_EQ(f.o1->DData()->SapWood, 0); // not saved
}

TEST(RecordEditor, CreatingARecordFromTheHighlightedRings)
{
    Environment env;
    Window f;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.loose}, 0, nullptr);
    editor->show();
    editor->selectRings(10, 14);
    // The new record is looked up by key code, "Partial " followed by the source's key code; rows
    // 10 to 14 give 5 rings ending at StartYear + 14.
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_CreateRecordFromSelection")));
    const QList<TRecord *> all = f.tree.allRecords();
    const auto part = std::find_if(all.begin(), all.end(), [](const TRecord *r) {
        return r->Keycode == QStringLiteral("Partial loose");
    });
    ASSERT_NE(part, all.end());
    EXPECT_EQ((*part)->DData()->length(), 5);
    EXPECT_EQ((*part)->EndYear(), f.loose->StartYear() + 14);
    editor->close();
    flushDeletes();
}

TEST(RecordEditor, CopyDataPutsTheSelectedRowsOnTheClipboard)
{
    Environment env;
    Window f;
    f.o1->DData()->Info[1] = QStringLiteral("frost");
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    editor->show();
    // Integers is checked, so ring widths are copied rounded.
    editor->CB_Integers->setChecked(true);
    editor->selectRings(1, 2);
    ASSERT_TRUE(editor->trigger(QStringLiteral("A_Copy")));
    const QStringList lines = editor->LastClipboardText.split(QLatin1Char('\n'));
    // A header line plus the two selected rows, with no line break after the last row.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Index\tPosition\tRingWidth\tLatewood\tReplication\t"
                                       "Ascending\tInfo"));
    // Row 1 shows index 2 counted from 1, year StartYear + 1, its rounded width, latewood 0,
    // replication 1, ascending 0 and its info text.
    EXPECT_EQ(lines[1], QStringLiteral("2\t%1\t%2\t0\t1\t0\tfrost")
                            .arg(f.o1->StartYear() + 1)
                            .arg(qRound(f.o1->DData()->Data.GetItem(1))));
    editor->close();
    flushDeletes();
}

TEST(RecordEditor, HeaderControlsTemplatesGuidAndKeyfieldClipboard)
{
    Environment env;
    Window f;
    addKeyfield("Collector", keyfieldtype::Text);
    auto t = std::make_unique<THeaderTemplate>();
    t->Name = QStringLiteral("Lab");
    t->NameValues = {QStringLiteral("Species="), QStringLiteral("LOCATION=Hill"),
                     QStringLiteral("Collector=Ann"), QStringLiteral("Project=P7")};
    Globals().HeaderTemplateCatalog.push_back(std::move(t));
    f.o1->Species = QStringLiteral("QUSP");
    f.o1->Header = {QStringLiteral("old free line")};
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    editor->show();
    EXPECT_EQ(editor->M_AddHeader->toPlainText(), QStringLiteral("old free line"));

    env.questions.push(TModalResult::Yes);
    // The template's empty Species= leaves the species alone, LOCATION=Hill fills the location,
    // and the Collector and Project lines replace the old free text.
    editor->SB_ApplyHeaderTemplate->click();
    EXPECT_EQ(env.questions.asked.last(), QStringLiteral("Apply template Lab?"));
    EXPECT_EQ(editor->CB_Species->currentText(), QStringLiteral("QUSP")); // empty: unchanged
    EXPECT_EQ(editor->CB_Location->currentText(), QStringLiteral("Hill"));
    EXPECT_EQ(editor->M_AddHeader->toPlainText(), QStringLiteral("Collector=Ann\nProject=P7"));

    // A GUID is replaced only when asked.
    const QString guid = editor->E_GUID->text();
    // No answer is queued here, and the GUID stays as it was.
    editor->SB_CreateGUID->click(); // answered No
    EXPECT_EQ(editor->E_GUID->text(), guid);
    env.questions.push(TModalResult::Yes);
    editor->SB_CreateGUID->click();
    EXPECT_NE(editor->E_GUID->text(), guid);
    // The new GUID is written in braces.
    EXPECT_TRUE(editor->E_GUID->text().startsWith(QLatin1Char('{')));

    typeKeyfield(editor, QStringLiteral("Collector"), QStringLiteral("Bob"));
    env.questions.push(TModalResult::No); // without the identification
    editor->copyKeyfieldsToClipboard();
    // Only the key field line is copied, without the identification.
    EXPECT_EQ(editor->LastClipboardText, QStringLiteral("Collector=Bob"));

    env.questions.push(TModalResult::Yes);
    editor->B_Close->click();
    flushDeletes();
    // Saving writes the template's location and the new GUID to the record, and the header holds
    // the lines from the free text box.
    EXPECT_EQ(f.o1->Location, QStringLiteral("Hill"));
    EXPECT_EQ(f.o1->Header,
              (QStringList{QStringLiteral("Collector=Ann"), QStringLiteral("Project=P7")}));
    EXPECT_NE(f.o1->GUID, guid);
}

// "Edit Hemmenhofen header" changes only what the user changed there: with "&Ok" and no
// change, or with "&Cancel", the editor's boxes and the saved record keep every value whole
// and the key code stays; a changed tree number builds the key code from the location and it.
TEST(RecordEditor, HemmenhofenHeaderChangesOnlyWhatTheUserChanged)
{
    const struct
    {
        const char *name;
        bool ok;
        const char *treeNo; // typed over the tree number, or none
        const char *keycode;
        const char *treeNoAfter;
    } cases[] = {
        {"Ok, nothing changed", true, nullptr, "o1", "1234567890123456"},
        {"Cancel", false, nullptr, "o1", "1234567890123456"},
        {"Ok, tree number changed", true, "17", "Unteruhldingen-Stollenwiesen 17", "17"},
    };
    for (const auto &c : cases) {
        // Names the case in any failure inside this loop pass.
        SCOPED_TRACE(c.name);
        Environment env;
        Window f;
        // Each case has its own environment and window, so the key fields are added again every
        // time.
        addKeyfield("KeyNo", keyfieldtype::Text);
        addKeyfield("TreeNo", keyfieldtype::Text);
        f.o1->Location = QStringLiteral("Unteruhldingen-Stollenwiesen");
        f.o1->Species = QStringLiteral("PINUSSYL");
        f.o1->Waldkante = QStringLiteral("WK waney");
        f.o1->Header = {QStringLiteral("KeyNo=12345678"), QStringLiteral("TreeNo=1234567890123456")};
        TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
        int asked = 0;
        // Stands in for the modal exec: shows the header dialog, types over the tree number if the
        // case gives one, clicks Ok or Cancel and returns the dialog's result.
        editor->ExecDialog = [&](QDialog *d) {
            auto *header = qobject_cast<TF_EditHemmenhofenHeader *>(d);
            EXPECT_NE(header, nullptr);
            if (!header)
                return int(QDialog::Rejected);
            ++asked;
            header->show();
            if (c.treeNo)
                header->E_Holznummer->setText(QLatin1String(c.treeNo));
            (c.ok ? header->B_Ok : header->B_Cancel)->click();
            return header->result();
        };
        editor->show();
        // Opens the header dialog through ExecDialog, exactly once.
        editor->BitBtn1->click();
        EXPECT_EQ(asked, 1);
        // The key code stays unless the tree number was changed, in which case it becomes the
        // location followed by the new number.
        EXPECT_EQ(editor->CB_Keycode->currentText(), QLatin1String(c.keycode));
        EXPECT_EQ(editor->CB_Location->currentText(), "Unteruhldingen-Stollenwiesen");
        EXPECT_EQ(editor->CB_Species->currentText(), "PINUSSYL");
        EXPECT_EQ(editor->CB_WaneyEdge->currentText(), "WK waney");
        editor->B_Close->click();
        flushDeletes();
        EXPECT_EQ(f.o1->Keycode, QLatin1String(c.keycode));
        EXPECT_EQ(f.o1->Location, "Unteruhldingen-Stollenwiesen");
        EXPECT_EQ(f.o1->Species, "PINUSSYL");
        EXPECT_EQ(f.o1->Waldkante, "WK waney");
        // The 16-digit tree number survives whole when untouched; typed "17" replaces it.
        EXPECT_EQ(f.o1->Header, (QStringList{QStringLiteral("KeyNo=12345678"),
                                             QStringLiteral("TreeNo=") + c.treeNoAfter}));
    }
}

TEST(RecordEditor, AProjectWindowThatGoesTakesItsEditorsFirst)
{
    Environment env;
    auto w = std::make_unique<TF_Project>(1);
    TRecord *r = GetNodeObjectAs<TRecord>(w->Project()->Tree().AddItem(
        w->Project()->Tree().root(), series(QStringLiteral("r"), 1900)));
    // Opens a non-modal editor through the project window; the call returns 0 here.
    EXPECT_EQ(w->editRecord(r, TF_EditRecord::AllPages, false), 0);
    QPointer<TF_EditRecord> editor = TF_EditRecord::EditorOf(r);
    ASSERT_FALSE(editor.isNull());
    // A second request only brings the open editor forward.
    w->editRecord(r, TF_EditRecord::AllPages, false);
    EXPECT_EQ(TF_EditRecord::EditorOf(r), editor.data());
    // Destroying the project window takes the editor with it, so the QPointer is null without
    // flushing deferred deletes.
    w.reset();
    EXPECT_TRUE(editor.isNull());
}

namespace {

// Records the addresses handed to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every address handed to the desktop, in the order it came.
    QList<QUrl> opened;
public slots:
    // The slot name must match the method name given to setUrlHandler, which calls it by that
    // name.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST(RecordEditor, OnlyWebAddressesAreOpened)
{
    Environment env;
    Window f;
    UrlRecorder recorder;
    // Handlers for all four schemes catch whatever the editor tries to open, so nothing reaches
    // the real desktop and a file or ftp address would show up in the list.
    for (const char *scheme : {"http", "https", "file", "ftp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    // Unregisters the handlers when the test ends, also when an ASSERT returns early.
    const auto cleanup = qScopeGuard([] {
        for (const char *scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    });
    // A file address as the import link, to check that it is not opened.
    f.o1->ImportLink = QStringLiteral("file:///etc/passwd");
    f.o1->Lat = 52.5;
    f.o1->Lng = 13.25;
    TF_EditRecord *editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    editor->show();
    EXPECT_TRUE(editor->L_Link->isEnabled());
    // Clicking a link with a file address opens nothing; a message naming the address is shown
    // instead.
    editor->L_Link->click();
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(env.questions.asked.last().contains(QStringLiteral("file:///etc/passwd")));

    // Stands in for the input box: checks caption, prompt and the current link, then answers with
    // an https address.
    editor->InputQuery = [](const QString &caption, const QString &prompt, const QString &text,
                            bool *ok) {
        EXPECT_EQ(caption, QStringLiteral("DORVA5"));
        EXPECT_EQ(prompt, QStringLiteral("Enter URL"));
        EXPECT_EQ(text, QStringLiteral("file:///etc/passwd"));
        *ok = true;
        return QStringLiteral("https://example.org/series/7");
    };
    editor->SB_EditLink->click();
    EXPECT_EQ(f.o1->ImportLink, QStringLiteral("https://example.org/series/7"));
    editor->L_Link->click();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://example.org/series/7")));

    // The map link is built as an https address from latitude and longitude written with ten
    // decimals.
    editor->SB_GMaps->click();
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[1].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(
        recorder.opened[1].toString().contains(QStringLiteral("52.5000000000,13.2500000000")));
    editor->close();
    flushDeletes();
}

TEST(RecordEditor, ProjectWindowStaysOpenWhileAnEditorIsOpen)
{
    Environment env;
    Window f;
    QPointer<TF_EditRecord> editor = TF_EditRecord::Create(&f.w, {f.o2}, 0, nullptr);
    editor->show();
    EXPECT_EQ(TF_EditRecord::EditorOf(f.o2), editor.data());
    EXPECT_EQ(editor->IsRecordEditedHere(f.o2), editor.data());
    EXPECT_EQ(editor->IsRecordEditedHere(f.o1), nullptr);
    // Closing the project window is refused while an editor is open, with a message asking to
    // close the editors first.
    EXPECT_FALSE(f.w.close());
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Please close all editor windows before proceeding!"));
    editor->close();
    flushDeletes();
    // HasOpenEditors must be set and report false once the editor is gone.
    EXPECT_TRUE(f.w.HasOpenEditors && !f.w.HasOpenEditors());
}

#include "test_recordeditor.moc"
