/*
 * Supplies a fixed, deterministic project plus the helpers that write it to bytes and read it back
 * from a real file. build() fills a TProject from makeGroup, makeRecord and fillVersion, then
 * computes statistics and means as after opening. saveBytes serialises the project with the
 * settings from options(), and openBytes writes those bytes to a temporary file and opens them
 * into a fresh Opened. Session and FileSizeLimit are scoped guards that change process-wide state
 * (log handler, question answers, file-size limit) only while they live.
 */
#pragma once

// A project that uses every part of the project file: nested groups, a plain mean, a
// chronology and a median, several data versions with markers and index settings,
// notes, headers and ring infos with awkward text, and three graph panes.

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "stats/meanrefresh.h"
#include "stats/meanvalue.h"
#include "storage/projectfileplacement.h"
#include "storage/projectfilewriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

namespace projectfixture {

// The defaults are '.' as the decimal separator, no XML indentation, no year zero, and the first
// program colour as the default series colour, so series carrying that colour can be compared
// against it.
inline TProjectFileOptions options(QChar separator = QLatin1Char('.'), bool whiteSpace = false)
{
    TProjectFileOptions o;
    o.decimalSeparator = separator;
    o.xmlWhiteSpace = whiteSpace;
    o.useYearZero = false;
    o.defaultSeriesColor = Globals().ProgramColors[0];
    return o;
}

// Clears the version first, so calling it twice replaces the rings rather than adding to them. The
// values are deterministic: for base 100, ring 0 is 100 and ring 1 is 100 + (37 % 23) * 1.25 +
// 0.01 = 117.51. The backup value is v rounded through float. OriginalDate is read after Offset is
// set, so it records the date at the new offset.
inline void fillVersion(TDendroData *d, int rings, double base, int offset)
{
    d->Clear();
    for (int i = 0; i < rings; ++i) {
        const double v = base + (i * 37 % 23) * 1.25 + 0.01 * i;
        d->appendRing(v, 1, i % 2, v / 3.0, QString());
        d->BackupData.values()[size_t(i)] = double(float(v));
    }
    d->Offset = offset;
    d->OriginalDate = d->Date(false);
}

// Gives the record a GUID, two header lines and one filled version named "Original Data"; the
// header's KeyCode line repeats the keycode.
inline std::unique_ptr<TRecord> makeRecord(const QString &keycode, int rings, double base,
                                           int offset)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    EnsureRecordGUID(r.get());
    r->Header = {QStringLiteral("KeyCode=") + keycode, QStringLiteral("Species=QUSP")};
    fillVersion(r->version(0), rings, base, offset);
    r->version(0)->Descriptor = QStringLiteral("Original Data");
    return r;
}

// Creates a plain group, neither chronology nor median, with a fresh GUID; callers switch on the
// flags they need.
inline std::unique_ptr<TGroup> makeGroup(const QString &name)
{
    auto g = std::make_unique<TGroup>();
    g->Name = name;
    g->IsChrono = false;
    g->IsMedian = false;
    g->GUID = NewGUIDString();
    return g;
}

