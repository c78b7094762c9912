// Project files from elsewhere: cut off, not ours, or holding values that no writer of
// ours produces. Each gives its result code or a logged repair, never a crash or a hang.
#include "projectfixture.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "storage/projectfilereader.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace projectfixture;

namespace {

// Opens the bytes through the fixture with the default options; the returned Opened holds both the
// result code and the project.
std::unique_ptr<Opened> open(const QByteArray &bytes)
{
    return openBytes(bytes, options());
}

// Wraps body in the XML declaration, the root element and an empty PROJECT element, so each case
// writes only what follows the project.
QByteArray file(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DORVA_4_PROJECT_FILE><PROJECT/>" + body
           + "</DORVA_4_PROJECT_FILE>";
}

// Builds a RECORD with keycode R, the given attributes, an empty CDATA section and an empty
// HEADER, followed by the optional data versions.
QByteArray record(const QByteArray &attributes, const QByteArray &data = QByteArray())
{
    return "<RECORD Keycode=\"R\" " + attributes + "><![CDATA[]]><HEADER/>" + data
           + "</RECORD>";
}

// One data version with two tab-separated rings, so a record holding it has length 2.
const QByteArray kData = "<DATA Descriptor=\"d\"><![CDATA[1\t1\t0\t0\t1\t\r\n2\t1\t0\t0\t2\t\r\n]]>"
                         "</DATA>";

// Every object a load left behind can be used: it has a version and a valid active one.
void expectUsable(TProject &project, const TLoadedProject *loaded = nullptr)
{
    // Records hung in the tree are checked and, when loaded is given, also the records the load
    // kept outside it and each group's mean value.
    QList<TRecord *> records = project.Tree().allRecords();
    if (loaded) {
        for (const auto &r : loaded->records)
            records.append(r.get());
        for (const auto &g : loaded->groups)
            records.append(g->MeanValue.get());
    }
    for (TRecord *r : records) {
        // Each must hold at least one version and an active one whose lists are consistent.
        ASSERT_GE(r->versionCount(), 1);
        ASSERT_NE(r->DData(), nullptr);
        EXPECT_TRUE(r->DData()->listsConsistent());
    }
}

} // namespace

TEST(ProjectFileMalformed, CutOffFilesGive999AndStayUsable)
{
    TProject original;
    build(original);
    const QByteArray whole = saveBytes(original, options());
    QTemporaryDir dir;
    // Cut points advance by size/97 + 1 bytes, giving close to 97 prefixes from the empty file up
    // to 31 bytes short of the whole; a 9700-byte file steps by 101.
    for (qsizetype cut = 0; cut < whole.size() - 30; cut += whole.size() / 97 + 1) {
        Session capture;
        const QString path = dir.filePath(QStringLiteral("cut%1.d4p").arg(cut));
        writeFile(path, whole.left(cut));
        TProject project;
        TLoadedProject loaded;
        TSilentProgress progress;
        // Every prefix must give 999, and the project still takes the path as its filename.
        EXPECT_EQ(LoadProjectFile(project, path, loaded, progress, options()), 999) << cut;
        EXPECT_EQ(project.Filename, path);
        expectUsable(project, &loaded);
    }
}

TEST(ProjectFileMalformed, ForeignDocumentsGive999)
{
    // Empty input, plain text, raw bytes, a foreign root element and an unclosed PROJECT element
    // each give 999.
    const QByteArray cases[] = {
        QByteArray(),
        "not xml at all",
        "\x00\x01\x02\xff\xfe",
        "<?xml version=\"1.0\"?><OTHER_ROOT><PROJECT/><GRAPH/></OTHER_ROOT>",
        "<DORVA_4_PROJECT_FILE><PROJECT></DORVA_4_PROJECT_FILE>",
        // An external entity is never fetched.
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<DORVA_4_PROJECT_FILE><PROJECT Name=\"&e;\"/></DORVA_4_PROJECT_FILE>",
    };
    for (const QByteArray &bytes : cases) {
        Session capture;
        auto opened = open(bytes);
        EXPECT_EQ(opened->result, 999) << bytes.left(60).toStdString();
        // The DOCTYPE case declares an external entity naming a system file; the project name must
        // never take up text that file holds.
        EXPECT_FALSE(opened->project.Name.contains(QStringLiteral("root:")));
    }
}

TEST(ProjectFileMalformed, EntityExpansionEndsQuickly)
{
    QByteArray doc = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a0 \"xxxxxxxxxx\">";
    // Each entity a1 to a11 repeats the one below it eight times, so a11 would expand to 10 *
    // 8^11, about 86 billion characters.
    for (int i = 1; i < 12; ++i)
        doc += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                   .arg(i)
                   .arg(i - 1)
                   .toLatin1();
    doc += "]><DORVA_4_PROJECT_FILE><PROJECT Name=\"&a11;\"/></DORVA_4_PROJECT_FILE>";
    Session capture;
    auto opened = open(doc);
    // The load must not succeed on this document; the name check also catches an expansion that
    // was only partly carried out.
    EXPECT_NE(opened->result, 0);
    EXPECT_LT(opened->project.Name.size(), 1000000);
}

