/*
 * Parses a project file as a stream with QXmlStreamReader, sending each start tag by name to a
 * reader method that fills the project, its graph panes, groups, mean values and records, while
 * CDATA text after a tag supplies record headers, group info lines or ring data. State carries
 * across elements: the current group, the current record and a pending data version made at a DATA
 * or MVDATA tag, which joins its record only when its CDATA arrives. When the closing root tag is
 * seen, group parent numbers are checked, cycles broken, and each record is repaired and its
 * statistics recalculated. finish runs after every read, so each loaded record and mean value ends
 * with at least one version and a valid active index. New objects are owned by TLoadedProject,
 * while GroupList and RecordList hold raw pointers in file order.
 */
#include "storage/projectfilereader.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "stats/meanvalue.h"
#include "storage/datafolder.h"
#include "storage/projectfileringdata.h"
#include "storage/projectfiletext.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

using namespace projectfiletext;

namespace {

// Years and ring positions beyond this cannot be meant; larger values would overflow
// the year arithmetic of the drawing and the statistics.
constexpr int kYearLimit = 1000000;
// GRAPH elements beyond this count get no pane: m_currentPane becomes -1, so their attributes and
// the COORDINATESYSTEM elements after them are skipped.
constexpr int kMaxPanes = 3;
// A pane taller than any screen would only size a huge image.
constexpr int kMaxGraphHeight = 10000;

// Asked both while elements are read (cancelCheck) and while rootEnd updates the records.
const QString kCancelQuestion = QStringLiteral("Cancel loading project?");

// Attribute access by exact name with the file's value encodings.
class TAttributes
{
public:
    // Keeps only a reference, so a wrapper must not outlive its attribute list; startTag builds
    // one per element and uses it within that call.
    explicit TAttributes(const QXmlStreamAttributes &attributes) : m_a(attributes) {}

    bool has(QLatin1String name) const { return m_a.hasAttribute(name); }
    // Has no default and no presence check, so a caller that must keep a current value tests has
    // first, as readMeanRecord does for Keycode.
    QString text(QLatin1String name) const { return unescapeText(m_a.value(name).toString()); }
    // def is returned when the attribute is absent and is also passed to parseInt for the value it
    // holds.
    int integer(QLatin1String name, int def) const
    {
        return has(name) ? parseInt(m_a.value(name), def) : def;
    }
    bool boolean(QLatin1String name, bool def) const
    {
        return has(name) ? parseBool(m_a.value(name), def) : def;
    }
    double real(QLatin1String name, double def) const
    {
        return has(name) ? parseRealDef(m_a.value(name), def) : def;
    }
    // The undecoded value, for attributes such as Notes that carry their own encoding.
    QStringView raw(QLatin1String name) const { return m_a.value(name); }

private:
    const QXmlStreamAttributes &m_a;
};

// What a RECORD element says about its first data version; used for DATA elements of
// the oldest files, which carry none of it themselves.
struct TRecordDataAttributes
{
    // Only old-format DATA elements (empty Descriptor) take these values, in cdata; clamped with
    // clampYear when read.
    int Offset = 0;
    bool Dated = false;
    bool UseValidRingsOnly = false;
    int FirstValidRing = 0;
    int LastValidRing = 0;
    bool Filter = false;
    // Defaults here match the defaults readRecord and readData pass to the attribute getters.
    int FilterIndex = -1;
    float FilterS1 = 100;
    float FilterS2 = 100;
    bool FilterB1 = false;
    QString FilterWeight;
    int OriginalDate = -999999;
};

// Example: 2500000 becomes 1000000 and -3000000 becomes -1000000; values inside the limit pass
// unchanged.
int clampYear(int value)
{
    return std::clamp(value, -kYearLimit, kYearLimit);
}

// One reader per call of ReadProjectFile; run is meant to be called once, since the flags and
// counters below are never reset.
class TProjectFileReader
{
public:
    TProjectFileReader(TProject &project, TLoadedProject &loaded, IProgress &progress,
                       const TProjectFileOptions &options)
        : m_project(project), m_loaded(loaded), m_progress(progress), m_options(options)
    {
    }

    int run(QIODevice &device);

private:
    void startTag(QStringView name, const QXmlStreamAttributes &attributes);
    // Routes text by m_lastTag: header lines, group info, or ring data for the pending version.
    void cdata(const QString &text);
    // Runs only on the closing root tag; settles parent links and repairs each record.
    void rootEnd();
    // Runs after every read, complete or not.
    void finish();

    void readProject(const TAttributes &a);
    void readGraph(const TAttributes &a);
    void readCoordinateSystem(const TAttributes &a);
    void readGroup(const TAttributes &a);
    void readMeanRecord(const TAttributes &a);
    void readRecord(const TAttributes &a);
    void readData(const TAttributes &a, bool meanData);
    void repair(const QString &text) { AddLogEntry(TLogType::Error, text); }
    // Notes travel in Base64; damaged ones are kept as stored rather than lost.
    void readNotes(const TAttributes &a, QString *notes, const QString &owner);
    bool cancelCheck();

