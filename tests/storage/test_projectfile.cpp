// The project file written and read back: whole projects, single values and the
// old-format elements of earlier files.
#include "projectfixture.h"
#include "testsupport.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "storage/projectfilereader.h"
#include "storage/projectfiletext.h"

#include <QDir>
#include <QTemporaryDir>

#include <QScopeGuard>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace projectfixture;

namespace {

// The first line where two documents differ, with its neighbour; empty when equal.
std::string firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Both documents are split at LF, so a CR stays at the end of each line. value() gives an
    // empty line past the end of the shorter document, so extra trailing lines still count as a
    // difference.
    const QList<QByteArray> la = a.split('\n');
    const QList<QByteArray> lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QByteArray x = la.value(i), y = lb.value(i);
        if (x == y)
            continue;
        // k is the length of the common prefix. The excerpt starts up to 120 characters before it
        // and runs 240 characters, so the differing spot sits near the middle even on very long
        // lines.
        qsizetype k = 0;
        while (k < x.size() && k < y.size() && x[k] == y[k])
            ++k;
        const qsizetype from = std::max<qsizetype>(0, k - 120);
        return "line " + std::to_string(i + 1) + ":\n" + x.mid(from, 240).toStdString()
               + "\n---\n" + y.mid(from, 240).toStdString();
    }
    return a == b ? std::string() : std::string("differ");
}

QByteArray minimalFile(const QByteArray &body)
{
    // Wraps a hand-written body in the XML declaration and the root element, so tests can feed
    // small files straight to the reader.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DORVA_4_PROJECT_FILE>" + body
           + "</DORVA_4_PROJECT_FILE>";
}

TRecord *recordByKeycode(TProject &p, const QString &keycode)
{
    // Linear search that returns the first record with this key code, or null when none matches.
    for (TRecord *r : p.Tree().allRecords()) {
        if (r->Keycode == keycode)
            return r;
    }
    return nullptr;
}

TGroup *groupByName(TProject &p, const QString &name)
{
    // Linear search through the group list that returns the first group with this name, or null.
    for (TGroup *g : p.GroupList) {
        if (g->Name == name)
            return g;
    }
    return nullptr;
}

} // namespace

TEST(ProjectFileRoundTrip, SaveLoadSaveGivesTheSameBytes)
{
    // Runs all four combinations of compact or indented output with dot or comma as the decimal
    // separator.
    for (const bool whiteSpace : {false, true}) {
        for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
            SCOPED_TRACE(whiteSpace ? "indented" : "compact");
            SCOPED_TRACE(std::string(1, separator.toLatin1()));
            // Each pass gets its own session, so the log check at the end covers only that pass's
            // save and load.
            Session session;
            const TProjectFileOptions o = options(separator, whiteSpace);
            TProject original;
            build(original);
            // The first save is compared with a save of what it loaded. Equal bytes show the
            // reader restores every value the writer puts out, and firstDifference prints the
            // first differing spot on failure.
            const QByteArray first = saveBytes(original, o);
            auto loaded = openBytes(first, o);
            ASSERT_EQ(loaded->result, 0);
            const QByteArray second = saveBytes(loaded->project, o);
            EXPECT_EQ(firstDifference(first, second), std::string());
            EXPECT_TRUE(session.log.isEmpty()) << session.log.join('\n').toStdString();
        }
    }
}

