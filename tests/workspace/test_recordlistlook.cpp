// The record tree's look (font, header height, tree lines, selection colours) given to the
// program's lists of records by one helper, and kept after the settings change.
#include "test_recordmanager_window_fixture.h"

#include "base/settingsevents.h"
#include "model/wincolor.h"
#include "stats/ui/syncwindow.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordlistview.h"
#include "widgets/selectgroup.h"
#include "widgets/treelines.h"
#include "widgets/windowhelpers.h"
#include "workspace/groupeditor.h"
#include "workspace/recordeditor.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/versioncontrolwindow.h"

#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

QColor selectionBar(const QAbstractItemView *view, QPalette::ColorGroup group)
{
    return view->palette().color(group, QPalette::Highlight);
}

QColor selectionText(const QAbstractItemView *view)
{
    return view->palette().color(QPalette::Active, QPalette::HighlightedText);
}

QHeaderView *headerOf(QAbstractItemView *view)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return static_cast<QTableView *>(view)->horizontalHeader();
}

} // namespace

TEST(RecordListLook, EachLookGivesWhatItNamesToTreesAndTables)
{
    Globals().reset();
    TGlobalSettings &s = Globals().Settings;
    s.VSTSelectionBarColor = wincolor::rgb(200, 30, 40);
    s.VSTSelectionFontColor = wincolor::rgb(250, 250, 0);
    s.RecManFontSize = 14;
    s.DisplayTreelines = true;
    QStandardItemModel model(3, 3);
    QTreeView tree;
    QTableView table;
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(&tree), static_cast<QAbstractItemView *>(&table)})
        v->setModel(&model);
    const int plainSize = tree.font().pointSize();
    const struct
    {
        RecordListLook look;
        bool font, lines;
    } cases[] = {
        {RecordListLook::ColorsOnly, false, false},
        {RecordListLook::FontAndColors, true, false},
        {RecordListLook::Full, true, true},
    };
    for (const auto &c : cases) {
        for (QAbstractItemView *view :
             {static_cast<QAbstractItemView *>(&tree), static_cast<QAbstractItemView *>(&table)}) {
            SCOPED_TRACE(int(c.look));
            view->setFont(QFont());
            SetTreeLines(&tree, false);
            ApplyRecordListLook(view, c.look);
            EXPECT_EQ(selectionBar(view, QPalette::Active), QColor(200, 30, 40));
            EXPECT_EQ(selectionBar(view, QPalette::Inactive), QColor(200, 30, 40));
            EXPECT_EQ(selectionText(view), QColor(250, 250, 0));
            EXPECT_EQ(view->font().pointSize(), c.font ? 14 : plainSize);
            if (c.font) {
                EXPECT_EQ(view->font().family(), RecManFontFamily());
                EXPECT_EQ(headerOf(view)->height(), 24);
            }
            if (view == &tree) {
                EXPECT_EQ(TreeLinesShown(&tree), c.lines);
            }
        }
    }
}

TEST(RecordListLook, AKeptLookFollowsTheSettingsAndEveryShow)
{
    Globals().reset();
    TGlobalSettings &s = Globals().Settings;
    s.VSTSelectionBarColor = wincolor::rgb(1, 2, 3);
    s.RecManFontSize = 9;
    QTreeView tree;
    KeepRecordListLook(&tree, RecordListLook::FontAndColors);
    EXPECT_EQ(selectionBar(&tree, QPalette::Active), QColor(1, 2, 3));
    s.VSTSelectionBarColor = wincolor::rgb(4, 5, 6);
    s.RecManFontSize = 11;
    emit SettingsEvents().settingsApplied();
    EXPECT_EQ(selectionBar(&tree, QPalette::Active), QColor(4, 5, 6));
    EXPECT_EQ(tree.font().pointSize(), 11);
    s.RecManFontSize = 12; // as Ctrl + wheel in the record tree does
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    EXPECT_EQ(tree.font().pointSize(), 12);
    EXPECT_EQ(tree.header()->height(), 22);
}

// A list that takes another look later keeps that one alone, and the list and its parts
// are left as they were.
TEST(RecordListLook, ALaterKeptLookReplacesTheFirst)
{
    Globals().reset();
    TGlobalSettings &s = Globals().Settings;
    s.RecManFontSize = 9;
    TRecordListView list; // keeps the colours only, as every tool window's list
    const int plainSize = list.font().pointSize();
    const QObjectList partsBefore = list.children();
    KeepRecordListLook(&list, RecordListLook::FontAndColors);
    EXPECT_EQ(list.font().pointSize(), 9);
    EXPECT_EQ(list.children(), partsBefore) << "no second keeper";
    for (const QObject *child : list.children())
        if (const auto *part = qobject_cast<const QWidget *>(child)) {
            EXPECT_FALSE(part->paintingActive()) << part->metaObject()->className();
        }
    s.RecManFontSize = 13;
    emit SettingsEvents().settingsApplied();
    EXPECT_EQ(list.font().pointSize(), 13);
    KeepRecordListLook(&list, RecordListLook::ColorsOnly);
    list.setFont(QFont());
    s.RecManFontSize = 15;
    emit SettingsEvents().settingsApplied();
    EXPECT_EQ(list.font().pointSize(), plainSize);
}

// Every list of records the program shows takes the selection bar and text colours of the
// record tree, not only the record manager.
TEST(RecordListLook, TheProgramsRecordListsTakeTheSelectionColours)
{
    Environment env;
    Globals().Settings.VSTSelectionBarColor = wincolor::rgb(12, 34, 56);
    Globals().Settings.VSTSelectionFontColor = wincolor::rgb(210, 220, 230);
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    QPointer<TF_EditRecord> editor = TF_EditRecord::Create(&f.w, {f.o1}, 0, nullptr);
    TF_SearchRecords search(nullptr);
    TRecordListView list;
    TF_VersionControl versions;
    versions.PF = &f.w;
    versions.FillVersionControl(f.o1);
    versions.show();
    TF_SelGroup selection(&f.w);
    selection.show();
    TF_EditGroup group(&f.w, {f.oak});
    group.FormShow();
    const struct
    {
        const char *name;
        QAbstractItemView *view;
    } lists[] = {
        {"record manager", f.rm->VST_Records},
        {"record editor header", editor->VST_AddHeader},
        {"record editor rings", editor->VST_Data},
        {"record search", search.VST},
        {"Sync list", f.w.Sync->VST1},
        {"Sync tree", f.w.Sync->VST2},
        {"tool window list", &list},
        {"version control", versions.VST_Version},
        {"group selection", selection.VST1},
        {"group editor members", group.VST_Records},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(selectionBar(l.view, QPalette::Active), QColor(12, 34, 56));
        EXPECT_EQ(selectionBar(l.view, QPalette::Inactive), QColor(12, 34, 56));
        EXPECT_EQ(selectionText(l.view), QColor(210, 220, 230));
    }
    delete editor.data();
}