    TProject &m_project;
    TLoadedProject &m_loaded;
    IProgress &m_progress;
    TProjectFileOptions m_options;

    // Decides between Done and Incomplete and keeps a parser error after the root end out of the
    // log.
    bool m_rootEndSeen = false;
    // Set by cancelCheck; run leaves its loop and skips any CDATA still pending.
    bool m_stopped = false;
    bool m_errorShown = false;
    // Index into the project's Graphs of the pane that COORDINATESYSTEM elements fill, or -1 when
    // the last GRAPH got no pane.
    int m_currentPane = -1;
    // Counts every GRAPH element, dropped ones included, so the fourth and later always fall to
    // the else branch of readGraph.
    int m_graphCount = 0;
    int m_recordCounter = 0;
    int m_recordsTotal = 0;
    // m_group and m_record are never both set: readGroup clears m_record and readRecord clears
    // m_group, so an MVRECORD or MVDATA after a RECORD finds no group.
    TGroup *m_group = nullptr;
    TRecord *m_record = nullptr;
    // The version from the last DATA or MVDATA tag, waiting for its CDATA; a later data tag
    // replaces it, so a data element without text adds no version.
    std::unique_ptr<TDendroData> m_pending;
    bool m_pendingIsMean = false;
    // True when the pending DATA element had no Descriptor; cdata then copies the RECORD's
    // attributes into it.
    bool m_oldFormat = false;
    int m_elementOffset = 0;
    // Reset at each RECORD, so an old-format DATA element takes the attributes of the record it
    // follows.
    TRecordDataAttributes m_recordData;
    // Name of the last start or end element; cdata decides by it where text belongs.
    QString m_lastTag;
};

// Also sets m_stopped so that run stops reading; the caller discards the object it was building.
bool TProjectFileReader::cancelCheck()
{
    if (CancelRequested(m_progress, Questions(), kCancelQuestion)) {
        m_stopped = true;
        return true;
    }
    return false;
}

int TProjectFileReader::run(QIODevice &device)
{
    // Zero range until readProject sets one from the counts the file states.
    m_progress.Reset(QString(), 0, 0);
    QXmlStreamReader xml(&device);
    QString pendingCData;
    bool inCData = false;
    while (!m_stopped && !xml.atEnd()) {
        const auto token = xml.readNext();
        // Adjacent CDATA sections form one text: a writer splits a section that would
        // contain its own end marker.
        if (token == QXmlStreamReader::Characters && xml.isCDATA()) {
            pendingCData += xml.text();
            inCData = true;
            continue;
        }
        if (inCData) {
            cdata(pendingCData);
            pendingCData.clear();
            inCData = false;
            // A cancel raised inside cdata stops reading before the token after the text is used.
            if (m_stopped)
                break;
        }
        if (token == QXmlStreamReader::StartElement) {
            // Set before startTag so that text which follows is tied to this element.
            m_lastTag = xml.name().toString();
            startTag(xml.name(), xml.attributes());
        } else if (token == QXmlStreamReader::EndElement) {
            // End tags update m_lastTag too, so text after a closing tag is judged by that tag's
            // name.
            m_lastTag = xml.name().toString();
            // Reading stops at the root's end; nothing after it is parsed.
            if (xml.name() == QLatin1String("DORVA_4_PROJECT_FILE")) {
                rootEnd();
                break;
            }
        }
    }
    // Text still collected when the stream ended or failed is delivered once more, unless the user
    // cancelled.
    if (inCData && !m_stopped)
        cdata(pendingCData);
    // A parser error counts only while the root end is missing; it leaves the result at
    // Incomplete.
    if (xml.hasError() && !m_rootEndSeen)
        AddLogEntry(TLogType::Error, QStringLiteral("Project file error in line %1: %2")
                                         .arg(xml.lineNumber())
                                         .arg(xml.errorString()));
    finish();
    m_progress.Finish();
    // The cancelled outcome is read from the progress object's Tag, not from m_stopped; without
    // cancel, a file cut off before its root end gives Incomplete (999) even though every element
    // read so far stays loaded.
    int result = m_progress.Tag() != 0 ? projectfileresult::Cancelled : projectfileresult::Done;
    if (result != projectfileresult::Cancelled && !m_rootEndSeen)
        result = projectfileresult::Incomplete;
    return result;
}

// Unknown elements are skipped here; HEADER and any other element's text reach cdata through
// m_lastTag.
void TProjectFileReader::startTag(QStringView name, const QXmlStreamAttributes &attributes)
{
    const TAttributes a(attributes);
    if (name == QLatin1String("PROJECT")) {
        readProject(a);
    } else if (name == QLatin1String("GRAPH")) {
        readGraph(a);
    } else if (name == QLatin1String("COORDINATESYSTEM")) {
        readCoordinateSystem(a);
    } else if (name == QLatin1String("SETTINGS")) {
        // Writes the global templates, not this project; panes that readGraph or rootEnd create
        // later in this load copy the changed values.
        auto &templates = Globals().TemplateCoordinateSystems;
        templates[0].XPos = a.integer(QLatin1String("YTGraphTOffset"), 0);
        templates[1].XPos = a.integer(QLatin1String("BarGraphTOffset"), 0);
        templates[2].XPos = a.integer(QLatin1String("ExtGraphTOffset"), 0);
    } else if (name == QLatin1String("GROUP")) {
        readGroup(a);
    } else if (name == QLatin1String("MVRECORD")) {
        // Only after a GROUP with no RECORD in between; otherwise the element is ignored.
        if (m_group)
            readMeanRecord(a);
    } else if (name == QLatin1String("RECORD")) {
        readRecord(a);
    } else if (name == QLatin1String("MVDATA")) {
        readData(a, true);
    } else if (name == QLatin1String("DATA")) {
        readData(a, false);
    }
}

void TProjectFileReader::readNotes(const TAttributes &a, QString *notes, const QString &owner)
{
    const QString stored = a.raw(QLatin1String("Notes")).toString();
    // On success decodeBase64Text has filled notes and nothing more is done.
    if (decodeBase64Text(stored, notes))
        return;
    repair(QStringLiteral("The notes of %1 are damaged; they are kept as stored.").arg(owner));
    *notes = stored;
}

void TProjectFileReader::readProject(const TAttributes &a)
{
    // Negative counts from the file are taken as zero.
    m_recordsTotal = std::max(0, a.integer(QLatin1String("Records"), 0));
    const int groups = std::max(0, a.integer(QLatin1String("Groups"), 0));
    // Only a progress range: never used to size anything.
    m_progress.SetMinMax(0, int(std::min<qint64>(qint64(m_recordsTotal) + groups, INT_MAX)), 0);
    m_project.Name = a.text(QLatin1String("Name"));
    readNotes(a, &m_project.Notes, QStringLiteral("project ") + m_project.Name);
    m_project.Locked = a.boolean(QLatin1String("Locked"), false);
    m_project.CreationDate = a.text(QLatin1String("CreationDate"));
    m_project.EditDate = a.text(QLatin1String("EditDate"));
    // Values outside -1..2 leave DockedAt as it was.
    const int dock = a.integer(QLatin1String("RecManDock"), 0);
    // -1: the record manager floats.
    if (dock >= -1 && dock <= 2)
        m_project.DockedAt = dock;
}

void TProjectFileReader::readGraph(const TAttributes &a)
{
    auto &graphs = m_project.Graphs;
    // The first GRAPH reuses pane 0 with its current settings and drops any further panes, so a
    // project holding three panes keeps one until more GRAPH elements follow.
    if (m_graphCount == 0) {
        if (graphs.empty())
            graphs.emplace_back();
        graphs.resize(1);
        m_currentPane = 0;
    } else if (m_graphCount < kMaxPanes) {
        TGraphSettings pane;
        pane.CS = Globals().TemplateCoordinateSystems;
        pane.DS = Globals().TemplateDisplaySettings;
        graphs.push_back(pane);
        m_currentPane = int(graphs.size()) - 1;
    } else {
        m_currentPane = -1;
        repair(QStringLiteral("The project file holds more than %1 graphs; the others are "
                              "left out.")
                   .arg(kMaxPanes));
    }
    ++m_graphCount;
    if (m_currentPane < 0)
        return;
    TGraphSettings &pane = graphs[size_t(m_currentPane)];
    const int type = a.integer(QLatin1String("GraphType"), 0);
    // A GraphType outside 0..GraphTypeCount-1 is read as 0 without a log entry.
    pane.GraphType = (type >= 0 && type < TCoordinateSystem::GraphTypeCount) ? type : 0;
    const int height = a.integer(QLatin1String("GraphHeight"), 150);
    // Example: 20000 becomes 10000 and -5 becomes 0, each with a log entry; 150 is the default
    // when the attribute is absent.
    pane.GraphHeight = std::clamp(height, 0, kMaxGraphHeight);
    if (pane.GraphHeight != height)
        repair(QStringLiteral("A graph of the project file is %1 pixels high; it is made %2 "
                              "pixels high.")
                   .arg(height)
                   .arg(pane.GraphHeight));
    TDisplaySettings &ds = pane.DS;
    ds.DisplayHorGrid = a.boolean(QLatin1String("DisplayHorGrid"), false);
    ds.DisplayVerGrid = a.boolean(QLatin1String("DisplayVerGrid"), false);
    ds.DisplayPoints = a.boolean(QLatin1String("DisplayPoints"), false);
    ds.DisplayYearCursor = a.boolean(QLatin1String("DisplayYearCursor"), false);
    ds.DisplayGLBars = a.boolean(QLatin1String("DisplayGLBars"), false);
    ds.HLock = a.boolean(QLatin1String("HLock"), false);
    ds.VLock = a.boolean(QLatin1String("VLock"), false);
}

// Fills one coordinate system of the current pane, chosen by Index; does nothing while no pane is
// current.
void TProjectFileReader::readCoordinateSystem(const TAttributes &a)
{
    if (m_currentPane < 0)
        return;
    const int index = a.integer(QLatin1String("Index"), 0);
    if (index < 0 || index >= TCoordinateSystem::GraphTypeCount) {
        repair(QStringLiteral("A coordinate system of the project file has the index %1; "
                              "it is left out.")
                   .arg(index));
        return;
    }
    TCoordinateSystem &cs = m_project.Graphs[size_t(m_currentPane)].CS[size_t(index)];
    // Both fields are clamped before the narrowing cast, so large file values cannot wrap.
    cs.logarithmic = uint8_t(std::clamp(a.integer(QLatin1String("Logarithmic"), 1), 0, 2));
    cs.CoordinateSystemType = uint8_t(std::clamp(a.integer(QLatin1String("Type"), 0), 0, 4));
    cs.XPos = a.integer(QLatin1String("XPos"), 0);
    cs.YPos = a.integer(QLatin1String("YPos"), 0);
    cs.LeftMargin = a.integer(QLatin1String("LeftMargin"), 50);
    cs.TopMargin = a.integer(QLatin1String("TopMargin"), 10);
    cs.RightMargin = a.integer(QLatin1String("RightMargin"), 30);
    cs.BottomMargin = a.integer(QLatin1String("BottomMargin"), 5);
    cs.OrdinateOffset = a.integer(QLatin1String("OrdinateOffset"), 0);
    cs.StackSpace = a.integer(QLatin1String("StackSpace"), 20);
    static const char *const xNames[] = {"XMul0", "XMul1", "XMul2", "XMul3", "XMul4"};
    static const char *const yNames[] = {"YMul0", "YMul1", "YMul2", "YMul3", "YMul4"};
    // Defaults differ per graph type for YMul; every XMul defaults to 50.
    static const int yDefaults[] = {50, 20, 20, 50, 50};
    for (int k = 0; k < TCoordinateSystem::GraphTypeCount; ++k) {
        cs.XMul[size_t(k)] = a.integer(QLatin1String(xNames[k]), 50);
        cs.YMul[size_t(k)] = a.integer(QLatin1String(yNames[k]), yDefaults[k]);
    }
    cs.DisplayKeycode = a.boolean(QLatin1String("DisplayKeycode"), true);
    cs.DisplayInfo = a.boolean(QLatin1String("DisplayInfo"), true);
    cs.DisplayInfoText = a.boolean(QLatin1String("DisplayInfoText"), true);
    cs.DisplayDate = a.boolean(QLatin1String("DisplayDate"), true);
    cs.DisplayMeanLine = a.boolean(QLatin1String("DisplayMeanLine"), true);
    cs.DisplayMinima = a.boolean(QLatin1String("DisplayMinima"), true);
    cs.DisplayWeiser = a.boolean(QLatin1String("DisplayWeiser"), true);
    cs.DF_RefSam = a.boolean(QLatin1String("DF_RefSam"), false);
    cs.DF_CurGrp = a.boolean(QLatin1String("DF_CurGrp"), false);
    cs.DF_checked = a.boolean(QLatin1String("DF_Checked"), false);
    // A project-wide flag on every coordinate system element: the last one read wins.
    m_project.LinkedAbszissa = a.boolean(QLatin1String("LinkedAbszissa"), true);
    cs.DisplayPith = a.boolean(QLatin1String("DisplayPith"), false);
    cs.DisplaySapwood = a.boolean(QLatin1String("DisplaySapwood"), false);
}

// The progress step comes before the cancel check, so a cancelled group still counts; the group
// object is then discarded unlisted.
void TProjectFileReader::readGroup(const TAttributes &a)
{
    auto group = std::make_unique<TGroup>();
    group->Name = a.text(QLatin1String("Name"));
    readNotes(a, &group->Notes, QStringLiteral("group ") + group->Name);
    m_progress.Action(QStringLiteral("Loading group ") + group->Name);
    m_progress.Step(1);
    if (cancelCheck())
        return;
    // Index into GroupList (file order), -1 for the root; checked and resolved to Owner in
    // rootEnd.
    group->OwnerGroupNumber = a.integer(QLatin1String("Owner"), -1);
    group->GUID = a.text(QLatin1String("GUID"));
    group->IsChrono = a.boolean(QLatin1String("IsChrono"), false);
    group->IsMedian = a.boolean(QLatin1String("IsMedian"), false);
    group->MeanInfo = a.boolean(QLatin1String("RingInfos"), false);
    group->Color = a.integer(QLatin1String("Color"), -1);
    group->MeanValue->Color = a.integer(QLatin1String("MVColor"), -1);
    group->HasMeanValue = a.boolean(QLatin1String("HasMeanValue"), false);
    group->Locked = a.boolean(QLatin1String("Locked"), false);
    group->Checked = a.boolean(QLatin1String("Checked"), false);
    group->Visible = a.boolean(QLatin1String("Visible"), true);
    group->Expanded = a.boolean(QLatin1String("Expanded"), true);
    group->MVKeycode = a.text(QLatin1String("MVKeycode"));
    group->MVSpecies = a.text(QLatin1String("MVSpecies"));
    group->Fixed = a.boolean(QLatin1String("Fixed"), false);
    group->UseColor = a.boolean(QLatin1String("UseColor"), true);
    group->Selected = a.boolean(QLatin1String("Selected"), false);
    group->Quality = a.integer(QLatin1String("Quality"), 0);
    // Becomes the target of MVRECORD, MVDATA and info text until the next GROUP or RECORD.
    m_group = group.get();
    m_record = nullptr;
    // Appended in file order, so the position in GroupList is the number that Owner attributes
    // refer to.
    m_project.GroupList.append(group.get());
    m_loaded.groups.push_back(std::move(group));
}

// Precondition: m_group is set; startTag only calls this after checking it.
void TProjectFileReader::readMeanRecord(const TAttributes &a)
{
    TRecord *mean = m_group->MeanValue.get();
    // Without the attribute the mean value keeps the keycode it had.
    if (a.has(QLatin1String("Keycode")))
        mean->Keycode = a.text(QLatin1String("Keycode"));
    readNotes(a, &mean->Notes, QStringLiteral("the mean value of group ") + m_group->Name);
    mean->Location = a.text(QLatin1String("Location"));
    mean->Species = a.text(QLatin1String("Species"));
    mean->Lat = a.real(QLatin1String("Lat"), 0);
    mean->Lng = a.real(QLatin1String("Lng"), 0);
    mean->Precision = a.boolean(QLatin1String("Precision"), false);
    mean->Elevation = a.real(QLatin1String("Elevation"), 0);
    mean->ImportLink = a.text(QLatin1String("ImportLink"));
    mean->Visible = a.boolean(QLatin1String("Visible"), true);
    // Pith and Sapwood are stored only if version 0 exists at this point; otherwise these
    // attributes are not kept.
    if (TDendroData *dynamic = mean->version(0)) {
        dynamic->Pith = a.boolean(QLatin1String("Pith"), false);
        dynamic->SapWood = a.integer(QLatin1String("Sapwood"), 0);
    }
    mean->Waldkante = a.text(QLatin1String("Waldkante"));
    mean->Quality = a.integer(QLatin1String("Quality"), 0);
    mean->GUID = a.text(QLatin1String("GUID"));
    // Checked against the versions once all are read.
    mean->ActiveData = a.integer(QLatin1String("ActiveData"), 0);
}

void TProjectFileReader::readRecord(const TAttributes &a)
{
    // Counted before the cancel check, so the progress text reaches the record being cancelled.
    ++m_recordCounter;
    auto record = std::make_unique<TRecord>();
    // Starts with no versions: only DATA elements add them, and finish adds an empty one if none
    // came.
    record->DataList.clear();
    record->ActiveData = 0;
    record->Keycode = a.text(QLatin1String("Keycode"));
    m_progress.Action(
        QStringLiteral("Loading record %1/%2").arg(m_recordCounter).arg(m_recordsTotal));
    m_progress.Step(1);
    if (cancelCheck())
        return;
    readNotes(a, &record->Notes, QStringLiteral("record ") + record->Keycode);
    // The default is 0, not -1 as for groups: a record without Owner joins group 0 when the file
    // has a group.
    record->OwnerGroupNumber = a.integer(QLatin1String("Owner"), 0);
    record->IsChrono = a.boolean(QLatin1String("Chrono"), false);
    record->Locked = a.boolean(QLatin1String("Locked"), false);
    record->Location = a.text(QLatin1String("Location"));
    record->Species = a.text(QLatin1String("Species"));
    record->Checked = a.boolean(QLatin1String("Checked"), false);
    record->Visible = a.boolean(QLatin1String("Visible"), true);
    // A RECORD element is never a group's mean value; a flag saying otherwise would leave
    // a mean value without its group.
    if (a.boolean(QLatin1String("IsMeanValue"), false))
        repair(QStringLiteral("Record %1 is marked as a mean value outside a group; it is "
                              "read as a plain record.")
                   .arg(record->Keycode));
    record->IsMeanValue = false;
    record->Color = a.integer(QLatin1String("Color"), -1);
    record->Waldkante = a.text(QLatin1String("Waldkante"));
    record->Quality = a.integer(QLatin1String("Quality"), 0);
    record->GUID = a.text(QLatin1String("GUID"));
    // A GUID found in the header later replaces this one in rootEnd.
    if (record->GUID.isEmpty())
        EnsureRecordGUID(record.get());
    record->ActiveData = a.integer(QLatin1String("ActiveData"), 0);
    record->Lat = a.real(QLatin1String("Lat"), 0);
    record->Lng = a.real(QLatin1String("Lng"), 0);
    record->Precision = a.boolean(QLatin1String("Precision"), false);
    record->Elevation = a.real(QLatin1String("Elevation"), 0);
    record->ImportLink = a.text(QLatin1String("ImportLink"));

    TRecordDataAttributes &d = m_recordData;
    // Reset so an old-format DATA element never takes values left by an earlier record.
    d = TRecordDataAttributes();
    d.Offset = clampYear(a.integer(QLatin1String("Offset"), 0));
    d.Dated = a.boolean(QLatin1String("Dated"), false);
    d.UseValidRingsOnly = a.boolean(QLatin1String("UseValidRingsOnly"), false);
    d.FirstValidRing = clampYear(a.integer(QLatin1String("FirstValidRing"), 0));
    d.LastValidRing = clampYear(a.integer(QLatin1String("LastValidRing"), 0));
    d.Filter = a.boolean(QLatin1String("Filter"), false);
    d.FilterIndex = a.integer(QLatin1String("FilterIndex"), -1);
    d.FilterS1 = float(a.real(QLatin1String("FilterS1"), 100));
    d.FilterS2 = float(a.real(QLatin1String("FilterS2"), 100));
    d.FilterB1 = a.boolean(QLatin1String("FilterB1"), false);
    d.FilterWeight = a.text(QLatin1String("FilterWeight"));
    d.OriginalDate = clampYear(a.integer(QLatin1String("OriginalDate"), -999999));

    m_record = record.get();
    // Clearing the group here leaves MVDATA elements after a record without a target.
    m_group = nullptr;
    m_project.RecordList.append(record.get());
    m_loaded.records.push_back(std::move(record));
}

void TProjectFileReader::readData(const TAttributes &a, bool meanData)
{
    // Used here only for the log message; cdata looks the target up again when the text arrives.
    TRecord *parent = meanData ? (m_group ? m_group->MeanValue.get() : nullptr) : m_record;
    // Replaces any earlier pending version that got no text.
    m_pending = std::make_unique<TDendroData>();
    m_pendingIsMean = meanData;
    TDendroData *d = m_pending.get();
    d->ParentRecord = parent;
    d->Descriptor = a.text(QLatin1String("Descriptor"));
    // An empty Descriptor marks the old format; cdata then fills the version from the RECORD
    // element.
    m_oldFormat = d->Descriptor.isEmpty();
    if (m_oldFormat)
        d->Descriptor = QStringLiteral("Original Data");
    m_elementOffset = a.integer(QLatin1String("Offset"), 0);
    // Example: an Offset of 1500000 is logged and moved to 1000000; -999 passes unchanged.
    if (m_elementOffset != clampYear(m_elementOffset)) {
        repair(QStringLiteral("A data version of %1 starts in the year %2; it is moved to %3.")
                   .arg(parent ? parent->Keycode : QString())
                   .arg(m_elementOffset)
                   .arg(clampYear(m_elementOffset)));
        m_elementOffset = clampYear(m_elementOffset);
    }
    d->Dated = a.boolean(QLatin1String("Dated"), false);
    d->UseMarker = a.boolean(QLatin1String("UseValidRingsOnly"), false);
    d->Pith = a.boolean(QLatin1String("Pith"), false);
    d->SapWood = a.integer(QLatin1String("Sapwood"), 0);
    // Pixel shifts; kept within the range that the drawing can add up without overflow.
    d->VerticalShift = clampYear(a.integer(QLatin1String("VerticalShift"), 0));
    d->VerticalShiftStacked = clampYear(a.integer(QLatin1String("VerticalShiftStacked"), 0));
    // Both ends are set in one call, unlike the old-format path in cdata, which sets them one at a
    // time.
    d->SetFirstAndLastValidRing(clampYear(a.integer(QLatin1String("FirstValidRing"), 0)),
                                clampYear(a.integer(QLatin1String("LastValidRing"), 0)));
    d->HasFilter = a.boolean(QLatin1String("Filter"), false);
    d->Filters.FilterIndex = a.integer(QLatin1String("FilterIndex"), -1);
    d->Filters.s1 = float(a.real(QLatin1String("FilterS1"), 100));
    d->Filters.s2 = float(a.real(QLatin1String("FilterS2"), 100));
    d->Filters.b1 = a.boolean(QLatin1String("FilterB1"), false);
    d->Filters.Weigth = a.text(QLatin1String("FilterWeight"));
}

void TProjectFileReader::cdata(const QString &text)
{
    // Header text belongs to the current record and replaces its whole header, one unescaped entry
    // per line.
    if ((m_lastTag == QLatin1String("RECORD") || m_lastTag == QLatin1String("HEADER"))
        && m_record) {
        const QStringList lines = splitLines(text);
        m_record->Header.clear();
        m_record->Header.reserve(lines.size());
        for (const QString &line : lines)
            m_record->Header.append(unescapeText(line));
        return;
    }
    if (m_lastTag == QLatin1String("GROUP") && m_group) {
        // Empty info text leaves the group's info lines as they are.
        if (text.isEmpty())
            return;
        QString info;
        if (decodeBase64Text(text, &info))
            m_group->Info = splitLines(info);
        else
            repair(QStringLiteral("The info lines of group %1 are damaged and left out.")
                       .arg(m_group->Name));
        return;
    }
    const bool meanData = m_lastTag == QLatin1String("MVDATA");
    if (!meanData && m_lastTag != QLatin1String("DATA"))
        return;
    // The pending version must match the tag's kind: text under MVDATA never consumes a version
    // from a DATA tag, and the reverse.
    if (!m_pending || m_pendingIsMean != meanData)
        return;
    TRecord *target = meanData ? (m_group ? m_group->MeanValue.get() : nullptr) : m_record;
    if (!target)
        return;
    // The pending version is used up, so any further text for the same tag finds nothing pending
    // and is dropped.
    std::unique_ptr<TDendroData> version = std::move(m_pending);
    version->ParentRecord = target;
    target->DataList.push_back(std::move(version));
    // The new version is last in DataList; TextToRingData fills it by this index.
    const int index = target->versionCount() - 1;
    TDendroData *d = target->version(index);
    // A positive return from TextToRingData brings up the message, at most once per read.
    if (TextToRingData(target, text, index) > 0 && !m_errorShown) {
        // One box per load: a damaged file could otherwise ask for thousands of clicks.
        m_errorShown = true;
        Questions().error(QStringLiteral("A file data error was deteced!\r\nRecord ")
                          + target->Keycode
                          + QStringLiteral(" may contain missing/false values!")
                          + QStringLiteral("\r\n")
                          + QStringLiteral("Please check the error log for further details!"));
    }
    // Only record data can take the old-format path; MVDATA text always uses the DATA element's
    // own offset.
    if (!meanData && m_oldFormat) {
        const TRecordDataAttributes &r = m_recordData;
        d->Offset = r.Offset;
        d->OriginalDate = r.OriginalDate;
        d->HasFilter = r.Filter;
        d->Filters.FilterIndex = r.FilterIndex;
        d->Filters.s1 = r.FilterS1;
        d->Filters.s2 = r.FilterS2;
        d->Filters.b1 = r.FilterB1;
        d->Filters.Weigth = r.FilterWeight;
        d->Dated = r.Dated;
        d->SetFirstValidRing(r.FirstValidRing);
        d->SetLastValidRing(r.LastValidRing);
        d->UseMarker = r.UseValidRingsOnly;
    } else {
        // Offset must be set first, since OriginalDate is derived from the date it gives.
        d->Offset = m_elementOffset;
        d->OriginalDate = d->Date(m_options.useYearZero);
    }
}

void TProjectFileReader::rootEnd()
{
    m_rootEndSeen = true;
    // Guarantees at least one pane, built from the templates, when the file had no GRAPH.
    if (m_project.Graphs.empty()) {
        TGraphSettings pane;
        pane.CS = Globals().TemplateCoordinateSystems;
        pane.DS = Globals().TemplateDisplaySettings;
        m_project.Graphs.push_back(pane);
    }
    const QList<TGroup *> &groups = m_project.GroupList;
    const int groupCount = int(groups.size());
    for (TGroup *group : groups) {
        // Example: with 5 groups, an owner of 7 or -2 is logged and becomes -1 (root).
        if (group->OwnerGroupNumber < -1 || group->OwnerGroupNumber >= groupCount) {
            repair(QStringLiteral("Group %1 refers to the group number %2, which does not "
                                  "exist; it is placed at the project root.")
                       .arg(group->Name)
                       .arg(group->OwnerGroupNumber));
            group->OwnerGroupNumber = -1;
        }
    }
    // A chain of parents that comes back to where it started cannot be placed: the group
    // that closes the circle goes to the project root.
    std::vector<int> state(size_t(groupCount), 0);
    for (int i = 0; i < groupCount; ++i) {
        std::vector<int> path;
        int j = i;
        // Follows the parent chain from group i until the root or a group already seen.
        while (j >= 0 && state[size_t(j)] == 0) {
            state[size_t(j)] = 1;
            path.push_back(j);
            j = groups[j]->OwnerGroupNumber;
        }
        // Example: group 0 owned by 1 and group 1 owned by 0; from i=0 the path is [0,1], j
        // returns to 0 in state 1, and group 1 goes to the root. Reaching a state-2 group means
        // joining a chain already checked.
        if (j >= 0 && state[size_t(j)] == 1) {
            TGroup *last = groups[path.back()];
            repair(QStringLiteral("Group %1 is its own parent group; it is placed at the "
                                  "project root.")
                       .arg(last->Name));
            last->OwnerGroupNumber = -1;
        }
        for (int k : path)
            state[size_t(k)] = 2;
    }
    // Owner numbers are all in range and acyclic by now, so each pointer is either null or a
    // listed group.
    for (TGroup *group : groups)
        group->Owner = group->OwnerGroupNumber < 0 ? nullptr : groups[group->OwnerGroupNumber];

    // The progress range is set again, now to the records actually read.
    m_progress.SetMinMax(0, int(m_project.RecordList.size()), 0);
    for (TRecord *record : std::as_const(m_project.RecordList)) {
        m_progress.Action(QStringLiteral("Updating records..."));
        m_progress.StepInfo(record->Keycode, 1);
        // This cancel only leaves the loop; later records skip these repairs, but finish still
        // gives them a version and a valid active index.
        if (CancelRequested(m_progress, Questions(), kCancelQuestion))
            break;
        if (record->versionCount() == 0) {
            repair(QStringLiteral("Record %1 holds no data; an empty data version is added.")
                       .arg(record->Keycode));
            record->addVersion(QStringLiteral("Original Data"));
        }
        // Example: ActiveData 4 with 2 versions is logged and set to 1; -1 becomes 0.
        if (record->ActiveData < 0 || record->ActiveData >= record->versionCount()) {
            repair(QStringLiteral("Record %1 names the data version %2, which does not "
                                  "exist; version %3 is used.")
                       .arg(record->Keycode)
                       .arg(record->ActiveData)
                       .arg(record->versionCount() - 1));
            record->ActiveData = std::clamp(record->ActiveData, 0, record->versionCount() - 1);
        }
        // A GUID in the header wins over the attribute or generated one.
        const QString guid = GetHeaderValue(record->Header, QStringLiteral("GUID"));
        if (!guid.isEmpty())
            record->GUID = guid;
        const QString image = GetHeaderValue(record->Header, QStringLiteral("ImageFile"));
        if (!image.isEmpty()) {
            // A header naming an image file marks the record imported and notes whether that file
            // exists now.
            record->Imported = 1;
            record->ImageFileExists = QFileInfo::exists(image);
        }
        // With -1 or an invalid number the Group field is not set here.
        if (record->OwnerGroupNumber >= 0 && record->OwnerGroupNumber < groupCount)
            record->Group = groups[record->OwnerGroupNumber];
        else if (record->OwnerGroupNumber != -1)
            repair(QStringLiteral("Record %1 refers to the group number %2, which does not "
                                  "exist; it is placed at the project root.")
                       .arg(record->Keycode)
                       .arg(record->OwnerGroupNumber));
        // Overrides the Chrono attribute read in readRecord.
        record->IsChrono = CalcWeiser(record);
        // Runs only after the version and active index are settled, so the statistics see valid
        // data.
        RecalcStatistics(record);
    }
}

// Leaves every object it read usable, whatever the file held or wherever it stopped.
void TProjectFileReader::finish()
{
    // Covers records rootEnd never reached, including every record when the root end was missing
    // or cancelled; these clamps are not logged.
    for (const auto &record : m_loaded.records) {
        if (record->versionCount() == 0)
            record->addVersion(QStringLiteral("Original Data"));
        record->ActiveData = std::clamp(record->ActiveData, 0, record->versionCount() - 1);
    }
    for (const auto &group : m_loaded.groups) {
        TRecord *mean = group->MeanValue.get();
        // A mean value without versions gets an empty one, described differently from records.
        if (mean->versionCount() == 0)
            mean->addVersion(QStringLiteral("Dynamic MV"));
        if (mean->ActiveData < 0 || mean->ActiveData >= mean->versionCount()) {
            repair(QStringLiteral("The mean value of group %1 names the data version %2, "
                                  "which does not exist; version %3 is used.")
                       .arg(group->Name)
                       .arg(mean->ActiveData)
                       .arg(std::clamp(mean->ActiveData, 0, mean->versionCount() - 1)));
            mean->ActiveData = std::clamp(mean->ActiveData, 0, mean->versionCount() - 1);
        }
    }
}

} // namespace

