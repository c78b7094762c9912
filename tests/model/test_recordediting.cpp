// The record editor's work on records, without the window: the header rebuilt on saving,
// key-field values, templates, the Hemmenhofen fields, ring and version edits.
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/headerediting.h"
#include "model/newrecord.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/ringediting.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class RecordEditing : public ::testing::Test
{
protected:
    // Globals are reset before and after every test, so settings such as program colours changed
    // by one test cannot leak into the next.
    void SetUp() override { Globals().reset(); }
    void TearDown() override { Globals().reset(); }

    // Catalog entries keep the order of the list. RebuildHeader and KeyFieldsClipboardText order
    // key fields by that order, which the expected headers below depend on.
    static TKeyfieldCatalog keyfields(std::initializer_list<std::pair<const char *, int>> list)
    {
        TKeyfieldCatalog catalog;
        for (const auto &[name, type] : list) {
            auto p = std::make_unique<THeaderProperty>();
            p->Name = QLatin1String(name);
            p->AType = quint8(type);
            catalog.push_back(std::move(p));
        }
        return catalog;
    }

    // Each value v becomes a ring with late wood v/4 and info "i0", "i1", …. That is why ring 20
    // carries late wood 5 and info "i1" in the partial-record test. With the default offset 1900,
    // ring index i is year 1900+i.
    static std::unique_ptr<TRecord> rings(std::initializer_list<double> values, int offset = 1900)
    {
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("K1");
        int i = 0;
        for (double v : values)
            r->AddYear(float(v), 1, 0, float(v / 4), QStringLiteral("i%1").arg(i++), false);
        r->DData()->Offset = offset;
        return r;
    }

    // Reads the ring widths of the active data through GetItem into a QList, so whole series can
    // be compared in one expectation.
    static QList<double> widths(const TDendroData &d)
    {
        QList<double> out;
        for (int i = 0; i < d.length(); ++i)
            out.append(d.Data.GetItem(i));
        return out;
    }
};

} // namespace

TEST_F(RecordEditing, RebuiltHeaderKeepsForeignLinesAndOrdersKeyFields)
{
    const TKeyfieldCatalog fields = keyfields({{"Site", 1}, {"Age", 2}, {"Bark", 3}});
    // An imported record: key fields out of order, an importer's line, a device line, a
    // free line, and a key field written twice (the first one counts).
    const QStringList edited{QStringLiteral("Import_Tucson=/data/x.rwl"),
                             QStringLiteral("age=120"),
                             QStringLiteral("free text"),
                             QStringLiteral("Site=North"),
                             QStringLiteral("ImageFile=/img/a.jpg"),
                             QStringLiteral("Age=7"),
                             QStringLiteral("Bark=")};
    // The expected lines show the rules. Key fields come first, in catalog order. "age=120", the
    // first Age line, wins over "Age=7" and is rewritten with the catalog spelling "Age". "Bark="
    // has no value and disappears. The Import_ and ImageFile lines stay in their order. The edited
    // free line is replaced by the memo's lines, and the memo's blank line is dropped.
    const QStringList header =
        RebuildHeader(edited, fields, QStringLiteral("free text\n\nsecond line"));
    EXPECT_EQ(header, (QStringList{QStringLiteral("Site=North"), QStringLiteral("Age=120"),
                                   QStringLiteral("Import_Tucson=/data/x.rwl"),
                                   QStringLiteral("ImageFile=/img/a.jpg"),
                                   QStringLiteral("free text"), QStringLiteral("second line")}));
}

TEST_F(RecordEditing, MemoKeyLinesSetTheirKeyInsteadOfDoubling)
{
    const TKeyfieldCatalog fields = keyfields({{"Site", 1}});
    const QStringList edited{QStringLiteral("Site=North"), QStringLiteral("Collector=Ann")};
    // A template applied again writes the same lines into the memo.
    QStringList header =
        RebuildHeader(edited, fields, QStringLiteral("Collector=Bob\r\nProject=P7\r\nsite=South"));
    // The memo's "site=South" replaces the Site key field in the first place, keeping the memo's
    // spelling. "Collector=Bob" replaces "Collector=Ann" instead of adding a second line.
    // "Project=P7" is appended. CRLF line ends split like LF.
    EXPECT_EQ(header, (QStringList{QStringLiteral("site=South"), QStringLiteral("Collector=Bob"),
                                   QStringLiteral("Project=P7")}));
    // Feeding the rebuilt header back in with the same memo keys must leave exactly one line per
    // key. This is the template-applied-twice case.
    header = RebuildHeader(header, fields, QStringLiteral("Collector=Bob\nProject=P7"));
    EXPECT_EQ(header.filter(QStringLiteral("Collector")).size(), 1);
    EXPECT_EQ(header.filter(QStringLiteral("Project")).size(), 1);
}