// project
//  +- Site A (plain mean; checked members Tree B's mean, a1 and a2)
//  |   +- Tree B (chronology; members b1, b2)
//  |   +- a1, a2
//  +- Loose (median, locked, no checked members: no mean)
//  |   +- c1
//  +- r0 (three versions, markers, index settings, awkward texts)
inline void build(TProject &project)
{
    project.Name = QStringLiteral("Every element");
    project.Notes = QStringLiteral("{\\rtf1\\ansi Project notes \\'e9t\\'e9}");
    project.Locked = true;
    project.CreationDate = QStringLiteral("2024-01-02");
    project.EditDate = QStringLiteral("2024-03-04");
    project.DockedAt = 2;
    project.LinkedAbszissa = false;
    project.Graphs.resize(3);
    // The settings depend on pane p and system i so that no two entries are alike. For example,
    // p=1 and i=2 give XPos 1512, logarithmic 0, XMul[2]=22 and YMul[3]=31, and GraphType takes
    // the values 0, 2 and 4 across the panes.
    for (int p = 0; p < 3; ++p) {
        TGraphSettings &g = project.Graphs[size_t(p)];
        g.GraphType = p * 2 % 5;
        g.GraphHeight = 120 + p * 40;
        g.DS.DisplayHorGrid = p == 1;
        g.DS.DisplayPoints = p == 2;
        g.DS.HLock = p == 0;
        for (int i = 0; i < 5; ++i) {
            TCoordinateSystem &cs = g.CS[size_t(i)];
            cs.XPos = 1500 + p * 10 + i;
            cs.logarithmic = uint8_t((p + i) % 3);
            cs.XMul[size_t(i)] = 20 + i;
            cs.YMul[size_t((i + 1) % 5)] = 30 + p;
            cs.DisplayPith = i == 2;
            cs.DF_checked = p == 1;
        }
    }

    TRecordTree &tree = project.Tree();
    auto siteA = makeGroup(QStringLiteral("Site A"));
    siteA->Info = {QStringLiteral("first info line"), QStringLiteral("second, with \u00e4")};
    siteA->Notes = QStringLiteral("{\\rtf1 group notes}");
    siteA->Color = 0x00336699;
    siteA->MVKeycode = QStringLiteral("SITEA_MV");
    siteA->MVSpecies = QStringLiteral("QUSP");
    siteA->Checked = true;
    siteA->HasMeanValue = true;
    siteA->Quality = 2;
    siteA->MeanValue->Location = QStringLiteral("Forest <north> & \"east\"");
    siteA->MeanValue->Lat = 47.125;
    siteA->MeanValue->Lng = -8.5;
    siteA->MeanValue->Elevation = 512.75;
    TTreeNode *nA = tree.AddItem(tree.root(), std::move(siteA));
    TGroup *A = GetNodeObjectAs<TGroup>(nA);
    auto treeB = makeGroup(QStringLiteral("Tree B"));
    treeB->IsChrono = true;
    treeB->Checked = true;
    treeB->HasMeanValue = true;
    treeB->MeanInfo = true;
    TTreeNode *nB = tree.AddItem(nA, std::move(treeB));
    tree.AddItem(nB, makeRecord(QStringLiteral("b1"), 40, 90, 1690))->checked = true;
    tree.AddItem(nB, makeRecord(QStringLiteral("b2"), 45, 95, 1695))->checked = true;

    TTreeNode *na1 = tree.AddItem(nA, makeRecord(QStringLiteral("a1"), 60, 100, 1700));
    na1->checked = true;
    tree.AddItem(na1, makeRecord(QStringLiteral("a2"), 50, 120, 1720))->checked = true;

    auto loose = makeGroup(QStringLiteral("Loose"));
    loose->IsMedian = true;
    loose->Locked = true;
    loose->Color = Globals().ProgramColors[0];
    TTreeNode *nL = tree.AddItem(tree.root(), std::move(loose));
    tree.AddItem(nL, makeRecord(QStringLiteral("c1"), 30, 80, 1800));

    auto r0 = makeRecord(QStringLiteral("r0"), 80, 150, 1650);
    // The texts include "]]>" (which ends an XML CDATA section), a control character, backslashes,
    // CRLF, a tab and a comma, so the writer's escaping and separator handling are exercised.
    r0->Header.append(QStringLiteral("Comment=ends with ]]> and a \x01 control"));
    r0->Header.append(QStringLiteral("Path=C:\\images\\r0.jpg"));
    r0->Notes = QStringLiteral("{\\rtf1 record notes}");
    r0->Locked = true;
    r0->Color = 0x000000FF;
    r0->Quality = 3;
    r0->Waldkante = QStringLiteral("WK");
    r0->Precision = true;
    r0->Lat = 0.1;
    r0->version(0)->Info[3] = QStringLiteral("line\r\nbreak\tand tab");
    r0->version(0)->Info[4] = QStringLiteral("comma, point.");
    r0->version(0)->Dated = true;
    r0->version(0)->Pith = true;
    r0->version(0)->SapWood = 12;
    TDendroData *v1 = r0->addVersion(QStringLiteral("Spline 32"));
    fillVersion(v1, 80, 1.0, 1650);
    v1->HasFilter = true;
    v1->Filters.FilterIndex = 4;
    v1->Filters.s1 = 0.1f;
    v1->Filters.s2 = 32.5f;
    v1->Filters.b1 = true;
    v1->Filters.Weigth = QStringLiteral("1;2;1");
    v1->UseMarker = true;
    // Valid rings 5 to 70 bound the markers that UseMarker switches on.
    v1->SetFirstAndLastValidRing(5, 70);
    v1->VerticalShift = -7;
    v1->VerticalShiftStacked = 3;
    TDendroData *v2 = r0->addVersion(QStringLiteral("Shifted"));
    fillVersion(v2, 78, 140, 1661);
    // Selects version index 2, so r0 is saved with a version other than the first one active.
    r0->ActiveData = 2;
    tree.AddItem(tree.root(), std::move(r0));

    // As the program has them after opening: statistics and the means built.
    for (TRecord *r : tree.allRecords()) {
        // Mean-value records keep their IsChrono flag; every other record takes it from
        // CalcWeiser.
        if (!r->IsMeanValue)
            r->IsChrono = CalcWeiser(r);
        RecalcStatistics(r);
    }
    // Starts from each top-level child that is a group; r0 sits directly under the root, and only
    // children that are groups get a refresh call.
    for (int i = 0; i < tree.root()->childCount(); ++i) {
        if (TGroup *g = GetNodeObjectAs<TGroup>(tree.root()->child(i)))
            RefreshMeanvalueTopDown(tree, g);
    }
    // A stored version of Site A's mean beside its dynamic one.
    TRecord *meanA = A->MeanValue.get();
    // Index 1 is made active, so the saved mean has a stored version chosen over its computed one.
    TDendroData *frozen = meanA->addVersion(QStringLiteral("Frozen MV"));
    fillVersion(frozen, 55, 110, 1705);
    frozen->Dated = true;
    meanA->ActiveData = 1;
    // Only unlocked groups copy Expanded to their node, so Loose's node keeps its own expanded
    // state.
    for (TGroup *g : tree.allGroups()) {
        if (g->Node && !g->Locked)
            g->Node->expanded = g->Expanded;
    }
}