TEST(ProjectFileRoundTrip, TreeAndFieldsComeBack)
{
    Session session;
    const TProjectFileOptions o = options();
    TProject original;
    build(original);
    auto loaded = openBytes(saveBytes(original, o), o);
    ASSERT_EQ(loaded->result, 0);
    TProject &p = loaded->project;

    EXPECT_EQ(p.Name, QStringLiteral("every.d4p"));
    EXPECT_EQ(p.Notes, original.Notes);
    EXPECT_FALSE(p.Locked); // a lock lasts for the session; its password is never saved
    EXPECT_EQ(p.CreationDate, QStringLiteral("2024-01-02"));
    EXPECT_EQ(p.DockedAt, 2);
    EXPECT_FALSE(p.LinkedAbszissa);
    ASSERT_EQ(p.Graphs.size(), 3u);
    EXPECT_EQ(p.Graphs[2].GraphHeight, 200);
    EXPECT_EQ(p.Graphs[1].CS[3].XPos, 1513);

    // Tree order with parents as the original.
    QStringList shape;
    // Writes the tree as one line of names in visiting order: group nodes as G:, mean-value
    // records as M: with their group's name, other records by key code, and a + for ticked nodes.
    p.Tree().forEachNode([&](TTreeNode *node) {
        QString name;
        if (auto *g = GetNodeObjectAs<TGroup>(node))
            name = "G:" + g->Name;
        else if (auto *r = GetNodeObjectAs<TRecord>(node))
            name = r->IsMeanValue ? "M:" + r->Group->Name : r->Keycode;
        shape.append(name + (node->checked ? "+" : ""));
        return true;
    });
    // The expected line fixes both the order and the tick state of every node as the fixture built
    // them.
    EXPECT_EQ(shape.join(' ').toStdString(),
              "M:Site A+ M:Tree B+ b1+ b2+ a1+ a2+ G:Loose c1 r0");

    TGroup *A = groupByName(p, "Site A");
    TGroup *B = groupByName(p, "Tree B");
    ASSERT_TRUE(A && B);
    // Tree B is nested in Site A, so its owner must be restored as a pointer to the loaded Site A.
    EXPECT_EQ(B->Owner, A);
    EXPECT_EQ(A->Info, (QStringList{"first info line", "second, with \u00e4"}));
    EXPECT_TRUE(B->IsChrono);
    EXPECT_TRUE(groupByName(p, "Loose")->IsMedian);
    EXPECT_EQ(groupByName(p, "Loose")->Color, -1);
    EXPECT_EQ(A->Color, 0x00336699);
    EXPECT_EQ(A->MeanValue->Location, QStringLiteral("Forest <north> & \"east\""));
    // Site A's mean value has a second version with its own descriptor and offset, and that
    // version must stay the active one.
    ASSERT_EQ(A->MeanValue->versionCount(), 2);
    EXPECT_EQ(A->MeanValue->ActiveData, 1);
    EXPECT_EQ(A->MeanValue->version(1)->Descriptor, QStringLiteral("Frozen MV"));
    EXPECT_EQ(A->MeanValue->version(1)->Offset, 1705);

    TRecord *r0 = recordByKeycode(p, "r0");
    TRecord *orig = recordByKeycode(original, "r0");
    ASSERT_TRUE(r0 && orig);
    // r0 carries the per-record fields: header, GUID, lock, three versions, the active index,
    // filters and the valid ring range.
    EXPECT_EQ(r0->Header, orig->Header);
    EXPECT_EQ(r0->GUID, orig->GUID);
    EXPECT_TRUE(r0->Locked);
    EXPECT_EQ(r0->ActiveData, 2);
    ASSERT_EQ(r0->versionCount(), 3);
    const TDendroData *v1 = r0->version(1);
    EXPECT_EQ(v1->Filters, orig->version(1)->Filters);
    EXPECT_EQ(v1->FirstValidRing(), 5);
    EXPECT_EQ(v1->LastValidRing(), 70);
    EXPECT_EQ(v1->VerticalShift, -7);
    // Info text containing CR, LF and tab, and text containing both a comma and a period, must
    // survive escaping and the separator choice unchanged.
    EXPECT_EQ(r0->version(0)->Info[3], QStringLiteral("line\r\nbreak\tand tab"));
    EXPECT_EQ(r0->version(0)->Info[4], QStringLiteral("comma, point."));
    EXPECT_EQ(r0->version(0)->Data.values(), orig->version(0)->Data.values());
    EXPECT_EQ(r0->version(2)->Offset, 1661);
    EXPECT_EQ(recordByKeycode(p, "b1")->Group, B);
}

// A group whose mean value the user had switched off opens without one, although its
// records are still ticked; a group that had one gets it built again.
TEST(ProjectFileRoundTrip, GroupsOpenWithTheMeanValuesTheyWereSavedWith)
{
    Session session;
    const TProjectFileOptions o = options();
    TProject original;
    TRecordTree &tree = original.Tree();
    for (const bool withMean : {false, true}) {
        auto group = makeGroup(withMean ? QStringLiteral("With") : QStringLiteral("Without"));
        // Both groups get one ticked record and differ only in HasMeanValue.
        group->HasMeanValue = withMean;
        TTreeNode *node = tree.AddItem(tree.root(), std::move(group));
        tree.AddItem(node, makeRecord(QStringLiteral("r%1").arg(withMean), 30, 90, 1700))
            ->checked = true;
    }
    auto loaded = openBytes(saveBytes(original, o), o);
    ASSERT_EQ(loaded->result, 0);
    TGroup *without = groupByName(loaded->project, QStringLiteral("Without"));
    TGroup *with = groupByName(loaded->project, QStringLiteral("With"));
    ASSERT_TRUE(without && with);
    EXPECT_FALSE(without->HasMeanValue);
    // With no mean value, the group's own node holds the group itself.
    EXPECT_EQ(GetNodeObject(without->Node), without);
    EXPECT_TRUE(with->HasMeanValue);
    // The rebuilt mean value has length 30.
    EXPECT_EQ(with->MeanValue->DData()->length(), 30);
}