TEST_F(RecordEditing, FreeHeaderTextHoldsTheLinesWithoutEquals)
{
    // Only lines with no '=' count as free text. "B=" is a key line even though its value is
    // empty.
    EXPECT_EQ(FreeHeaderText({QStringLiteral("A=1"), QStringLiteral("note one"),
                              QStringLiteral("B="), QStringLiteral("note two")}),
              QStringLiteral("note one\nnote two"));
}

TEST_F(RecordEditing, TypedKeyFieldValuesByType)
{
    struct Case
    {
        int type;
        const char *typed;
        const char *stored;
    };
    const Case cases[] = {
        {keyfieldtype::Text, " as typed ", " as typed "},
        {keyfieldtype::Number, "12.5", "12.5"},
        {keyfieldtype::Number, "1e3", "1000"},
        {keyfieldtype::Number, "abc", "0"},
        {keyfieldtype::Boolean, "true", "TRUE"},
        {keyfieldtype::Boolean, "TrUe", "TRUE"},
        {keyfieldtype::Boolean, "yes", "FALSE"},
        {keyfieldtype::Boolean, "1", "FALSE"},
        // An empty entry clears the field whatever its kind.
        {keyfieldtype::Number, "", ""},
        {keyfieldtype::Boolean, "", ""},
    };
    for (const Case &c : cases) {
        // Text is stored as typed, spaces included. Numbers are parsed and rewritten, so "1e3"
        // becomes "1000" and unparsable input becomes "0". For booleans only "true", in any letter
        // case, gives TRUE; "yes" and "1" give FALSE.
        EXPECT_EQ(KeyFieldValueFromInput(c.type, QLatin1String(c.typed)), QLatin1String(c.stored))
            << c.type << " " << c.typed;
    }
}

TEST_F(RecordEditing, ClipboardTextWithAndWithoutIdentification)
{
    const TKeyfieldCatalog fields = keyfields({{"Site", 1}, {"Age", 2}});
    const QStringList header{QStringLiteral("Age=40"), QStringLiteral("Other=x")};
    TRecordIdentity id;
    id.keycode = QStringLiteral("K1");
    id.location = QStringLiteral("Loc");
    id.guid = QStringLiteral("{G}");
    id.sapwood = 12;
    id.pith = true;
    // With an identity, its lines come first and Pith is written as 1. Then follow the catalog key
    // fields present in the header: Site is absent and skipped, and Other is not in the catalog
    // and dropped. "Additional Header=" introduces the memo.
    EXPECT_EQ(KeyFieldsClipboardText(&id, header, fields, QStringLiteral("memo")),
              QStringLiteral("Keycode=K1\nLocation=Loc\nSapWood=12\nPith=1\nGUID={G}\nAge=40\n"
                             "Additional Header=\nmemo"));
    // Without an identity, only the key-field lines remain, joined by newlines with no trailing
    // newline.
    EXPECT_EQ(KeyFieldsClipboardText(nullptr, header, fields, QStringLiteral("memo")),
              QStringLiteral("Age=40"));
}

TEST_F(RecordEditing, TemplateFillsBoxesAndMemoAndSkipsEmptyValues)
{
    // Keys match in any letter case ("keycode", "SPECIES"). Empty values are skipped, so species
    // stays unset and "Empty=" never reaches the memo. Keys that fill no box become memo lines.
    const TTemplateApplication a = ApplyHeaderTemplate(
        {QStringLiteral("keycode=T-1"), QStringLiteral("SPECIES="), QStringLiteral("Location=Hill"),
         QStringLiteral("Collector=Ann"), QStringLiteral("Empty=")});
    EXPECT_EQ(a.keycode, QStringLiteral("T-1"));
    EXPECT_FALSE(a.species.has_value());
    EXPECT_EQ(a.location, QStringLiteral("Hill"));
    EXPECT_EQ(a.memoLines, QStringList{QStringLiteral("Collector=Ann")});
}