inline QByteArray saveBytes(TProject &project, const TProjectFileOptions &o)
{
    TSilentProgress progress;
    // The fixed name "every.d4p" is passed to the writer, so every save gets the same name
    // whatever the options.
    return ProjectFileBytes(project, QStringLiteral("every.d4p"), progress, o);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Collects log entries and answers questions while it lives.
struct Session
{
    QStringList log;
    TScriptedQuestions questions;
    // The handlers are global, and the destructor sets both back to null. A second Session alive
    // at the same time would therefore be cut off when either one is destroyed.
    Session()
    {
        SetLogHandler([this](TLogType, const QString &text) { log.append(text); });
        SetQuestions(&questions);
    }
    ~Session()
    {
        SetQuestions(nullptr);
        SetLogHandler(nullptr);
    }
    // Matches a substring anywhere in any logged line, so a part of a message is enough.
    bool mentions(const QString &part) const
    {
        for (const QString &line : log) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
};

// A project opened from bytes written to a real file, as the program opens it.
struct Opened
{
    TProject project;
    // Keeps -2 until OpenProjectFile returns and its result replaces it.
    int result = -2;
};

inline std::unique_ptr<Opened> openBytes(const QByteArray &bytes, const TProjectFileOptions &o,
                                         bool recordsOnly = false)
{
    // The static directory lasts for the whole process, and the counter names each file p1.d4p,
    // p2.d4p and so on, so one call never overwrites an earlier call's file.
    static QTemporaryDir dir;
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("p%1.d4p").arg(++n));
    writeFile(path, bytes);
    auto opened = std::make_unique<Opened>();
    TSilentProgress progress;
    opened->result = OpenProjectFile(opened->project, path, progress, o, recordsOnly);
    return opened;
}

// Files grow no larger than `bytes` while it lives: a write beyond fails as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process. Only the soft limit is lowered.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the saved limit first and then the saved signal handler, undoing the constructor's
    // steps in reverse order.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

} // namespace projectfixture