TEST(ProjectFileRoundTrip, EmptyProjectWritesZeroCountsAndOneGraphPerPane)
{
    const TProjectFileOptions o = options();
    TProject empty;
    // The project has two graphs. Both are written with five coordinate systems each, ten in all,
    // and both come back on load.
    empty.Graphs.resize(2);
    const QByteArray bytes = saveBytes(empty, o);
    EXPECT_TRUE(bytes.contains("Groups=\"0\""));
    EXPECT_TRUE(bytes.contains("Records=\"0\""));
    EXPECT_EQ(bytes.count("<GRAPH "), 2);
    EXPECT_EQ(bytes.count("<COORDINATESYSTEM "), 10);
    auto loaded = openBytes(bytes, o);
    EXPECT_EQ(loaded->result, 0);
    EXPECT_EQ(loaded->project.Graphs.size(), 2u);

    // A file with no GRAPH element still opens with one graph.
    auto noGraph = openBytes(minimalFile("<PROJECT Name=\"x\">D4Compatibility</PROJECT>"), o);
    EXPECT_EQ(noGraph->result, 0);
    EXPECT_EQ(noGraph->project.Graphs.size(), 1u);
}

TEST(ProjectFileRoundTrip, NotesComeBackByteForByte)
{
    // Bytes that Windows-1252 leaves without a character included.
    const QByteArray raw("{\\rtf1 \x81\x8d\x8f\x90\x9d \xe9\x80\xff}");
    // Notes are stored as base64 of raw bytes. The same base64 must be written again, so no text
    // conversion may touch these bytes between load and save.
    const QString base64 = QString::fromLatin1(raw.toBase64());
    const QByteArray file = minimalFile("<PROJECT Notes=\"" + base64.toLatin1() + "\"/>");
    auto loaded = openBytes(file, options());
    ASSERT_EQ(loaded->result, 0);
    const QByteArray again = saveBytes(loaded->project, options());
    EXPECT_TRUE(again.contains("Notes=\"" + base64.toLatin1() + "\"")) << again.left(400).data();
}

TEST(ProjectFileRoundTrip, RecordsOnlyPutsEveryRecordAtTheRoot)
{
    TProject original;
    build(original);
    // The third argument asks for records only. The six records of the fixture land directly under
    // the root and no group is created.
    auto loaded = openBytes(saveBytes(original, options()), options(), true);
    ASSERT_EQ(loaded->result, 0);
    TTreeNode *root = loaded->project.Tree().root();
    EXPECT_EQ(root->childCount(), 6);
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_NE(GetNodeObjectAs<TRecord>(root->child(i)), nullptr);
    EXPECT_TRUE(loaded->project.GroupList.isEmpty());
}