TEST_F(RecordEditing, TemplateNamesAreUniqueWithoutLetterCase)
{
    THeaderTemplateCatalog catalog;
    EXPECT_EQ(AddHeaderTemplate(catalog, QStringLiteral("Oak")), TTemplateNameResult::Done);
    EXPECT_EQ(AddHeaderTemplate(catalog, QStringLiteral("Pine")), TTemplateNameResult::Done);
    EXPECT_EQ(AddHeaderTemplate(catalog, QStringLiteral("OAK")), TTemplateNameResult::Exists);
    // An empty name is neither added nor reported as a clash.
    EXPECT_EQ(AddHeaderTemplate(catalog, QString()), TTemplateNameResult::Unchanged);
    ASSERT_EQ(catalog.size(), 2u);

    // Renaming to its own name is Unchanged. A clash with another template in any letter case is
    // Exists and keeps the old name. A case-only change of its own name is Done.
    EXPECT_EQ(RenameHeaderTemplate(catalog, 1, QStringLiteral("Pine")),
              TTemplateNameResult::Unchanged);
    EXPECT_EQ(RenameHeaderTemplate(catalog, 1, QStringLiteral("oak")), TTemplateNameResult::Exists);
    EXPECT_EQ(catalog[1]->Name, QStringLiteral("Pine"));
    EXPECT_EQ(RenameHeaderTemplate(catalog, 1, QStringLiteral("PINE")), TTemplateNameResult::Done);
    EXPECT_EQ(RenameHeaderTemplate(catalog, 1, QStringLiteral("Larch")), TTemplateNameResult::Done);
    // Lookup ignores letter case and returns the catalog index.
    EXPECT_EQ(FindHeaderTemplate(catalog, QStringLiteral("larch")), 1);
}

TEST_F(RecordEditing, HemmenhofenFieldsRoundTrip)
{
    auto r = rings({10, 20, 30});
    r->Keycode = QStringLiteral("New record");
    r->Location = QStringLiteral("Lakeside-Dwelling");
    r->Header = {QStringLiteral("KeyNo=1"), QStringLiteral("X=y"), QStringLiteral("keyno=2"),
                 QStringLiteral("TreeNo=5")};
    // The keycode "New record" is shown as empty. dc comes from the first KeyNo line, so "keyno=2"
    // is ignored. The lab code is the location cut to ten characters, "Lakeside-D". holznummer
    // comes from TreeNo.
    const THemmenhofenHeader shown = ReadHemmenhofenHeader(*r);
    EXPECT_TRUE(shown.keycode.isEmpty());
    EXPECT_EQ(shown.dc, QStringLiteral("1"));
    EXPECT_EQ(shown.labCode, QStringLiteral("Lakeside-D"));
    EXPECT_EQ(shown.holznummer, QStringLiteral("5"));

    // Nothing changed: nothing written, the location is not cut to its lab code.
    const QStringList header = r->Header;
    // Passing the same values as new and old makes the write a no-op. The header is untouched and
    // the full location survives, even though only its ten-character lab code was shown.
    WriteHemmenhofenHeader(*r, shown, shown);
    EXPECT_EQ(r->Header, header);
    EXPECT_EQ(r->Location, QStringLiteral("Lakeside-Dwelling"));

    THemmenhofenHeader h = shown;
    h.dc = QStringLiteral("77");
    h.holznummer = QString();
    h.holzart = QStringLiteral("QUSP");
    h.mark = true;
    h.splint = 14;
    h.waldkante = QStringLiteral("WK");
    // The expected header drops both KeyNo lines and the old TreeNo line. It keeps "X=y" and ends
    // with "KeyNo=77" and "TreeNo=", so a cleared holznummer is written with an empty value.
    // holzart, mark, splint and waldkante go to Species, Pith, SapWood and Waldkante. The location
    // stays because the lab code did not change.
    WriteHemmenhofenHeader(*r, h, shown);
    EXPECT_EQ(r->Header, (QStringList{QStringLiteral("X=y"), QStringLiteral("KeyNo=77"),
                                      QStringLiteral("TreeNo=")}));
    EXPECT_EQ(r->Location, QStringLiteral("Lakeside-Dwelling"));
    EXPECT_EQ(r->Species, QStringLiteral("QUSP"));
    EXPECT_TRUE(r->DData()->Pith);
    EXPECT_EQ(r->DData()->SapWood, 14);
    EXPECT_EQ(r->Waldkante, QStringLiteral("WK"));

    // A changed lab code becomes the location.
    h = ReadHemmenhofenHeader(*r);
    const THemmenhofenHeader before = h;
    h.labCode = QStringLiteral("Hornstaad");
    // Only a lab code that differs from `before` is written, and it then replaces the whole
    // location.
    WriteHemmenhofenHeader(*r, h, before);
    EXPECT_EQ(r->Location, QStringLiteral("Hornstaad"));
}

