/*
 * Exercises the record model: TRecord with its data versions, the parallel value lists of
 * TDendroData, year and index lookups across year zero, valid-ring markers, record copying, GUIDs,
 * header key lines, drawing colours and the bounds checks of TIntList and TFloatList. Most tests
 * build a record with AddYear or fill and set the offset directly. Globals are reset around each
 * fixture test, because the year-zero setting and the program colours change what several lookups
 * return. The expectations serve as worked examples of each rule.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/treenode.h"
#include "model/wincolor.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class RecordTest : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
    void TearDown() override { Globals().reset(); }

    // Adds one ring per value, each with one member and nothing else, then sets the offset. The
    // first ring's internal year is the offset.
    static void fill(TRecord &r, std::initializer_list<double> values, int offset)
    {
        for (double v : values)
            r.AddYear(float(v), 1, 0, 0, QString(), false);
        r.DData()->Offset = offset;
    }
};

} // namespace

// A new record already holds one empty version, active and owned by the record, with colour -1
// meaning none set.
TEST_F(RecordTest, NewRecordHasOneEmptyOriginalVersion)
{
    TRecord r;
    ASSERT_EQ(r.versionCount(), 1);
    EXPECT_EQ(r.ActiveData, 0);
    EXPECT_EQ(r.Color, -1);
    EXPECT_EQ(r.DData()->Descriptor, QStringLiteral("Original data"));
    EXPECT_EQ(r.DData()->ParentRecord, &r);
    EXPECT_EQ(r.DData()->length(), 0);
    EXPECT_EQ(r.FirstDraggedRing, -1);
    EXPECT_TRUE(r.Visible);
}

TEST_F(RecordTest, AddAndDeleteYearKeepTheTenListsInStep)
{
    TRecord r;
    // The arguments map to value, members, ascending count, late wood and info. Every list,
    // BackupData included, grows by one ring per call.
    r.AddYear(120, 3, 2, 40, QStringLiteral("first"), false);
    r.AddYear(0, 1, 0, 0, QStringLiteral("Missing ring"), false);
    r.AddYear(95, 1, 0, 30, QString(), true);
    TDendroData *d = r.DData();
    ASSERT_TRUE(d->listsConsistent());
    EXPECT_EQ(d->Members.GetItem(0), 3);
    EXPECT_EQ(d->Ascending.GetItem(0), 2);
    EXPECT_DOUBLE_EQ(d->LateWood.GetItem(0), 40);
    EXPECT_DOUBLE_EQ(d->BackupData.GetItem(2), 95);
    EXPECT_TRUE(isMissingRing(d->Data.GetItem(1)));
    EXPECT_EQ(d->Weiser.GetItem(2), 0);

    r.DeleteYear(0, true);
    ASSERT_TRUE(d->listsConsistent());
    EXPECT_EQ(d->length(), 2);
    EXPECT_EQ(d->Info.at(0), QStringLiteral("Missing ring"));
    // Index 2 is past the end of a two-ring series. The throw must leave every list the same
    // length.
    EXPECT_THROW(r.DeleteYear(2, false), EListError);
    EXPECT_TRUE(d->listsConsistent());
}

// A version holding its values alone (a preview's reading), or its values with the counts
// and notes of a series that has them, is copied as it is and filled up as plain rings;
// what it holds stays.
TEST_F(RecordTest, CompletedListsKeepWhatTheVersionHolds)
{
    struct Case
    {
        const char *name;
        std::function<void(TDendroData &)> hold; // besides the values 120, 0, 95
        std::vector<int32_t> members;
        std::vector<int32_t> ascending;
        QStringList info;
    };
    const Case cases[] = {
        {"values alone", [](TDendroData &) {}, {1, 1, 1}, {1, 1, 1}, {"", "", ""}},
        {"values with counts and a note",
         [](TDendroData &d) {
             d.Members.values() = {3, 1, 2};
             d.Ascending.values() = {2, 0, 1};
             d.Info = QStringList{"", "Missing ring", ""};
         },
         {3, 1, 2},
         {2, 0, 1},
         {"", "Missing ring", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDendroData source;
        source.Data.values() = {120, 0, 95};
        c.hold(source);
        // The source holds only some lists, so it is not consistent before completion.
        ASSERT_FALSE(source.listsConsistent());
        // A copy holds what the version holds; completed, it is whole.
        TDendroData d;
        CopyDendroData(&source, &d);
        // completeLists fills what is missing: BackupData copies Data, Members and Ascending
        // become 1, Info becomes empty strings, the float lists and Weiser become 0. Lists the
        // source held, such as counts {3, 1, 2}, are kept.
        d.completeLists();
        ASSERT_TRUE(d.listsConsistent());
        EXPECT_EQ(d.BackupData.values(), d.Data.values());
        EXPECT_EQ(d.Members.values(), c.members);
        EXPECT_EQ(d.Ascending.values(), c.ascending);
        EXPECT_EQ(d.Info, c.info);
        for (const TFloatList *zero : {&d.LateWood, &d.Median, &d.Maximum, &d.Minimum})
            EXPECT_EQ(zero->values(), std::vector<double>(3, 0.0));
        EXPECT_EQ(d.Weiser.values(), std::vector<int32_t>(3, 0));
    }

    // A complete version stays as it is: an edited backup, late wood and signature years.
    TRecord r;
    r.AddYear(120, 3, 2, 40, QStringLiteral("first"), false);
    r.AddYear(95, 1, 0, 30, QString(), false);
    TDendroData *d = r.DData();
    d->BackupData.values() = {121, 96};
    d->Weiser.values() = {1, -1};
    // Every list is already full length, so nothing is overwritten, including a backup that
    // differs from Data.
    d->completeLists();
    EXPECT_EQ(d->BackupData.values(), (std::vector<double>{121, 96}));
    EXPECT_EQ(d->LateWood.values(), (std::vector<double>{40, 30}));
    EXPECT_EQ(d->Weiser.values(), (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(d->Members.values(), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(d->Info, (QStringList{"first", ""}));
}

TEST_F(RecordTest, YearLookupsAtTheEdges)
{
    TRecord r;
    fill(r, {10, 20, 30, 40, 50}, 1); // shown years 1..5 (UseYearZero off)
    struct Case
    {
        int year;
        double value;
        int index;
        int absolute;
    };
    // Offset 1 puts rings at years 1..5. Year -1, which comes just before 1 without year zero,
    // maps to absolute index -1, while GetIndexAtYear clamps it to 0. Year 6 is one past the end,
    // so both indices return the length 5. From year 7 on, the absolute index is -1 and the plain
    // index stays 5.
    const Case cases[] = {
        {-1, OutsideSeriesValue, 0, -1}, // the year before AD 1 is 1 BC: index -1
        {1, 10, 0, 0},
        {5, 50, 4, 4},
        {6, OutsideSeriesValue, 5, 5}, // just after the end: length comes back
        {7, OutsideSeriesValue, 5, -1},
        {3000, OutsideSeriesValue, 5, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(r.GetRingValueAtYear(c.year), c.value);
        EXPECT_EQ(r.GetIndexAtYear(c.year), c.index);
        EXPECT_EQ(r.GetAbsoluteIndexAtYear(c.year), c.absolute);
    }
}

TEST_F(RecordTest, YearLookupsAcrossYearZero)
{
    TRecord r;
    fill(r, {1, 2, 3, 4, 5, 6}, -2); // internal -2..3: shown -3,-2,-1,1,2,3
    EXPECT_EQ(r.GetStartYear(), -3);
    EXPECT_EQ(r.GetEndYear(), 3);
    // Internal year -1 is shown as -2, so shown -1 is internal 0, the third ring, value 3. Shown 1
    // is the fourth ring.
    EXPECT_EQ(r.GetRingValueAtYear(-1), 3);
    EXPECT_EQ(r.GetRingValueAtYear(1), 4);
    EXPECT_EQ(r.GetRingValueAtYear(-3), 1);
    // With year zero on, shown years equal internal ones, so the start is -2 and year 0 is the
    // third ring.
    Globals().Settings.UseYearZero = true;
    EXPECT_EQ(r.GetStartYear(), -2);
    EXPECT_EQ(r.GetRingValueAtYear(0), 3);
    EXPECT_EQ(r.GetRingValueAtYear(1), 4);
}

TEST_F(RecordTest, StartYearOfOffsetZeroIsOneBC)
{
    TRecord r;
    fill(r, {1, 2}, 0);
    // Internal year 0 is shown as -1 when year zero is off.
    EXPECT_EQ(r.GetStartYear(), -1);
}

TEST_F(RecordTest, ValidRingMarkers)
{
    TRecord r;
    fill(r, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1);
    TDendroData *d = r.DData();

    // Index 9, the last ring, is refused as first valid ring and leaves 0.
    d->SetFirstValidRing(d->length() - 1); // last ring cannot be the first valid one
    EXPECT_EQ(d->FirstValidRing(), 0);
    d->SetLastValidRing(2);
    d->SetFirstValidRing(3); // after the last valid ring: refused
    EXPECT_EQ(d->FirstValidRing(), 0);
    d->SetLastValidRing(0);
    EXPECT_EQ(d->LastValidRing(), 0);
    d->SetFirstValidRing(2);
    d->SetLastValidRing(1); // before the first: refused
    EXPECT_EQ(d->LastValidRing(), 0);
    d->SetLastValidRing(8);
    EXPECT_EQ(d->LastValidRing(), 8);
    // Setting the last ring, index 9, does not store 9. It clears the marker to 0, just as
    // SetLastValidRing(0) does.
    d->SetLastValidRing(9); // length - 1 is no marker
    EXPECT_EQ(d->LastValidRing(), 0);
    d->SetLastValidRing(8);

    // Markers move the shown span only when UseMarker is on; both marked rings count.
    EXPECT_EQ(d->StartYear(), 1);
    EXPECT_EQ(d->EndYear(), 10);
    d->UseMarker = true;
    // Offset 1 with first 2 and last 8 gives 1+2 = 3 and 1+8 = 9. Both marked rings belong to the
    // span.
    EXPECT_EQ(d->StartYear(), 3);
    EXPECT_EQ(d->EndYear(), 9);
    d->SetLastValidRing(0);
    // With no last marker, the span ends at the series date.
    EXPECT_EQ(d->EndYear(), d->Date());
}

TEST_F(RecordTest, MarkedSpanAcrossYearZero)
{
    TRecord r;
    fill(r, {1, 2, 3, 4, 5, 6, 7, 8}, -4); // internal -4..3, shown -5..-1, 1..3
    TDendroData *d = r.DData();
    d->UseMarker = true;
    // Index 5 is internal 1, so the start is 1. Index 6 is internal 2, so the end is 2.
    d->SetFirstValidRing(5); // internal 1 = AD 1
    d->SetLastValidRing(6);  // internal 2
    EXPECT_EQ(d->StartYear(), 1);
    EXPECT_EQ(d->EndYear(), 2);
    // Index 3 is internal -1, shown -2 with year zero off.
    d->SetFirstValidRing(3); // internal -1 = 2 BC
    EXPECT_EQ(d->StartYear(), -2);
}

TEST_F(RecordTest, VersionCopiesAndResets)
{
    TRecord r;
    fill(r, {10, 20, 30}, 1801);
    r.DData()->Dated = true;
    r.DData()->SapWood = 4;
    r.DData()->VerticalShift = 12;
    r.DData()->SetFirstValidRing(1);

    // The copy becomes active. It keeps offset, sapwood and markers, starts undated, and gets "
    // Modified" as its descriptor.
    const int copy = r.CreateVersionCopy();
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(r.ActiveData, 1);
    TDendroData *v = r.DData();
    EXPECT_EQ(v->Descriptor, QStringLiteral(" Modified"));
    EXPECT_EQ(v->ParentRecord, &r);
    EXPECT_FALSE(v->Dated);
    EXPECT_EQ(v->Offset, 1801);
    EXPECT_EQ(v->SapWood, 4);
    EXPECT_EQ(v->FirstValidRing(), 1);
    EXPECT_EQ(v->VerticalShift, 0); // shifts are not copied
    EXPECT_EQ(v->Data.values(), r.version(0)->Data.values());
    // The copy is independent of the original.
    v->Data.PutItem(0, 99);
    EXPECT_DOUBLE_EQ(r.version(0)->Data.GetItem(0), 10);

    r.CreateVersionCopy();
    ASSERT_EQ(r.ActiveData, 2);
    // ClearData(-1) drops every version and leaves one empty version still owned by the record.
    r.ClearData(-1);
    EXPECT_EQ(r.versionCount(), 1);
    EXPECT_EQ(r.ActiveData, 0);
    EXPECT_EQ(r.DData()->length(), 0);
    EXPECT_EQ(r.DData()->ParentRecord, &r);

    fill(r, {1, 2}, 5);
    // The reset leaves one version named "Original Data" (capital D), not the constructor's
    // "Original data".
    ResetDataVersions(&r);
    EXPECT_EQ(r.versionCount(), 1);
    EXPECT_EQ(r.DData()->Descriptor, QStringLiteral("Original Data"));
}

TEST_F(RecordTest, ClearDataOfOneVersionKeepsItsFacts)
{
    TRecord r;
    fill(r, {10, 20, 30}, 1801);
    r.DData()->SapWood = 7;
    // Clearing a single version removes its rings but keeps facts such as sapwood. An index past
    // the versions throws.
    r.ClearData(0);
    EXPECT_EQ(r.DData()->length(), 0);
    EXPECT_EQ(r.DData()->SapWood, 7);
    EXPECT_THROW(r.ClearData(3), EListError);
}

TEST_F(RecordTest, AssignRecordCopiesEverythingOrNothing)
{
    TRecord source;
    fill(source, {11, 0, 13}, -10);
    source.Keycode = QStringLiteral("ABC01");
    source.Species = QStringLiteral("QUSP");
    source.Header = {QStringLiteral("Site=Hill"), QStringLiteral("GUID={1}")};
    source.Color = wincolor::rgb(1, 2, 3);
    source.Lat = 47.5;
    source.CreateVersionCopy();
    source.DData()->Descriptor = QStringLiteral("Index");

    TRecord target;
    fill(target, {5}, 1);
    target.Keycode = QStringLiteral("keep");
    // A null source or target copies nothing and returns 0. The target keeps its keycode and ring.
    EXPECT_EQ(AssignRecord(nullptr, &target), 0);
    EXPECT_EQ(target.Keycode, QStringLiteral("keep"));
    EXPECT_EQ(target.DData()->length(), 1);
    EXPECT_EQ(AssignRecord(&source, nullptr), 0);

    // The copy brings every version, the active index and the descriptor. The active version's
    // parent is repointed to the target.
    EXPECT_EQ(AssignRecord(&source, &target), 1);
    EXPECT_EQ(target.Keycode, QStringLiteral("ABC01"));
    EXPECT_EQ(target.Header, source.Header);
    EXPECT_EQ(target.versionCount(), 2);
    EXPECT_EQ(target.ActiveData, 1);
    EXPECT_EQ(target.DData()->Descriptor, QStringLiteral("Index"));
    EXPECT_EQ(target.version(0)->Data.values(), source.version(0)->Data.values());
    EXPECT_EQ(target.DData()->ParentRecord, &target);
    EXPECT_EQ(target.Color, source.Color);
    EXPECT_DOUBLE_EQ(target.Lat, 47.5);
    // Copying onto itself loses nothing.
    CopyDataVersions(&target, &target);
    EXPECT_EQ(target.versionCount(), 2);
}

namespace {

// One field of a record: sets a value that differs from a new record's, and compares two
// records by it.
struct RecordField
{
    // The name is printed in failure messages to show which field broke.
    const char *name;
    std::function<void(TRecord &)> set;
    std::function<bool(const TRecord &, const TRecord &)> same;
};

// Builds a RecordField from a member pointer. The setter writes `value`, and the comparer checks
// that member for equality between two records.
template <typename T>
RecordField field(const char *name, T TRecord::*member, T value)
{
    return {name, [member, value](TRecord &r) { r.*member = value; },
            [member](const TRecord &a, const TRecord &b) { return a.*member == b.*member; }};
}

} // namespace

// A copy (clipboard, record lists, imports, the editor's backup) holds everything the
// record holds; its place in a tree and the windows on it stay the copy's own.
TEST_F(RecordTest, ACopyKeepsEveryFieldOfTheRecordButItsPlace)
{
    TGroup group;
    TRecord member;
    TTreeNode node;
    QObject window;
    // Fields that AssignRecord must copy from the source.
    const RecordField kept[] = {
        field("Keycode", &TRecord::Keycode, QStringLiteral("K1")),
        field("Location", &TRecord::Location, QStringLiteral("Hill")),
        field("Species", &TRecord::Species, QStringLiteral("QUSP")),
        field("GUID", &TRecord::GUID, QStringLiteral("{1}")),
        field("Waldkante", &TRecord::Waldkante, QStringLiteral("WK")),
        field("ImportLink", &TRecord::ImportLink, QStringLiteral("https://example.org/a.rwl")),
        field("Notes", &TRecord::Notes, QStringLiteral("{\\rtf1 n}")),
        field("Lat", &TRecord::Lat, 47.5),
        field("Lng", &TRecord::Lng, 9.25),
        field("Elevation", &TRecord::Elevation, 512.5),
        field("Quality", &TRecord::Quality, 7),
        field("ActiveData", &TRecord::ActiveData, 1),
        field("ValidVersionCopy", &TRecord::ValidVersionCopy, 1),
        field("Imported", &TRecord::Imported, 1),
        field("Color", &TRecord::Color, 0x123456),
        field("Header", &TRecord::Header, QStringList{"A=1", "B=2"}),
        field("Locked", &TRecord::Locked, true),
        field("IsChrono", &TRecord::IsChrono, true),
        field("IsMedian", &TRecord::IsMedian, true),
        field("ImageFileExists", &TRecord::ImageFileExists, true),
        field("Visible", &TRecord::Visible, false),
        field("Precision", &TRecord::Precision, true),
    };
    // Fields tied to where a record sits (group, tree node, selection, editor window). After
    // copying, these must still equal a fresh record's.
    const RecordField place[] = {
        field("Group", &TRecord::Group, &group),
        field("MemberList", &TRecord::MemberList, QList<TRecord *>{&member}),
        field("CopiedFrom", &TRecord::CopiedFrom, &member),
        field("Node", &TRecord::Node, &node),
        field("ParentNode", &TRecord::ParentNode, &node),
        field("Checked", &TRecord::Checked, true),
        field("Selected", &TRecord::Selected, true),
        field("IsMeanValue", &TRecord::IsMeanValue, true),
        field("Editor", &TRecord::Editor, QPointer<QObject>(&window)),
    };

    TRecord source;
    fill(source, {11, 12, 13}, 1900);
    source.CreateVersionCopy();
    for (const RecordField &f : kept)
        f.set(source);
    for (const RecordField &f : place)
        f.set(source);
    const TRecord fresh;
    TRecord copy;
    ASSERT_EQ(AssignRecord(&source, &copy), 1);
    for (const RecordField &f : kept) {
        // This guard fails if a case's value equals the default, which would make the copy check
        // below prove nothing.
        ASSERT_FALSE(f.same(source, fresh)) << f.name << ": the case sets nothing";
        EXPECT_TRUE(f.same(copy, source)) << f.name;
    }
    for (const RecordField &f : place)
        EXPECT_TRUE(f.same(copy, fresh)) << f.name;
}

TEST_F(RecordTest, BackupDataAndDivision)
{
    TRecord r;
    fill(r, {100, 200}, 1);
    r.DData()->Data.PutItem(0, 1.5);
    // SaveBackupData copies the current Data, 1.5, into BackupData. RestoreBackupData then brings
    // 1.5 back over the later 7.
    SaveBackupData(&r);
    EXPECT_DOUBLE_EQ(r.DData()->BackupData.GetItem(0), 1.5);
    r.DData()->Data.PutItem(0, 7);
    RestoreBackupData(&r);
    EXPECT_DOUBLE_EQ(r.DData()->Data.GetItem(0), 1.5);
    // Dividing by ten changes both Data and BackupData, so 200 becomes 20 in each, and sets
    // Precision.
    DivideRecordValuesByTen(&r);
    EXPECT_TRUE(r.Precision);
    EXPECT_DOUBLE_EQ(r.DData()->Data.GetItem(1), 20);
    EXPECT_DOUBLE_EQ(r.DData()->BackupData.GetItem(1), 20);
}

TEST(RecordGuid, FormatAndEnsure)
{
    // Random GUIDs: version 4, the RFC 4122 variant, in upper case with braces.
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-"
                                                 "[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
    const QString guid = NewGUIDString();
    EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(guid, NewGUIDString());
    // Unique across threads as well as within one; every hexadecimal digit of the random
    // part turns up in every place.
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    std::vector<QStringList> made(Threads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&made, t] {
                for (int i = 0; i < PerThread; ++i)
                    made[size_t(t)].append(NewGUIDString());
            });
        for (auto &t : threads)
            t.join();
    }
    QSet<QString> seen;
    // A braced GUID has 38 characters, so there is one set per position. Positions 1, 8, 10, 16,
    // 21, 25 and 36 are random hex digits. They skip the braces, the dashes, the fixed '4' at 15
    // and the variant digit at 20, and each must show all 16 digits.
    std::vector<QSet<QChar>> digitsAt(38);
    for (const QStringList &list : made) {
        for (const QString &g : list) {
            ASSERT_TRUE(form.match(g).hasMatch()) << g.toStdString();
            seen.insert(g);
            for (int i = 0; i < g.size(); ++i)
                digitsAt[size_t(i)].insert(g.at(i));
        }
    }
    EXPECT_EQ(seen.size(), Threads * PerThread);
    for (int i : {1, 8, 10, 16, 21, 25, 36})
        EXPECT_EQ(digitsAt[size_t(i)].size(), 16) << i;
    TRecord r;
    EnsureRecordGUID(&r);
    const QString first = r.GUID;
    EXPECT_FALSE(first.isEmpty());
    // A record that already has a GUID keeps it.
    EnsureRecordGUID(&r);
    EXPECT_EQ(r.GUID, first);
}

TEST(HeaderLines, GetAndSet)
{
    QStringList h{QStringLiteral("GUID={1}"), QStringLiteral("ID=7")};
    // Keys match in any letter case, but only as a whole key: "GUI" does not find "GUID".
    EXPECT_EQ(GetHeaderValue(h, QStringLiteral("id"), false), QStringLiteral("7"));
    EXPECT_EQ(GetHeaderValue(h, QStringLiteral("guid"), false), QStringLiteral("{1}"));
    EXPECT_EQ(GetHeaderValue(h, QStringLiteral("GUI"), false), QString()); // prefix is no key
    EXPECT_EQ(GetHeaderValue(h, QStringLiteral("missing"), false), QString());

    QStringList twice{QStringLiteral("A=1"), QStringLiteral("a=2")};
    QStringList set = twice;
    // The last matching line is set, and it takes the spelling passed in: "a=2" becomes "A=3".
    SetHeaderValue(set, QStringLiteral("A"), QStringLiteral("3"));
    EXPECT_EQ(set, (QStringList{QStringLiteral("A=1"), QStringLiteral("A=3")}));
    // An empty value for a key that is not present appends "B=".
    SetHeaderValue(set, QStringLiteral("B"), QString());
    EXPECT_EQ(set.last(), QStringLiteral("B="));
    SetHeaderValue(set, QStringLiteral("a"), QString()); // empty value deletes the last line
    EXPECT_EQ(set, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=")}));

    // The value of the first matching line is returned. Passing true removes every line with that
    // key, so both "A=1" and "a=2" go.
    EXPECT_EQ(GetHeaderValue(twice, QStringLiteral("A"), true), QStringLiteral("1"));
    EXPECT_TRUE(twice.isEmpty());

    // A value may itself hold '='.
    QStringList eq{QStringLiteral("Formula=a=b")};
    // The header is split at the first '=', and the third argument defaults to not removing.
    EXPECT_EQ(GetHeaderValue(eq, QStringLiteral("formula")), QStringLiteral("a=b"));
}

TEST_F(RecordTest, DrawingColourPrecedence)
{
    auto &c = Globals().ProgramColors;
    TProject project;
    TGroup group;
    TRecord r;
    r.Group = &group;
    group.Color = -1;
    // With neither the record nor the group coloured, ProgramColors[0] is used. A group colour
    // overrides it, and a record colour overrides the group.
    EXPECT_EQ(GetRecordColor(&project, &r), c[0]);
    group.Color = wincolor::rgb(9, 9, 9);
    EXPECT_EQ(GetRecordColor(&project, &r), group.Color);
    r.Color = wincolor::rgb(7, 7, 7);
    EXPECT_EQ(GetRecordColor(&project, &r), r.Color);

    r.Selected = true;
    // Selection wins over the record colour with no view argument or with 0. Views 3 and 4 keep
    // the record's own colour.
    EXPECT_EQ(GetRecordColor(&project, &r), c[ColorRole::Selected]);
    EXPECT_EQ(GetRecordColor(&project, &r, 0), c[ColorRole::Selected]);
    EXPECT_EQ(GetRecordColor(&project, &r, 3), r.Color); // skeleton plot keeps own colour
    EXPECT_EQ(GetRecordColor(&project, &r, 4), r.Color);

    project.Sample = &r;
    // The sample colour beats selection. The reference is checked after the sample, so a record
    // that is both gets the reference colour.
    EXPECT_EQ(GetRecordColor(&project, &r), c[ColorRole::Sample]);
    project.Reference = &r; // the reference test comes last
    EXPECT_EQ(GetRecordColor(&project, &r), c[ColorRole::Reference]);

    // An unlocked group's mean value: group colour, else its own, else the mean colour.
    TRecord *mean = group.MeanValue.get();
    group.Color = -1;
    // No project is passed. A mean value with no colours falls back to the mean-value colour, and
    // its own colour beats that. The group colour beats its own when the group is unlocked.
    EXPECT_EQ(GetRecordColor(nullptr, mean), c[ColorRole::MeanValue]);
    mean->Color = wincolor::rgb(1, 1, 1);
    EXPECT_EQ(GetRecordColor(nullptr, mean), mean->Color);
    group.Color = wincolor::rgb(2, 2, 2);
    mean->Color = -1;
    EXPECT_EQ(GetRecordColor(nullptr, mean), group.Color);
    group.Locked = true;
    group.Color = -1;
    // A locked group's mean value gets ProgramColors[0], not the mean-value colour.
    EXPECT_EQ(GetRecordColor(nullptr, mean), c[0]);
}

TEST(ValueLists, IndexErrorsAndDelete)
{
    TIntList l;
    EXPECT_THROW(l.Last(), EListError);
    EXPECT_THROW(l.First(), EListError);
    // Add returns the index of the new item. After Delete(0), the items move down, so 2 is first.
    EXPECT_EQ(l.Add(1), 0);
    EXPECT_EQ(l.Add(2), 1);
    EXPECT_EQ(l.Add(3), 2);
    l.Delete(0);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.First(), 2);
    EXPECT_EQ(l.Last(), 3);
    EXPECT_THROW(l.GetItem(2), EListError);
    EXPECT_THROW(l.GetItem(-1), EListError);
    EXPECT_THROW(l.PutItem(5, 1), EListError);
    EXPECT_THROW(l.Delete(2), EListError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);

    TFloatList f;
    f.Add(1.25);
    EXPECT_DOUBLE_EQ(f.Last(), 1.25);
    try {
        // The out-of-range error is caught as std::out_of_range, and its message ends with the bad
        // index.
        f.GetItem(4);
        FAIL();
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (4)");
    }
}