TEST(ProjectFileValues, BooleansIntegersAndReals)
{
    using namespace projectfiletext;
    struct BoolCase
    {
        const char *text;
        bool def;
        bool expected;
    };
    // parseBool accepts true and false in any letter case, and integers, where nonzero counts as
    // true. Anything else, including the empty string, gives the default.
    for (const BoolCase &c : {BoolCase{"true", false, true}, BoolCase{"FALSE", true, false},
                              BoolCase{"TrUe", false, true}, BoolCase{"0", true, false},
                              BoolCase{"-3", false, true}, BoolCase{"yes", true, true},
                              BoolCase{"yes", false, false}, BoolCase{"", true, true}}) {
        EXPECT_EQ(parseBool(QString::fromLatin1(c.text), c.def), c.expected) << c.text;
    }
    // parseInt gives the default for trailing text and for a value outside the int range.
    EXPECT_EQ(parseInt(u"-42", 7), -42);
    EXPECT_EQ(parseInt(u"12x", 7), 7);
    EXPECT_EQ(parseInt(u"99999999999", 7), 7);
    // Either separator reads as the decimal point. Text that contains both, such as 1.234,5, or
    // the text nan gives the default.
    EXPECT_DOUBLE_EQ(parseRealDef(u"3,25", 0), 3.25);
    EXPECT_DOUBLE_EQ(parseRealDef(u"3.25", 0), 3.25);
    EXPECT_DOUBLE_EQ(parseRealDef(u"1.234,5", -1), -1);
    EXPECT_DOUBLE_EQ(parseRealDef(u"nan", -1), -1);
    // realText writes with the separator it is given. A float widened to double shows its binary
    // error at fifteen digits.
    EXPECT_EQ(realText(0.1, QLatin1Char(',')), QStringLiteral("0,1"));
    EXPECT_EQ(realText(double(0.1f), QLatin1Char('.')), QStringLiteral("0.100000001490116"));
    EXPECT_EQ(realText(1234567.5, QLatin1Char('.')), QStringLiteral("1234567.5"));
}

TEST(ProjectFileValues, EscapedTextComesBackExactly)
{
    using namespace projectfiletext;
    // The cases are control characters, CRLF, a private-use character followed by text that
    // resembles an escape, a lone surrogate, and a character outside the Basic Multilingual Plane.
    const QString cases[] = {
        QStringLiteral("plain"),
        QStringLiteral("ctl \x01\x1f end"),
        QStringLiteral("line\r\nbreak"),
        QString(QChar(0xE000)) + QStringLiteral("0041 looks escaped"),
        QString(QChar(0xD800)) + QStringLiteral(" lone surrogate"),
        QStringLiteral("emoji \U0001F332 stays"),
    };
    for (const QString &text : cases) {
        // With escaping on, no character below 0x20 other than tab may remain, and unescaping must
        // restore the exact original string.
        const QString escaped = escapeText(text, true);
        for (const QChar c : escaped)
            EXPECT_FALSE(c.unicode() < 0x20 && c != QLatin1Char('\t')) << text.toStdString();
        EXPECT_EQ(unescapeText(escaped), text);
    }
    // With escaping off, CR and LF pass through unchanged.
    EXPECT_EQ(escapeText(QStringLiteral("keep\r\n"), false), QStringLiteral("keep\r\n"));
}

TEST(ProjectFileValues, ALockedProjectFromAnOlderFileOpensLocked)
{
    // A Locked attribute in an older file still locks the project, although a round trip never
    // writes one.
    auto loaded = openBytes(minimalFile("<PROJECT Locked=\"true\"/>"), options());
    ASSERT_EQ(loaded->result, 0);
    EXPECT_TRUE(loaded->project.Locked);
}

TEST(ProjectFileValues, AttributeNamesAreCaseSensitive)
{
    // The record has both keycode and Keycode, and locked but no Locked. Only exact-case names are
    // read, so the key code is upper and the record stays unlocked.
    const QByteArray file = minimalFile(
        "<PROJECT/><RECORD keycode=\"lower\" Keycode=\"upper\" locked=\"true\" Owner=\"-1\">"
        "<![CDATA[]]><HEADER/><DATA Descriptor=\"d\"><![CDATA[1\t1\t0\t0\t1\t\r\n]]></DATA>"
        "</RECORD>");
    auto loaded = openBytes(file, options());
    ASSERT_EQ(loaded->result, 0);
    TRecord *r = loaded->project.RecordList.value(0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Keycode, QStringLiteral("upper"));
    EXPECT_FALSE(r->Locked);
}

TEST(ProjectFileValues, RecManDockOutsideTheDocksLeavesItWhereItIs)
{
    // 3 and -2 leave DockedAt at its initial 0, while 1 and -1 (floating) are taken as they stand.
    const struct
    {
        const char *file;
        int dockedAt;
    } cases[] = {
        {"<PROJECT RecManDock=\"3\"/>", 0},
        {"<PROJECT RecManDock=\"-2\"/>", 0},
        {"<PROJECT RecManDock=\"1\"/>", 1},
        {"<PROJECT RecManDock=\"-1\"/>", -1}, // floating
    };
    for (const auto &c : cases) {
        auto loaded = openBytes(minimalFile(c.file), options());
        EXPECT_EQ(loaded->project.DockedAt, c.dockedAt) << c.file;
    }
}