TEST_F(RecordEditing, SavingCopiesEditsAndStoresTheDefaultColourAsNone)
{
    const TKeyfieldCatalog fields = keyfields({{"Site", 1}});
    auto r = rings({10, 20});
    r->Header = {QStringLiteral("Site=Old"), QStringLiteral("Import_FH=a.fh"),
                 QStringLiteral("old free line")};
    r->Notes = QStringLiteral("{\\rtf1 keep}");
    TRecordEdits e;
    e.quality = 3;
    e.keycode = QStringLiteral("K2");
    e.species = QStringLiteral("QUSP");
    e.color = Globals().ProgramColors[0];
    e.sapwood = 12.5; // rounds half to even
    e.pith = true;
    e.waneyEdge = QStringLiteral("WK");
    e.header = {QStringLiteral("Site=New"), QStringLiteral("Import_FH=a.fh"),
                QStringLiteral("old free line")};
    e.memo = QStringLiteral("new free line");
    e.guid = QStringLiteral("{G}");
    // The colour equal to ProgramColors[0] is stored as -1. Sapwood 12.5 becomes 12. The RTF notes
    // are kept. The header is rebuilt: Site takes the new value, the import line stays, and the
    // old free line gives way to the memo.
    ApplyRecordEdits(*r, e, fields);
    EXPECT_EQ(r->Keycode, QStringLiteral("K2"));
    EXPECT_EQ(r->Quality, 3);
    EXPECT_EQ(r->Color, -1);
    EXPECT_EQ(r->DData()->SapWood, 12);
    EXPECT_TRUE(r->DData()->Pith);
    EXPECT_EQ(r->Notes, QStringLiteral("{\\rtf1 keep}"));
    EXPECT_EQ(r->Header, (QStringList{QStringLiteral("Site=New"), QStringLiteral("Import_FH=a.fh"),
                                      QStringLiteral("new free line")}));
    EXPECT_EQ(r->GUID, QStringLiteral("{G}"));

    // A mean value keeps its sapwood and waney edge and names its group.
    TGroup group;
    auto mean = rings({5, 6});
    mean->IsMeanValue = true;
    mean->Group = &group;
    mean->Waldkante = QStringLiteral("old");
    e.color = 0x0000FF;
    // For a mean value the keycode also names the group (MVKeycode). Waldkante and sapwood are not
    // applied, so sapwood stays 0 instead of 12. A colour other than the default is stored as
    // given.
    ApplyRecordEdits(*mean, e, fields);
    EXPECT_EQ(group.MVKeycode, QStringLiteral("K2"));
    EXPECT_EQ(mean->Waldkante, QStringLiteral("old"));
    EXPECT_EQ(mean->DData()->SapWood, 0);
    EXPECT_EQ(mean->Color, 0x0000FF);
}

TEST_F(RecordEditing, DeletingRingsMovesTheirSumWhereAsked)
{
    struct Case
    {
        QList<int> rows;
        TDeletedRingsTarget target;
        QList<double> left;
    };
    // With {1, 2} and NextRing, 20+30 = 50 is added to 40, giving 90. {2, 1} with PreviousRing
    // adds 50 to 10, giving 60, so the order of the rows does not matter. With {1, 3}, 20+40 = 60
    // goes to the ring after the last deleted one: 50+60 = 110. A target ring that does not exist
    // loses the sum. Indices outside 0..4 are skipped.
    const Case cases[] = {
        {{1, 2}, TDeletedRingsTarget::NextRing, {10, 90, 50}},
        {{2, 1}, TDeletedRingsTarget::PreviousRing, {60, 40, 50}},
        {{4}, TDeletedRingsTarget::NextRing, {10, 20, 30, 40}},      // no ring after the last
        {{0}, TDeletedRingsTarget::PreviousRing, {20, 30, 40, 50}},  // none before the first
        {{0, 4, 9, -1}, TDeletedRingsTarget::Nowhere, {20, 30, 40}}, // outside ignored
        {{1, 3}, TDeletedRingsTarget::NextRing, {10, 30, 110}},      // after the last of them
    };
    for (const Case &c : cases) {
        auto r = rings({10, 20, 30, 40, 50});
        const int offset = r->DData()->Offset;
        // The checks after deleting require the offset to stay the same, so the first year stays
        // put and later rings move one year earlier for each deletion.
        DeleteRings(*r->DData(), c.rows, c.target);
        EXPECT_EQ(widths(*r->DData()), c.left) << c.rows.size();
        EXPECT_TRUE(r->DData()->listsConsistent());
        EXPECT_EQ(r->DData()->Offset, offset);
    }
}