// Defined out of line so that the unique_ptr members of types only declared in the header are
// destroyed where those types are complete.
TLoadedProject::TLoadedProject() = default;
TLoadedProject::~TLoadedProject() = default;

int ReadProjectFile(TProject &project, QIODevice &device, TLoadedProject &loaded,
                    IProgress &progress, const TProjectFileOptions &options)
{
    // A new reader for each call, so its state never carries over between reads.
    return TProjectFileReader(project, loaded, progress, options).run(device);
}

int LoadProjectFile(TProject &project, const QString &path, TLoadedProject &loaded,
                    IProgress &progress, const TProjectFileOptions &options)
{
    // The exclusive-open check comes first; either failure returns CannotOpen before anything is
    // read.
    if (!CanOpenFileExclusive(path))
        return projectfileresult::CannotOpen;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return projectfileresult::CannotOpen;
    const int result = ReadProjectFile(project, file, loaded, progress, options);
    // Set after reading, whatever result the read gave.
    project.Filename = path;
    return result;
}

int LoadProjectFile(TProject &project, const QString &path, TLoadedProject &loaded,
                    IProgress &progress)
{
    // Uses the options derived from the program's global settings.
    return LoadProjectFile(project, path, loaded, progress, ProjectFileOptionsFromGlobals());
}