TEST(ProjectFileRingLines, EitherDecimalSeparatorReadsTheSame)
{
    TRecord r;
    r.Keycode = QStringLiteral("x");
    // Tab-separated fields are value, members, ascending, late wood, backup and info. The three
    // lines differ only in the decimal separator and in whether CRLF ends the line.
    for (const QString &text :
         {QStringLiteral("12.5\t2\t1\t3.25\t12.5\tinfo, with. marks\r\n"),
          QStringLiteral("12,5\t2\t1\t3,25\t12,5\tinfo, with. marks\r\n"),
          QStringLiteral("12.5\t2\t1\t3.25\t12.5\tinfo, with. marks")}) {
        // A result of 0 means the line was read. The version then holds exactly one ring, and its
        // parallel lists must stay consistent.
        EXPECT_EQ(TextToRingData(&r, text, 0), 0);
        const TDendroData *d = r.version(0);
        ASSERT_EQ(d->length(), 1);
        EXPECT_DOUBLE_EQ(d->Data.GetItem(0), 12.5);
        EXPECT_EQ(d->Members.GetItem(0), 2);
        EXPECT_EQ(d->Ascending.GetItem(0), 1);
        EXPECT_DOUBLE_EQ(d->LateWood.GetItem(0), 3.25);
        EXPECT_EQ(d->Info[0], QStringLiteral("info, with. marks"));
        EXPECT_TRUE(d->listsConsistent());
    }
}

TEST(ProjectFileRingLines, BackupValueDependsOnTheFilter)
{
    TRecord r;
    // The fifth field is the backup value. It is taken (150) only when the version has a filter;
    // otherwise the backup repeats the ring value, 1.5.
    const QString line = QStringLiteral("1.5\t1\t0\t0\t150\t\r\n");
    r.version(0)->HasFilter = true;
    TextToRingData(&r, line, 0);
    EXPECT_DOUBLE_EQ(r.version(0)->BackupData.GetItem(0), 150);
    r.version(0)->HasFilter = false;
    TextToRingData(&r, line, 0);
    EXPECT_DOUBLE_EQ(r.version(0)->BackupData.GetItem(0), 1.5);
}

TEST(ProjectFileRingLines, ABadLineBecomesAnErrorRingAndIsReportedOnce)
{
    Session session;
    // The second ring line has too few fields and the third a non-numeric value. Both become rings
    // with info Error, and the second one's value is 0, while the last line reads normally.
    const QByteArray file = minimalFile(
        "<PROJECT/><RECORD Keycode=\"bad\" Owner=\"-1\"><![CDATA[]]><HEADER/>"
        "<DATA Descriptor=\"d\"><![CDATA[1\t1\t0\t0\t1\t\r\n2\t1\t0\t0\r\nx\t1\t0\t0\t1\t\r\n"
        "3\t1\t0\t0\t3\tok\r\n]]></DATA></RECORD>");
    auto loaded = openBytes(file, options());
    ASSERT_EQ(loaded->result, 0);
    const TDendroData *d = loaded->project.RecordList[0]->version(0);
    ASSERT_EQ(d->length(), 4);
    EXPECT_EQ(d->Info[1], QStringLiteral("Error"));
    EXPECT_EQ(d->Info[2], QStringLiteral("Error"));
    EXPECT_DOUBLE_EQ(d->Data.GetItem(1), 0);
    EXPECT_EQ(d->Info[3], QStringLiteral("ok"));
    // Two bad lines give one log message and one question, not one per line.
    EXPECT_TRUE(session.log.contains(QStringLiteral("File data error in record bad!")));
    EXPECT_EQ(session.questions.asked.size(), 1);
}