TEST_F(RecordEditing, InsertedRingKeepsFirstYearAndBackupWidth)
{
    auto r = rings({10, 20, 30});
    TRingValues ring;
    ring.ringWidth = 7;
    ring.info = QStringLiteral("Ring inserted");
    // Inserting at index 1 writes the width to both Data and BackupData. The offset is unchanged,
    // so the first year stays 1900 and the old last ring, now index 3, falls in 1903.
    InsertRing(*r->DData(), 1, ring);
    const TDendroData &d = *r->DData();
    EXPECT_EQ(widths(d), (QList<double>{10, 7, 20, 30}));
    EXPECT_DOUBLE_EQ(d.BackupData.GetItem(1), 7);
    EXPECT_EQ(d.Info.value(1), QStringLiteral("Ring inserted"));
    EXPECT_EQ(d.Offset, 1900);
    EXPECT_EQ(RingYear(d, 3, false), 1903);

    ring.ringWidth = 99;
    // SetRing changes only the working value. The backup keeps the original 10.
    SetRing(*r->DData(), 0, ring);
    EXPECT_DOUBLE_EQ(d.Data.GetItem(0), 99);
    EXPECT_DOUBLE_EQ(d.BackupData.GetItem(0), 10);
}

TEST_F(RecordEditing, RingYearsStepOverYearZeroAndIgnoreMarkers)
{
    // With offset -1, index i sits at internal year -1+i. Without year zero, internal years up to
    // 0 are shown one lower: index 0 is -2, index 1 is -1, index 2 is 1. With year zero, index 1
    // is 0.
    auto r = rings({1, 2, 3, 4, 5}, -1);
    TDendroData &d = *r->DData();
    // Markers are on and the first valid ring is 2, yet the numbering is unchanged. RingYear
    // counts from the first ring of the series.
    d.UseMarker = true;
    d.SetFirstValidRing(2);
    EXPECT_EQ(RingYear(d, 0, false), -2);
    EXPECT_EQ(RingYear(d, 1, false), -1);
    EXPECT_EQ(RingYear(d, 2, false), 1);
    EXPECT_EQ(RingYear(d, 2, true), 1);
    EXPECT_EQ(RingYear(d, 1, true), 0);
}

TEST_F(RecordEditing, MarkerRulesOfTheRingTable)
{
    auto r = rings({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    TDendroData &d = *r->DData();
    // Off: the first marker switches markers on without a last one.
    d.SetFirstAndLastValidRing(0, 6);
    // With markers off, a first marker switches them on. The stored first valid ring is 2 for
    // marker 1, and the earlier last ring 6 is dropped to 0.
    EXPECT_TRUE(SetFirstValidMarker(d, 1));
    EXPECT_TRUE(d.UseMarker);
    EXPECT_EQ(d.FirstValidRing(), 2);
    EXPECT_EQ(d.LastValidRing(), 0);
    // On, no last marker: the last one may go anywhere above the first.
    EXPECT_TRUE(SetLastValidMarker(d, 8));
    // Marker 8 stores last valid ring 7.
    EXPECT_EQ(d.LastValidRing(), 7);
    // On: the first must stay below the last, and the last above the first.
    EXPECT_FALSE(SetFirstValidMarker(d, 7));
    EXPECT_EQ(d.FirstValidRing(), 2);
    EXPECT_FALSE(SetLastValidMarker(d, 3));
    EXPECT_EQ(d.LastValidRing(), 7);
    // Clearing one keeps markers on; clearing both turns them off.
    ClearFirstValidMarker(d);
    EXPECT_TRUE(d.UseMarker);
    EXPECT_TRUE(SetFirstValidMarker(d, 5));
    EXPECT_EQ(d.FirstValidRing(), 6);
    ClearFirstValidMarker(d);
    ClearLastValidMarker(d);
    EXPECT_FALSE(d.UseMarker);

    // A last value of -1 leaves no last marker but still switches markers on.
    SetMarkersToRange(d, 3, -1);
    EXPECT_TRUE(d.UseMarker);
    EXPECT_EQ(d.FirstValidRing(), 3);
    EXPECT_EQ(d.LastValidRing(), 0);
    // First 0 and last 9 cover all ten rings, so markers are switched off.
    SetMarkersToRange(d, 0, 9); // the whole series: nothing to mark
    EXPECT_FALSE(d.UseMarker);
}

TEST_F(RecordEditing, PartialRecordFromARingRange)
{
    auto r = rings({10, 20, 30, 40, 50}, 1900);
    // Rings 1 to 3 inclusive are copied with their info and late wood. The keycode gets the
    // "Partial " prefix. The end year, 1903, is that of the original ring 3, and a mean value is
    // computed for the new record.
    auto part = RecordFromRingRange(*r, 1, 3);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Keycode, QStringLiteral("Partial K1"));
    EXPECT_EQ(widths(*part->DData()), (QList<double>{20, 30, 40}));
    EXPECT_EQ(part->DData()->Info.value(0), QStringLiteral("i1"));
    EXPECT_DOUBLE_EQ(part->DData()->LateWood.GetItem(0), 5);
    EXPECT_EQ(part->EndYear(), 1903);
    EXPECT_GT(part->DData()->MeanValue, 0);

    // The expected values show that the range -4..-1 yields all five rings and ends at the
    // original end year, 1904.
    auto tail = RecordFromRingRange(*r, -4, -1);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->DData()->length(), 5);
    EXPECT_EQ(tail->EndYear(), 1904);
    // A range whose start lies after its end yields no record.
    EXPECT_FALSE(RecordFromRingRange(*r, 4, 2));
}