// Values our writer never writes: each is repaired, logged, and the project opens.
TEST(ProjectFileMalformed, HostileValuesAreRepairedAndLogged)
{
    // Each case gives the file body, a phrase the log must mention, and a check on the opened
    // project.
    struct Case
    {
        const char *name;
        QByteArray body;
        QString logged;
        std::function<void(TProject &)> check;
    };
    // Group number 0 at the top level, so the record case below names group 57 while only one
    // group exists.
    const QByteArray group = "<GROUP Name=\"G\" Owner=\"-1\"><![CDATA[]]><MVRECORD><DUMMY/>"
                             "</MVRECORD></GROUP>";
    // Active versions out of range drop to 0, the year offset is clamped to 1000000, panes past
    // three are dropped, heights are capped at 10000 and undecodable notes are kept as text.
    const std::vector<Case> cases = {
        {"active version above the versions", record("Owner=\"-1\" ActiveData=\"99\"", kData),
         "names the data version 99",
         [](TProject &p) { EXPECT_EQ(p.RecordList[0]->ActiveData, 0); }},
        {"negative active version", record("Owner=\"-1\" ActiveData=\"-5\"", kData),
         "names the data version -5",
         [](TProject &p) { EXPECT_EQ(p.RecordList[0]->ActiveData, 0); }},
        {"record without data", record("Owner=\"-1\""), "holds no data",
         [](TProject &p) {
             // Without any DATA element the record is given one empty version, so it stays usable.
             ASSERT_EQ(p.RecordList[0]->versionCount(), 1);
             EXPECT_EQ(p.RecordList[0]->DData()->length(), 0);
         }},
        {"record owner beyond the groups", group + record("Owner=\"57\"", kData),
         "refers to the group number 57",
         [](TProject &p) {
             // An owner that names no group hangs the record at the root.
             EXPECT_EQ(p.RecordList[0]->Node->parent(), p.Tree().root());
         }},
        {"group owner beyond the groups",
         "<GROUP Name=\"G\" Owner=\"12\"><![CDATA[]]><MVRECORD/></GROUP>",
         "refers to the group number 12",
         [](TProject &p) { EXPECT_EQ(p.GroupList[0]->Node->parent(), p.Tree().root()); }},
        {"group that is its own parent",
         "<GROUP Name=\"Self\" Owner=\"0\"><![CDATA[]]><MVRECORD/></GROUP>",
         "Self is its own parent group",
         [](TProject &p) { EXPECT_EQ(p.GroupList[0]->Node->parent(), p.Tree().root()); }},
        {"mean value version beyond its versions",
         "<GROUP Name=\"G\" Owner=\"-1\"><![CDATA[]]><MVRECORD ActiveData=\"7\"><DUMMY/>"
         "</MVRECORD></GROUP>",
         "names the data version 7",
         [](TProject &p) { EXPECT_EQ(p.GroupList[0]->MeanValue->ActiveData, 0); }},
        {"year far outside any calendar",
         record("Owner=\"-1\"", "<DATA Descriptor=\"d\" Offset=\"2147483000\"><![CDATA[1\t1\t0"
                                "\t0\t1\t\r\n]]></DATA>"),
         "is moved to 1000000",
         [](TProject &p) { EXPECT_EQ(p.RecordList[0]->DData()->Offset, 1000000); }},
        {"record flagged as a mean value", record("Owner=\"-1\" IsMeanValue=\"true\"", kData),
         "read as a plain record",
         [](TProject &p) { EXPECT_FALSE(p.RecordList[0]->IsMeanValue); }},
        {"coordinate system index outside the five",
         "<GRAPH><COORDINATESYSTEM Index=\"9\" XPos=\"5\"/></GRAPH>", "index 9",
         [](TProject &p) { EXPECT_EQ(p.Graphs.size(), 1u); }},
        {"more panes than a window shows",
         "<GRAPH/><GRAPH/><GRAPH/><GRAPH GraphType=\"1\"/><GRAPH/>", "more than 3 graphs",
         [](TProject &p) { EXPECT_EQ(p.Graphs.size(), 3u); }},
        {"pane taller than any screen", "<GRAPH GraphHeight=\"2000000000\"/>",
         "made 10000 pixels high",
         [](TProject &p) { EXPECT_EQ(p.Graphs[0].GraphHeight, 10000); }},
        {"damaged notes", record("Owner=\"-1\" Notes=\"%%%not base64\"", kData),
         "kept as stored",
         [](TProject &p) { EXPECT_EQ(p.RecordList[0]->Notes, QStringLiteral("%%%not base64")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session capture;
        auto opened = open(file(c.body));
        // Every case must still open with result 0; the whole log is printed when the phrase is
        // missing.
        ASSERT_EQ(opened->result, 0);
        EXPECT_TRUE(capture.mentions(c.logged)) << capture.log.join('\n').toStdString();
        c.check(opened->project);
        expectUsable(opened->project);
    }
}

TEST(ProjectFileMalformed, HugeCountsSizeNothing)
{
    Session capture;
    auto opened = open(
        "<?xml version=\"1.0\"?><DORVA_4_PROJECT_FILE><PROJECT Groups=\"2147483647\" "
        "Records=\"2147483647\"/>"
        + record("Owner=\"-1\" Length=\"2147483647\"", kData) + "</DORVA_4_PROJECT_FILE>");
    // The counts in the attributes size nothing; the record's length comes from the two rings
    // actually read.
    ASSERT_EQ(opened->result, 0);
    EXPECT_EQ(opened->project.RecordList[0]->DData()->length(), 2);
}

TEST(ProjectFileMalformed, ParentCirclesArePlacedWithoutHanging)
{
    // 0 -> 1 -> 2 -> 0, and 3 under 1: one link of the circle is cut.
    QByteArray body;
    // Group i names owners[i]: G0 under G1, G1 under G2 and G2 under G0 form a circle, and G3
    // hangs under G1.
    const int owners[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i)
        body += QStringLiteral("<GROUP Name=\"G%1\" Owner=\"%2\"><![CDATA[]]><MVRECORD/></GROUP>")
                    .arg(i)
                    .arg(owners[i])
                    .toLatin1();
    // The record sits under G2, inside the circle.
    body += record("Owner=\"2\"", kData);
    Session capture;
    auto opened = open(file(body));
    ASSERT_EQ(opened->result, 0);
    EXPECT_TRUE(capture.mentions("is its own parent group"));
    TProject &p = opened->project;
    int atRoot = 0;
    for (TGroup *g : p.GroupList) {
        ASSERT_NE(g->Node, nullptr) << g->Name.toStdString();
        atRoot += g->Node->parent() == p.Tree().root() ? 1 : 0;
    }
    // Cutting one link of the circle moves exactly one group to the root, and all four groups stay
    // in the tree.
    EXPECT_EQ(atRoot, 1);
    EXPECT_EQ(p.Tree().allGroups().size(), 4);
}

TEST(ProjectFileMalformed, TextXmlCannotHoldStillGivesAReadableFile)
{
    TProject project;
    auto r = std::make_unique<TRecord>();
    // Control characters, tabs, line breaks and the sequence that ends a CDATA section go into
    // keycode, location, header and ring text.
    r->Keycode = QStringLiteral("K\x02\x1b");
    r->Location = QStringLiteral("tab\there\r\nand lines");
    r->Header = {QStringLiteral("A=]]>"), QStringLiteral("B=]]]]>>"), QStringLiteral("C=\x7f\x0b")};
    r->version(0)->appendRing(5, 1, 0, 0, QStringLiteral("one\ntwo\r\x0c"));
    project.Tree().AddItem(project.Tree().root(), std::move(r));
    // The project is saved and opened again; every string must come back unchanged.
    const QByteArray bytes = saveBytes(project, options());
    Session capture;
    auto opened = open(bytes);
    ASSERT_EQ(opened->result, 0) << capture.log.join('\n').toStdString();
    TRecord *back = opened->project.RecordList.value(0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Keycode, QStringLiteral("K\x02\x1b"));
    EXPECT_EQ(back->Location, QStringLiteral("tab\there\r\nand lines"));
    EXPECT_EQ(back->Header,
              (QStringList{"A=]]>", "B=]]]]>>", QStringLiteral("C=\x7f\x0b")}));
    ASSERT_EQ(back->DData()->length(), 1);
    EXPECT_EQ(back->DData()->Info[0], QStringLiteral("one\ntwo\r\x0c"));
}

TEST(ProjectFileMalformed, AFailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.d4p"));
    TProject small;
    TSilentProgress progress;
    ASSERT_EQ(SaveProjectFile(small, path, false, progress, options()), 0);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    TProject big;
    build(big);
    // The disk "fills up" after a few kilobytes.
    Session capture;
    int result = 0;
    {
        // While full is in scope, file size is capped at a few kilobytes past the old file, so the
        // second save runs out of room partway through.
        FileSizeLimit full(rlim_t(old.size() + 4096));
        result = SaveProjectFile(big, path, false, progress, options());
    }

    // The save reports -1 and leaves big's Filename empty.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(big.Filename, QString());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The old file keeps its exact bytes, and no second file is left in the directory.
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}