TEST(ProjectFileOldFormat, DataWithoutDescriptorTakesTheRecordsValues)
{
    Session session;
    TSilentProgress progress;
    TProject project;
    // Reads a stored file in the earlier layout, where DATA elements have no descriptor and take
    // their settings from the record.
    const int result = OpenProjectFile(project,
                                       QDir(testsupport::testDataDir())
                                           .filePath(QStringLiteral("projects/oldformat.d4p")),
                                       progress, options());
    ASSERT_EQ(result, 0);
    ASSERT_EQ(project.RecordList.size(), 2);
    TRecord *r = project.RecordList[0];
    ASSERT_EQ(r->versionCount(), 1);
    const TDendroData *d = r->version(0);
    EXPECT_EQ(d->Descriptor, QStringLiteral("Original Data"));
    EXPECT_EQ(d->Offset, 1800);
    EXPECT_TRUE(d->Dated);
    EXPECT_TRUE(d->HasFilter);
    EXPECT_EQ(d->Filters.FilterIndex, 2);
    EXPECT_FLOAT_EQ(d->Filters.s1, 12.5f);
    EXPECT_TRUE(d->UseMarker);
    EXPECT_EQ(d->FirstValidRing(), 1);
    EXPECT_EQ(d->LastValidRing(), 3);
    EXPECT_EQ(d->OriginalDate, 1234);
    // The header came from a HEADER element; the record sits under the first group.
    EXPECT_EQ(r->Header, (QStringList{"KeyCode=OLD1", "Location=Somewhere"}));
    EXPECT_EQ(r->Group, project.GroupList.value(0));
    // The old file also sets the template coordinate systems in Globals, so Globals is reset at
    // the end to keep later tests unaffected.
    EXPECT_EQ(Globals().TemplateCoordinateSystems[1].XPos, 1650);
    // A version's original date is its last year, whatever the file says.
    const TDendroData *d2 = project.RecordList[1]->version(0);
    EXPECT_EQ(d2->OriginalDate, d2->Date(false));
    Globals().reset();
}

namespace {

// The project of every element, saved as a file of that name in the folder.
QString savedProjectFile(const QTemporaryDir &dir, const QString &name)
{
    TProject original;
    build(original);
    const QString path = dir.filePath(name);
    // Written through the fixture's save, so the file holds the six records and three groups of
    // build.
    writeFile(path, saveBytes(original, options()));
    return path;
}

} // namespace

TEST(ProjectFileCancel, YesStopsWithThreeNoGoesOn)
{
    QTemporaryDir dir;
    const QString path = savedProjectFile(dir, "c.d4p");

    // A progress whose Cancel is pressed from the start.
    struct PressedProgress : TSilentProgress
    {
        void Reset(const QString &a, int min, int max) override
        {
            TSilentProgress::Reset(a, min, max);
            cancel();
        }
    };
    for (const bool yes : {true, false}) {
        Session session;
        // The answer to the confirmation question is queued before loading starts.
        session.questions.push(yes ? TModalResult::Yes : TModalResult::No);
        PressedProgress progress;
        TProject project;
        TLoadedProject loaded;
        const int result = LoadProjectFile(project, path, loaded, progress, options());
        // Yes stops with result 3 and No lets the load finish with all six records. The filename
        // is set either way, and the question asked is the same.
        EXPECT_EQ(result, yes ? 3 : 0);
        EXPECT_EQ(project.Filename, path);
        EXPECT_EQ(session.questions.asked.value(0), QStringLiteral("Cancel loading project?"));
        if (yes)
            EXPECT_TRUE(loaded.groups.empty()); // the element being read is dropped
        else
            EXPECT_EQ(loaded.records.size(), 6u);
    }
}