TEST_F(RecordEditing, VersionCopiesAndTheirDeletion)
{
    auto r = rings({10, 20});
    // The copy becomes version 1, gets the descriptor, and is the active version for the
    // DeleteRings call below.
    EXPECT_EQ(AddVersionCopy(*r, QStringLiteral("Trimmed")), 1);
    EXPECT_EQ(r->DData()->Descriptor, QStringLiteral("Trimmed"));
    DeleteRings(*r->DData(), {0}, TDeletedRingsTarget::Nowhere);
    EXPECT_EQ(r->version(0)->length(), 2);
    // Version 0 cannot be deleted. Deleting the copy leaves one version and makes version 0 active
    // again.
    EXPECT_FALSE(DeleteVersion(*r, 0));
    EXPECT_TRUE(DeleteVersion(*r, 1));
    EXPECT_EQ(r->versionCount(), 1);
    EXPECT_EQ(r->ActiveData, 0);
}

TEST_F(RecordEditing, NewRecords)
{
    auto empty = NewEmptyRecord();
    EXPECT_EQ(empty->Keycode, QStringLiteral("New record"));
    EXPECT_FALSE(empty->GUID.isEmpty());
    EXPECT_EQ(empty->DData()->length(), 0);
    // With no rings, the end year reads 1.
    EXPECT_EQ(empty->EndYear(), 1);

    std::mt19937 generator(7);
    TNewRecordData data;
    data.random = true;
    data.length = 2000;
    data.date = 1990;
    // The generator is seeded, so the run is repeatable. Without set bounds, the integer parts of
    // the 2000 values span exactly 10..99. Every ring has one member, and the end year equals the
    // requested date.
    auto random = NewRecordWithData(data, generator);
    EXPECT_EQ(random->EndYear(), 1990);
    std::set<int> seen;
    for (int i = 0; i < random->DData()->length(); ++i) {
        const double v = random->DData()->Data.GetItem(i);
        seen.insert(int(v));
        EXPECT_EQ(random->DData()->Members.GetItem(i), 1);
    }
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 99);

    data.minValue = data.maxValue = 42;
    data.length = 5;
    auto flat = NewRecordWithData(data, generator);
    // Equal bounds leave only one possible value.
    EXPECT_EQ(widths(*flat->DData()), (QList<double>{42, 42, 42, 42, 42}));

    data.random = false;
    data.value = -5;
    data.keycode = QStringLiteral("F");
    // A fixed value of -5 is stored as 0 in every ring, and the given keycode is used.
    auto fixed = NewRecordWithData(data, generator);
    EXPECT_EQ(fixed->Keycode, QStringLiteral("F"));
    EXPECT_EQ(widths(*fixed->DData()), (QList<double>{0, 0, 0, 0, 0}));
}
