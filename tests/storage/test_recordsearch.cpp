/*
 * Tests record searching: RunRecordSearch adds the records matching a TRecordSearchCriteria to a
 * TRecordSearchResults list and returns how many it newly added, and ResolveSearchResults turns
 * that list back into records, dropping any no longer in the tree. Results accumulate across
 * calls, so tests clear the list before each independent search. The fixture adds records with a
 * key code, tick, ring count and end year and keeps them in insertion order. The last test feeds
 * resolved results to ReplaceInRecordField to change one header field in listed records only.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordfieldreplace.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/recordsearch.h"

#include <gtest/gtest.h>

namespace {

struct SearchFixture
{
    TProject project;
    TRecordTree &tree = project.Tree();
    // Insertion order, so tests can index records as they were added.
    QList<TRecord *> records;

    // Key codes with their ticks, lengths and end years.
    TRecord *add(const QString &keycode, bool ticked, int length, int endYear,
                 TTreeNode *under = nullptr)
    {
        auto r = std::make_unique<TRecord>();
        r->Keycode = keycode;
        EnsureRecordGUID(r.get());
        for (int i = 0; i < length; ++i)
            r->AddYear(float(10 + i), 1, 0, 0, QString(), false);
        // The date is set after the rings, so it is the record's end year; 50 rings ending in 1900
        // start in 1851.
        r->DData()->SetDate(endYear);
        TTreeNode *node = tree.AddItem(under, std::move(r));
        node->checked = ticked;
        records.append(GetNodeObjectAs<TRecord>(node));
        return records.last();
    }

    QStringList search(const TRecordSearchCriteria &c, TRecordSearchResults &results)
    {
        // No current group is passed, so the whole tree is searched.
        RunRecordSearch(tree, nullptr, c, results);
        QStringList keys;
        for (TRecord *r : ResolveSearchResults(tree, results))
            keys.append(r->Keycode);
        return keys;
    }
};

} // namespace

TEST(RecordSearch, CombinesCriteriaWithAndOrOr)
{
    Globals().reset();
    SearchFixture f;
    f.add(QStringLiteral("ABC1"), true, 50, 1900);
    f.add(QStringLiteral("XYZ2"), true, 80, 1950);
    f.add(QStringLiteral("abc3"), false, 120, 2000);
    f.add(QStringLiteral("QQQ4"), false, 30, 1800);

    TRecordSearchCriteria c;
    c.useKeycode = true;
    c.keycode = QStringLiteral("a");
    c.checked = true;
    TRecordSearchResults results;
    // "a" matches ABC1 and abc3 across case by default, and the default AND with checked drops the
    // unticked abc3.
    EXPECT_EQ(f.search(c, results), QStringList{QStringLiteral("ABC1")});

    // With OR, the checked XYZ2 joins the two key code matches.
    c.combineAnd = false;
    results.clear();
    EXPECT_EQ(f.search(c, results),
              (QStringList{QStringLiteral("ABC1"), QStringLiteral("XYZ2"), QStringLiteral("abc3")}));

    c = TRecordSearchCriteria{};
    c.useKeycode = true;
    c.keycode = QStringLiteral("abc");
    c.caseSensitive = true;
    results.clear();
    EXPECT_EQ(f.search(c, results), QStringList{QStringLiteral("abc3")});

    // Years: end year at least 1950 and length at most 100.
    c = TRecordSearchCriteria{};
    c.useDate = true;
    c.date = 1950;
    c.useLength = true;
    c.lengthAtLeast = false;
    c.length = 100;
    results.clear();
    // Default "at least" on the date keeps XYZ2 (1950) and abc3 (2000); length at most 100 then
    // drops abc3 with its 120 rings.
    EXPECT_EQ(f.search(c, results), QStringList{QStringLiteral("XYZ2")});
    c.dateAtLeast = false;
    c.date = 1900;
    results.clear();
    // End year at most 1900 finds ABC1 (1900) and QQQ4 (1800), both under 100 rings.
    EXPECT_EQ(f.search(c, results), (QStringList{QStringLiteral("ABC1"), QStringLiteral("QQQ4")}));

    // No criterion finds nothing.
    results.clear();
    EXPECT_EQ(RunRecordSearch(f.tree, nullptr, TRecordSearchCriteria{}, results), 0);
}

TEST(RecordSearch, SecondSearchListsEachRecordOnceAndCountsOnlyNewOnes)
{
    Globals().reset();
    SearchFixture f;
    f.add(QStringLiteral("A1"), false, 10, 1900);
    f.add(QStringLiteral("A2"), false, 10, 1900);
    f.add(QStringLiteral("B1"), false, 10, 1900);
    TRecordSearchCriteria c;
    c.useKeycode = true;
    c.keycode = QStringLiteral("A");
    TRecordSearchResults results;
    EXPECT_EQ(RunRecordSearch(f.tree, nullptr, c, results), 2);
    c.combineAnd = false;
    c.keycode = QStringLiteral("1");
    // The list is not cleared: "1" matches A1 and B1, but A1 is already listed, so only B1 counts
    // and the list holds three.
    EXPECT_EQ(RunRecordSearch(f.tree, nullptr, c, results), 1);
    EXPECT_EQ(results.size(), 3);
}

TEST(RecordSearch, ForgetsADeletedRecord)
{
    Globals().reset();
    SearchFixture f;
    f.add(QStringLiteral("A1"), false, 10, 1900);
    TRecord *gone = f.add(QStringLiteral("A2"), false, 10, 1900);
    f.add(QStringLiteral("A3"), false, 10, 1900);
    TRecordSearchCriteria c;
    c.useKeycode = true;
    c.keycode = QStringLiteral("A");
    TRecordSearchResults results;
    ASSERT_EQ(f.search(c, results).size(), 3);
    f.tree.takeNode(gone->Node); // freed with the node
    // Resolving also removes the freed record's entry from results, leaving two.
    const QList<TRecord *> left = ResolveSearchResults(f.tree, results);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.at(0)->Keycode, QStringLiteral("A1"));
    EXPECT_EQ(left.at(1)->Keycode, QStringLiteral("A3"));
    EXPECT_EQ(results.size(), 2);
}

TEST(RecordSearch, ScopeAndKindsAndRecordFacts)
{
    Globals().reset();
    SearchFixture f;
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("G");
    TGroup *g = group.get();
    TTreeNode *gNode = f.tree.AddItem(nullptr, std::move(group));
    TRecord *inside = f.add(QStringLiteral("IN"), false, 10, 1900, gNode);
    TRecord *outside = f.add(QStringLiteral("OUT"), false, 10, 1900);
    // IN gets one missing ring, OUT a second version and colour 255, so each fact criterion finds
    // exactly one record.
    inside->DData()->Data.PutItem(3, MissingRingValue);
    outside->CreateVersionCopy();
    outside->Color = 255;

    TRecordSearchCriteria c;
    c.missingRings = true;
    TRecordSearchResults results;
    EXPECT_EQ(f.search(c, results), QStringList{QStringLiteral("IN")});
    c = TRecordSearchCriteria{};
    c.multipleVersions = true;
    results.clear();
    EXPECT_EQ(f.search(c, results), QStringList{QStringLiteral("OUT")});
    c = TRecordSearchCriteria{};
    c.useColor = true;
    c.color = 255;
    results.clear();
    EXPECT_EQ(f.search(c, results), QStringList{QStringLiteral("OUT")});

    c = TRecordSearchCriteria{};
    c.unchecked = true;
    c.currentGroupOnly = true;
    results.clear();
    // Restricted to group G, only IN, unticked and inside G, is found.
    RunRecordSearch(f.tree, g, c, results);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(ResolveSearchResults(f.tree, results).first(), inside);
    c.currentGroupOnly = false;
    c.records = false;
    results.clear();
    EXPECT_EQ(RunRecordSearch(f.tree, g, c, results), 0) << "plain records not searched";
}

TEST(RecordSearch, HeaderReplaceChangesExactlyTheMatchingLines)
{
    Globals().reset();
    SearchFixture f;
    const QStringList header{QStringLiteral("Site=Oak Hill"), QStringLiteral("Owner=X-Lab"),
                             QStringLiteral("Remark=keep X")};
    for (const char *k : {"R1", "R2", "R3", "R4"}) {
        TRecord *r = f.add(QString::fromLatin1(k), false, 5, 1900);
        r->Header = header;
    }
    TRecordSearchCriteria c;
    c.useKeycode = true;
    c.keycode = QStringLiteral("R");
    TRecordSearchResults results;
    RunRecordSearch(f.tree, nullptr, c, results);
    results.removeLast(); // three records in the list, R4 outside it
    for (TRecord *r : ResolveSearchResults(f.tree, results))
        EXPECT_TRUE(ReplaceInRecordField(*r, QStringLiteral("owner"), QStringLiteral("x-lab"),
                                         QStringLiteral("Y-Lab"), false, false));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.records.at(i)->Header,
                  (QStringList{QStringLiteral("Site=Oak Hill"), QStringLiteral("Owner=Y-Lab"),
                               QStringLiteral("Remark=keep X")}));
    // R4 was left out of the list, so its header is unchanged.
    EXPECT_EQ(f.records.at(3)->Header, header);

    // Case sensitive: no match, nothing changes.
    TRecord *r1 = f.records.first();
    // Case sensitive, "y-lab" does not match "Y-Lab", so the call returns false.
    EXPECT_FALSE(ReplaceInRecordField(*r1, QStringLiteral("Owner"), QStringLiteral("y-lab"),
                                      QStringLiteral("Z"), true, false));
    // An empty result deletes the line; "don't care" replaces the whole field.
    EXPECT_TRUE(ReplaceInRecordField(*r1, QStringLiteral("Owner"), QStringLiteral("Y-Lab"),
                                     QString(), false, false));
    EXPECT_EQ(r1->Header, (QStringList{QStringLiteral("Site=Oak Hill"),
                                       QStringLiteral("Remark=keep X")}));
    // The key code is addressed by field name like a header key, and with "don't care" an empty
    // search text still replaces it.
    EXPECT_TRUE(ReplaceInRecordField(*r1, QStringLiteral("Keycode"), QString(),
                                     QStringLiteral("NEW"), false, true));
    EXPECT_EQ(r1->Keycode, QStringLiteral("NEW"));
}