// While a project loads, the first line of the progress window says what is being read
// ("Loading group ...", "Loading record n/N", "Updating records..."); the second holds the
// key code of the record being updated.
TEST(ProjectFileLoad, ProgressLinesNameWhatIsBeingRead)
{
    QTemporaryDir dir;
    const QString path = savedProjectFile(dir, "lines.d4p");

    // The two lines as they stand at each step.
    struct LineProgress : TSilentProgress
    {
        // Each step appends the two lines as action|info, so the whole sequence can be compared at
        // once.
        QStringList steps;
        void Step(int delta) override
        {
            TSilentProgress::Step(delta);
            steps.append(action() + QLatin1Char('|') + info());
        }
        void StepInfo(const QString &text, int delta) override
        {
            TSilentProgress::StepInfo(text, delta);
            steps.append(action() + QLatin1Char('|') + info());
        }
    };
    LineProgress progress;
    TProject project;
    TLoadedProject loaded;
    ASSERT_EQ(LoadProjectFile(project, path, loaded, progress, options()), 0);
    ASSERT_EQ(project.RecordList.size(), 6);
    // Expected sequence: one line per group, then one per record numbered out of six, then one
    // update line per record in RecordList order with its key code as info.
    QStringList expected{"Loading group Site A|", "Loading group Tree B|", "Loading group Loose|"};
    for (int i = 1; i <= 6; ++i)
        expected.append(QStringLiteral("Loading record %1/6|").arg(i));
    for (const TRecord *r : std::as_const(project.RecordList))
        expected.append("Updating records...|" + r->Keycode);
    EXPECT_EQ(progress.steps.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(ProjectFileSave, WritesThroughTheFileAndSetsTheFilename)
{
    QTemporaryDir dir;
    TProject project;
    build(project);
    TSilentProgress progress;
    const QString path = dir.filePath("saved.d4p");
    ASSERT_EQ(SaveProjectFile(project, path, false, progress, options()), 0);
    EXPECT_EQ(project.Filename, path);
    // The progress window is hidden again after the save.
    EXPECT_FALSE(progress.visible());

    const QString backup = dir.filePath("backup.d4p");
    // A save with true as the third argument writes the copy but leaves Filename on the first
    // path.
    ASSERT_EQ(SaveProjectFile(project, backup, true, progress, options()), 0);
    EXPECT_EQ(project.Filename, path);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file begins with the XML declaration, and the project element is named after the file.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains("<PROJECT Name=\"saved.d4p\""));
}

TEST(ProjectFileSave, UnwritablePathsGiveMinusOne)
{
    QTemporaryDir dir;
    TProject project;
    TSilentProgress progress;
    // A missing folder, and a path that is itself a folder, both fail with -1 and leave Filename
    // empty.
    EXPECT_EQ(SaveProjectFile(project, dir.filePath("missing/folder/x.d4p"), false, progress,
                              options()),
              -1);
    EXPECT_EQ(SaveProjectFile(project, dir.path(), false, progress, options()), -1);
    EXPECT_TRUE(project.Filename.isEmpty());
}

TEST(ProjectFileLoad, FileThatCannotBeOpenedGivesMinusOneAndNoFilename)
{
    TProject project;
    TLoadedProject loaded;
    TSilentProgress progress;
    EXPECT_EQ(LoadProjectFile(project, QStringLiteral("/nonexistent/x.d4p"), loaded, progress,
                              options()),
              -1);
    // Filename stays empty when the file cannot be opened.
    EXPECT_TRUE(project.Filename.isEmpty());
}

TEST(ProjectFileValues, RealsMatchTheGeneralFormatWithFifteenDigits)
{
    // Against the C library's %.15g, over values of every magnitude and digit count.
    std::vector<double> values = {0.0,   -0.0,     1.0,      -1.5,    1200,    123456789012345.0,
                                  1e15,  1.5e15,   1e16,     1e-4,    1.25e-5, 0.1,
                                  1e300, -2.5e-300, 4.9e-324, 1.0 / 3, 2.0 / 3, 100.0 / 7,
                                  double(0.1f), double(166.38f), 99999.99999999999};
    // A fixed seed makes the 50000 rounds produce the same values on every run.
    unsigned seed = 7;
    for (int i = 0; i < 50000; ++i) {
        // A linear congruential step. Each round adds values of random magnitude and sign, a float
        // widened to double, a value rounded to two decimals, and a third of a value scaled by
        // half the exponent.
        seed = seed * 1103515245u + 12345u;
        const double mantissa = double(seed % 1000003) / 997.0;
        const int exponent = int(seed >> 20) % 40 - 20;
        values.push_back(mantissa * std::pow(10.0, exponent) * (seed & 1 ? 1 : -1));
        values.push_back(double(float(mantissa)));
        values.push_back(std::round(mantissa * 100) / 100);
        values.push_back(mantissa / 3 * std::pow(10.0, exponent / 2));
        // Values just below a carry into the next power of ten.
        values.push_back(std::nextafter(std::pow(10.0, exponent % 20), 0.0));
        // Random bit patterns reinterpreted as double reach subnormals and extreme exponents; only
        // finite ones are kept.
        std::uint64_t bits = (std::uint64_t(seed) << 32) ^ (std::uint64_t(seed) * 2654435761u);
        double raw = 0;
        std::memcpy(&raw, &bits, sizeof raw);
        if (std::isfinite(raw))
            values.push_back(raw);
    }
    for (const double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        // ASSERT stops at the first mismatch instead of reporting thousands of them.
        ASSERT_EQ(projectfiletext::realText(v, QLatin1Char('.')).toStdString(),
                  std::string(expected))
            << v;
    }
}

TEST(ProjectFileSave, IndentedFilePutsOneElementOnEachLine)
{
    TProject project;
    build(project);
    const QByteArray bytes = saveBytes(project, options(QLatin1Char('.'), true));
    const QList<QByteArray> lines = bytes.split('\n');
    // The root element starts the second line, and PROJECT and GRAPH follow it, each indented by
    // two spaces.
    EXPECT_TRUE(lines.value(1).startsWith("<DORVA_4_PROJECT_FILE>"));
    EXPECT_TRUE(lines.value(2).startsWith("  <PROJECT "));
    EXPECT_TRUE(lines.value(3).startsWith("  <GRAPH "));
    // Each of the six records must start its own indented line.
    int recordLines = 0;
    for (const QByteArray &line : lines)
        recordLines += line.startsWith("  <RECORD ") ? 1 : 0;
    EXPECT_EQ(recordLines, 6);
}

namespace {

// For its lifetime the calling thread meets file permissions as any user does, also when
// the tests run as root (which otherwise writes into any folder): the capabilities that
// override them leave the thread's effective set and come back afterwards.
class PermissionsApply
{
public:
    // Only a process with effective user id 0 is changed; for any other user the constructor does
    // nothing.
    PermissionsApply()
    {
        if (::geteuid() != 0)
            return;
        // capget fills both 32-bit halves of the version-3 capability sets, which are kept in
        // m_saved for the restore.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_saved, sizeof lowered);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        // Success is recorded, and the destructor restores the saved sets only when this capset
        // worked.
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PermissionsApply()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionsApply(const PermissionsApply &) = delete;
    PermissionsApply &operator=(const PermissionsApply &) = delete;
    // Permissions apply when the process is not root, or when root's override was removed.
    bool applies() const { return ::geteuid() != 0 || m_lowered; }

private:
    // A version-3 header with pid 0, which names the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    // Returns the inode number, or 0 when stat fails. Comparing inodes tells a replaced file apart
    // from one rewritten in place.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A project file the user may write, in a folder the user may not write: the save cannot
// put a new file beside it, so it writes into the file itself; a write that fails halfway
// leaves the old content. Where the folder allows, the file is still replaced as a whole.
TEST(ProjectFileSave, AFolderWithoutRoomForANewFileGetsTheFileWrittenInPlace)
{
    Session session;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.d4p"));
    TSilentProgress progress;
    TProject small;
    // Two saves into a writable folder: the second must produce a new inode, so the file is
    // replaced as a whole.
    ASSERT_EQ(SaveProjectFile(small, path, false, progress, options()), 0);
    const ino_t first = inodeOf(path);
    ASSERT_EQ(SaveProjectFile(small, path, false, progress, options()), 0);
    EXPECT_NE(inodeOf(path), first) << "a writable folder gets a new file, written whole";
    const QByteArray old = contentOf(path);

    // Restores full owner access to the folder at scope exit, so QTemporaryDir can remove it even
    // if an assertion ends the test early.
    const auto unlock = qScopeGuard([&dir] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // The folder becomes read-and-enter only, while the file inside stays writable.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup));
    PermissionsApply permissions;
    if (!permissions.applies())
        GTEST_SKIP() << "this root process cannot give up overriding file permissions";
    // Confirms that no new file can be created in the folder before the real checks run.
    ASSERT_FALSE(QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly));

    TProject project;
    build(project);
    const ino_t inode = inodeOf(path);
    {
        // Inside this block, writes are capped at the old size plus 64 bytes, too little for the
        // full project, so the in-place write fails partway.
        FileSizeLimit full(rlim_t(old.size()) + 64);
        EXPECT_EQ(SaveProjectFile(project, path, false, progress, options()), -1);
    }
    // The old content is intact and the failure is reported to the user.
    EXPECT_EQ(contentOf(path), old);
    EXPECT_TRUE(session.mentions(QStringLiteral("could not be written")));

    ASSERT_EQ(SaveProjectFile(project, path, false, progress, options()), 0);
    // Without the cap the save succeeds in place: the inode is the same, the content equals
    // ProjectFileBytes for that name, and no other file is left in the folder.
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_EQ(contentOf(path),
              ProjectFileBytes(project, QStringLiteral("shared.d4p"), progress, options()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"shared.d4p"});
    EXPECT_EQ(project.Filename, path);
}
