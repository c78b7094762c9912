/*
 * Writes a project as XML, to a file or to memory. TProjectFileWriter::write first walks the
 * record tree once, listing groups and records and giving each group the index that Owner
 * attributes later name. It then writes the PROJECT element, one GRAPH per graph, one GROUP per
 * group and one RECORD per record, stepping the progress once per group and record. Ring lines
 * bypass the XML writer and go to the device as raw CDATA bytes, so the writer keeps the device
 * beside the XML stream. SaveProjectFile writes through a QSaveFile and, when that cannot be
 * opened, builds the document in memory and hands it to writeInPlace.
 */
#include "storage/projectfilewriter.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "model/dendrodata.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "storage/datafolder.h"
#include "storage/projectfileringdata.h"
#include "storage/projectfiletext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

using namespace projectfiletext;

namespace {

// The version the writer stamps on every file; readers do not look at it.
constexpr int kFileVersion = 500;


// Writes one project; keeps the group and record lists of the tree walk.
class TProjectFileWriter
{
public:
    // Options are copied; project and progress are held by reference and must outlive the writer.
    TProjectFileWriter(TProject &project, IProgress &progress, const TProjectFileOptions &options)
        : m_project(project), m_progress(progress), m_options(options)
    {
    }

    // collect appends to the lists and the index map without clearing them, so each writer object
    // serves one write.
    void write(QIODevice *device, const QString &fileName);

private:
    void collect();
    int ownerIndex(const TTreeNode *parentNode) const;
    int colour(int color) const;

    // Text attributes are escaped without escaping line breaks: control characters other than TAB,
    // CR and LF, non-characters, lone surrogates and the escape marker go out as the marker plus
    // four hex digits.
    void attr(const QString &name, const QString &text)
    {
        m_xml.writeAttribute(name, escapeText(text, false));
    }
    void attr(const QString &name, int value) { m_xml.writeAttribute(name, QString::number(value)); }
    void attr(const QString &name, bool value) { m_xml.writeAttribute(name, boolText(value)); }
    void attr(const QString &name, double value)
    {
        m_xml.writeAttribute(name, realText(value, m_options.decimalSeparator));
    }
    // Without this, a string literal would convert to bool and be written as "true".
    void attr(const QString &name, const char *) = delete;

    void writeProject(const QString &fileName);
    void writeGraph(const TGraphSettings &graph);
    void writeGroup(TGroup *group);
    void writeRecord(TRecord *record);
    void writeVersionAttributes(const TDendroData *d);
    void writeFilterAttributes(const TDendroData *d);
    void writeRingData(const TRecord *record, int versionIndex);

    TProject &m_project;
    IProgress &m_progress;
    TProjectFileOptions m_options;
    QXmlStreamWriter m_xml;
    // Set by write; writeRingData writes raw bytes to it past m_xml.
    QIODevice *m_device = nullptr;
    QList<TGroup *> m_groups;
    QList<TRecord *> m_records;
    // Maps each collected group to its position in m_groups, the number written as Owner.
    QHash<const TGroup *, int> m_groupIndex;
};

void TProjectFileWriter::collect()
{
    // Groups are numbered in the order the walk visits them.
    m_project.Tree().forEachNode([this](TTreeNode *node) {
        TObject *object = GetNodeObject(node);
        // The group's node and expanded state are taken from the tree so writeGroup can use them.
        if (auto *group = dynamic_cast<TGroup *>(object)) {
            group->Node = node;
            group->Expanded = node->expanded;
            m_groupIndex.insert(group, int(m_groups.size()));
            m_groups.append(group);
        } else if (auto *record = dynamic_cast<TRecord *>(object)) {
            // A mean-value record with a group stands for that group in the tree: the group, not
            // the record, is listed, and both take the node's checked state.
            if (record->IsMeanValue && record->Group) {
                TGroup *group = record->Group;
                record->Checked = node->checked;
                group->Checked = node->checked;
                group->Expanded = node->expanded;
                group->Node = node;
                m_groupIndex.insert(group, int(m_groups.size()));
                m_groups.append(group);
            } else {
                // ParentNode is what writeRecord turns into the Owner index.
                record->Node = node;
                record->ParentNode = node->parent();
                record->Checked = node->checked;
                m_records.append(record);
            }
        }
        return true;
    });
}

int TProjectFileWriter::ownerIndex(const TTreeNode *parentNode) const
{
    // -1 when GroupOfNode finds no group or that group is not in m_groupIndex.
    const TGroup *group = GroupOfNode(parentNode);
    return group ? m_groupIndex.value(group, -1) : -1;
}

int TProjectFileWriter::colour(int color) const
{
    // Negative colours and the default series colour are both written as -1.
    return (color < 0 || color == m_options.defaultSeriesColor) ? -1 : color;
}

void TProjectFileWriter::write(QIODevice *device, const QString &fileName)
{
    collect();
    // The range counts one step per group and per record, matching the Step calls below.
    m_progress.SetMinMax(0, int(m_groups.size() + m_records.size()), 0);

    m_device = device;
    m_xml.setDevice(device);
    // Indented by two spaces only when asked; otherwise no whitespace is added.
    if (m_options.xmlWhiteSpace) {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }
    m_xml.writeStartDocument(QStringLiteral("1.0"));
    m_xml.writeStartElement(QStringLiteral("DORVA_4_PROJECT_FILE"));
    writeProject(fileName);
    for (const TGraphSettings &graph : m_project.Graphs)
        writeGraph(graph);
    // Groups are written in collect order before any record, so an Owner index counts GROUP
    // elements in file order.
    for (TGroup *group : std::as_const(m_groups)) {
        m_progress.Step(1);
        writeGroup(group);
    }
    for (TRecord *record : std::as_const(m_records)) {
        m_progress.Step(1);
        writeRecord(record);
    }
    m_progress.Info(QStringLiteral("Saving file..."));
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
}

void TProjectFileWriter::writeProject(const QString &fileName)
{
    m_xml.writeStartElement(QStringLiteral("PROJECT"));
    // Name is only the file name without its folder, as SaveProjectFile passes it.
    attr(QStringLiteral("Name"), fileName);
    attr(QStringLiteral("Version"), kFileVersion);
    // Notes go as Base64 of their Windows-1252 bytes, not through escapeText, so they are written
    // with writeAttribute directly.
    m_xml.writeAttribute(QStringLiteral("Notes"), encodeBase64Text(m_project.Notes));
    attr(QStringLiteral("RecManDock"), m_project.DockedAt);
    // Reference and Sample are always written as -1.
    attr(QStringLiteral("Reference"), -1);
    attr(QStringLiteral("Sample"), -1);
    // Counts of the collected lists, a mean record being counted as its group.
    attr(QStringLiteral("Groups"), int(m_groups.size()));
    attr(QStringLiteral("Records"), int(m_records.size()));
    // Read by every version of the reader; written so that the dates survive. The lock
    // is not: its password is never stored, so a lock lasts for the session only.
    attr(QStringLiteral("CreationDate"), m_project.CreationDate);
    attr(QStringLiteral("EditDate"), m_project.EditDate);
    // The element's text is a fixed marker, not data.
    m_xml.writeCharacters(QStringLiteral("D4Compatibility"));
    m_xml.writeEndElement();
}

void TProjectFileWriter::writeGraph(const TGraphSettings &graph)
{
    m_xml.writeStartElement(QStringLiteral("GRAPH"));
    const TDisplaySettings &ds = graph.DS;
    attr(QStringLiteral("GraphType"), graph.GraphType);
    attr(QStringLiteral("GraphHeight"), graph.GraphHeight);
    attr(QStringLiteral("DisplayHorGrid"), ds.DisplayHorGrid);
    attr(QStringLiteral("DisplayVerGrid"), ds.DisplayVerGrid);
    attr(QStringLiteral("DisplayPoints"), ds.DisplayPoints);
    attr(QStringLiteral("DisplayYearCursor"), ds.DisplayYearCursor);
    attr(QStringLiteral("DisplayGLBars"), ds.DisplayGLBars);
    attr(QStringLiteral("HLock"), ds.HLock);
    attr(QStringLiteral("VLock"), ds.VLock);
    m_xml.writeCharacters(QStringLiteral("Graph"));
    // One COORDINATESYSTEM per graph type, each holding one XMul and one YMul for every graph
    // type.
    for (int i = 0; i < TCoordinateSystem::GraphTypeCount; ++i) {
        const TCoordinateSystem &cs = graph.CS[size_t(i)];
        m_xml.writeStartElement(QStringLiteral("COORDINATESYSTEM"));
        attr(QStringLiteral("Index"), i);
        attr(QStringLiteral("Logarithmic"), int(cs.logarithmic));
        attr(QStringLiteral("Type"), int(cs.CoordinateSystemType));
        attr(QStringLiteral("XPos"), cs.XPos);
        attr(QStringLiteral("YPos"), cs.YPos);
        attr(QStringLiteral("LeftMargin"), cs.LeftMargin);
        attr(QStringLiteral("TopMargin"), cs.TopMargin);
        attr(QStringLiteral("RightMargin"), cs.RightMargin);
        attr(QStringLiteral("BottomMargin"), cs.BottomMargin);
        attr(QStringLiteral("OrdinateOffset"), cs.OrdinateOffset);
        attr(QStringLiteral("StackSpace"), cs.StackSpace);
        for (int k = 0; k < TCoordinateSystem::GraphTypeCount; ++k)
            attr(QStringLiteral("XMul%1").arg(k), cs.XMul[size_t(k)]);
        for (int k = 0; k < TCoordinateSystem::GraphTypeCount; ++k)
            attr(QStringLiteral("YMul%1").arg(k), cs.YMul[size_t(k)]);
        attr(QStringLiteral("DisplayKeycode"), cs.DisplayKeycode);
        attr(QStringLiteral("DisplayInfo"), cs.DisplayInfo);
        attr(QStringLiteral("DisplayInfoText"), cs.DisplayInfoText);
        attr(QStringLiteral("DisplayDate"), cs.DisplayDate);
        attr(QStringLiteral("DisplayMeanLine"), cs.DisplayMeanLine);
        attr(QStringLiteral("DisplayMinima"), cs.DisplayMinima);
        attr(QStringLiteral("DisplayWeiser"), cs.DisplayWeiser);
        attr(QStringLiteral("DF_RefSam"), cs.DF_RefSam);
        attr(QStringLiteral("DF_CurGrp"), cs.DF_CurGrp);
        attr(QStringLiteral("DF_Checked"), cs.DF_checked);
        // The project-wide LinkedAbszissa is repeated in every coordinate system.
        attr(QStringLiteral("LinkedAbszissa"), m_project.LinkedAbszissa);
        attr(QStringLiteral("DisplayPith"), cs.DisplayPith);
        attr(QStringLiteral("DisplaySapwood"), cs.DisplaySapwood);
        m_xml.writeCharacters(QStringLiteral("CS"));
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

void TProjectFileWriter::writeFilterAttributes(const TDendroData *d)
{
    // These attributes go on each DATA and MVDATA element, and on RECORD itself from version 0.
    attr(QStringLiteral("Filter"), d->HasFilter);
    attr(QStringLiteral("FilterIndex"), d->Filters.FilterIndex);
    // s1 and s2 go through the double overload, so they are spelled by realText like every other
    // real.
    attr(QStringLiteral("FilterS1"), double(d->Filters.s1));
    attr(QStringLiteral("FilterS2"), double(d->Filters.s2));
    attr(QStringLiteral("FilterB1"), d->Filters.b1);
    attr(QStringLiteral("FilterWeight"), d->Filters.Weigth);
}

void TProjectFileWriter::writeVersionAttributes(const TDendroData *d)
{
    attr(QStringLiteral("Descriptor"), d->Descriptor);
    attr(QStringLiteral("Offset"), d->Offset);
    attr(QStringLiteral("Dated"), d->Dated);
    attr(QStringLiteral("UseValidRingsOnly"), d->UseMarker);
    attr(QStringLiteral("Pith"), d->Pith);
    attr(QStringLiteral("Sapwood"), d->SapWood);
    attr(QStringLiteral("VerticalShift"), d->VerticalShift);
    attr(QStringLiteral("VerticalShiftStacked"), d->VerticalShiftStacked);
    attr(QStringLiteral("FirstValidRing"), d->fFirstValidRing);
    attr(QStringLiteral("LastValidRing"), d->fLastValidRing);
    writeFilterAttributes(d);
    attr(QStringLiteral("OriginalDate"), d->OriginalDate);
}

void TProjectFileWriter::writeRingData(const TRecord *record, int versionIndex)
{
    // Ring lines are most of the file: they go to the device as the bytes they are,
    // rather than through UTF-16 and back. An empty text first closes the open start tag.
    bool hasInfo = false;
    QByteArray bytes = RingDataToUtf8(record, versionIndex, m_options.decimalSeparator, &hasInfo);
    // Only an info text can hold the end marker; it is split over two sections, which
    // the reader joins again.
    if (hasInfo && bytes.contains("]]>"))
        bytes.replace("]]>", "]]]]><![CDATA[>");
    m_xml.writeCharacters(QString());
    m_device->write("<![CDATA[");
    m_device->write(bytes);
    m_device->write("]]>");
}

void TProjectFileWriter::writeGroup(TGroup *group)
{
    // MVColor and the MVRECORD element both come from the group's mean record.
    TRecord *mean = group->MeanValue.get();
    m_xml.writeStartElement(QStringLiteral("GROUP"));
    attr(QStringLiteral("Name"), group->Name);
    m_xml.writeAttribute(QStringLiteral("Notes"), encodeBase64Text(group->Notes));
    // A group with no node gets Owner -1, as does one whose parent is no collected group.
    attr(QStringLiteral("Owner"), group->Node ? ownerIndex(group->Node->parent()) : -1);
    attr(QStringLiteral("GUID"), group->GUID);
    attr(QStringLiteral("IsChrono"), group->IsChrono);
    attr(QStringLiteral("IsMedian"), group->IsMedian);
    attr(QStringLiteral("RingInfos"), group->MeanInfo);
    attr(QStringLiteral("Color"), colour(group->Color));
    attr(QStringLiteral("MVColor"), colour(mean->Color));
    attr(QStringLiteral("HasMeanValue"), group->HasMeanValue);
    attr(QStringLiteral("Locked"), group->Locked);
    attr(QStringLiteral("Checked"), group->Checked);
    attr(QStringLiteral("Visible"), group->Visible);
    attr(QStringLiteral("Expanded"), group->Expanded);
    attr(QStringLiteral("MVKeycode"), group->MVKeycode);
    attr(QStringLiteral("MVSpecies"), group->MVSpecies);
    // Read by every version of the reader; written so that they survive a save.
    attr(QStringLiteral("Fixed"), group->Fixed);
    attr(QStringLiteral("UseColor"), group->UseColor);
    attr(QStringLiteral("Quality"), group->Quality);
    // Info lines are joined by CR LF, Base64-encoded and written as a CDATA section inside GROUP
    // before MVRECORD; an empty list gives the Base64 of an empty text.
    m_xml.writeCDATA(encodeBase64Text(group->Info.isEmpty() ? QString()
                                                            : group->Info.join(QLatin1String("\r\n"))));

    // Length, Pith and Sapwood come from the active version, not from version 0.
    const TDendroData *active = mean->DData();
    m_xml.writeStartElement(QStringLiteral("MVRECORD"));
    attr(QStringLiteral("Keycode"), mean->Keycode);
    m_xml.writeAttribute(QStringLiteral("Notes"), encodeBase64Text(mean->Notes));
    attr(QStringLiteral("Length"), active->length());
    attr(QStringLiteral("Location"), mean->Location);
    attr(QStringLiteral("Species"), mean->Species);
    attr(QStringLiteral("Checked"), mean->Checked);
    attr(QStringLiteral("Lat"), mean->Lat);
    attr(QStringLiteral("Lng"), mean->Lng);
    attr(QStringLiteral("Precision"), mean->Precision);
    attr(QStringLiteral("Elevation"), mean->Elevation);
    attr(QStringLiteral("ImportLink"), mean->ImportLink);
    attr(QStringLiteral("Visible"), mean->Visible);
    // The mean record's own IsMeanValue is written as held.
    attr(QStringLiteral("IsMeanValue"), mean->IsMeanValue);
    attr(QStringLiteral("Color"), colour(mean->Color));
    attr(QStringLiteral("Pith"), active->Pith);
    attr(QStringLiteral("Sapwood"), active->SapWood);
    attr(QStringLiteral("Waldkante"), mean->Waldkante);
    attr(QStringLiteral("Quality"), mean->Quality);
    attr(QStringLiteral("GUID"), mean->GUID);
    attr(QStringLiteral("ActiveData"), mean->ActiveData);
    // An empty DUMMY element comes before the MVDATA elements.
    m_xml.writeEmptyElement(QStringLiteral("DUMMY"));
    // Version 0 is the dynamic mean; it is rebuilt from the members after loading.
    for (int i = 1; i < mean->versionCount(); ++i) {
        m_xml.writeStartElement(QStringLiteral("MVDATA"));
        writeVersionAttributes(mean->version(i));
        writeRingData(mean, i);
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement(); // MVRECORD
    m_xml.writeEndElement(); // GROUP
}

void TProjectFileWriter::writeRecord(TRecord *record)
{
    m_xml.writeStartElement(QStringLiteral("RECORD"));
    // Length comes from the active version, while the record-level version fields below come from
    // version 0.
    const TDendroData *active = record->DData();
    const TDendroData *first = record->version(0);
    attr(QStringLiteral("Keycode"), record->Keycode);
    m_xml.writeAttribute(QStringLiteral("Notes"), encodeBase64Text(record->Notes));
    attr(QStringLiteral("Length"), active->length());
    attr(QStringLiteral("Owner"), ownerIndex(record->ParentNode));
    attr(QStringLiteral("Chrono"), record->IsChrono);
    attr(QStringLiteral("Locked"), record->Locked);
    attr(QStringLiteral("Location"), record->Location);
    attr(QStringLiteral("Species"), record->Species);
    attr(QStringLiteral("Checked"), record->Checked);
    attr(QStringLiteral("Visible"), record->Visible);
    // IsMeanValue is written as false here, whatever the record holds.
    attr(QStringLiteral("IsMeanValue"), false);
    attr(QStringLiteral("Color"), colour(record->Color));
    attr(QStringLiteral("Waldkante"), record->Waldkante);
    attr(QStringLiteral("Quality"), record->Quality);
    attr(QStringLiteral("GUID"), record->GUID);
    attr(QStringLiteral("ActiveData"), record->ActiveData);
    attr(QStringLiteral("Lat"), record->Lat);
    attr(QStringLiteral("Lng"), record->Lng);
    attr(QStringLiteral("Precision"), record->Precision);
    attr(QStringLiteral("Elevation"), record->Elevation);
    attr(QStringLiteral("ImportLink"), record->ImportLink);
    // Version 0 repeated on the record, for readers of the oldest files.
    attr(QStringLiteral("Pith"), first->Pith);
    attr(QStringLiteral("Sapwood"), first->SapWood);
    attr(QStringLiteral("Offset"), first->Offset);
    attr(QStringLiteral("Dated"), first->Dated);
    attr(QStringLiteral("UseValidRingsOnly"), first->UseMarker);
    attr(QStringLiteral("FirstValidRing"), first->fFirstValidRing);
    attr(QStringLiteral("LastValidRing"), first->fLastValidRing);
    writeFilterAttributes(first);

    // Each header line is escaped with its line breaks, so a line stays one line once joinLines
    // ends each with CR LF.
    QStringList header;
    header.reserve(record->Header.size());
    for (const QString &line : std::as_const(record->Header))
        header.append(escapeText(line, true));
    // The header text is the CDATA of RECORD, followed by an empty HEADER element.
    m_xml.writeCDATA(joinLines(header));
    m_xml.writeEmptyElement(QStringLiteral("HEADER"));
    // Unlike a mean record, a record has every version written, version 0 included.
    for (int i = 0; i < record->versionCount(); ++i) {
        m_xml.writeStartElement(QStringLiteral("DATA"));
        writeVersionAttributes(record->version(i));
        writeRingData(record, i);
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

} // namespace

// Builds the whole document in memory; SaveProjectFile uses it when no QSaveFile can be opened.
QByteArray ProjectFileBytes(TProject &project, const QString &fileName, IProgress &progress,
                            const TProjectFileOptions &options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer is a temporary, so its lists live only for this call.
    TProjectFileWriter(project, progress, options).write(&buffer, fileName);
    return bytes;
}

namespace {

// Where the folder takes no temporary file beside the project file but the file itself may
// be written, it is written in place: the document is complete in memory before the file
// is touched, and should writing it fail, the old content is put back.
bool writeInPlace(const QString &path, const QByteArray &document, QString *error)
{
    // The old content is read before anything is written; a missing or unreadable file leaves it
    // empty, and that empty content is what a failed write restores.
    QByteArray old;
    if (QFile current(path); current.open(QIODevice::ReadOnly))
        old = current.readAll();
    QSaveFile file(path);
    // Lets QSaveFile write straight into the target when it cannot create a temporary file in the
    // folder.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // A short write counts as a failure, as does a failed commit.
    if (file.write(document) == document.size() && file.commit())
        return true;
    *error = file.errorString();
    // In direct-write mode the target may already be partly overwritten, so the old bytes are
    // written back.
    file.cancelWriting();
    // Reopened with truncation so the old bytes replace whatever the failed write left.
    QFile restore(path);
    if (!restore.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        restore.write(old) != old.size() || !restore.flush()) {
        // A failed restore is only logged; false is returned either way.
        AddLogEntry(TLogType::Error,
                    QStringLiteral("The former content of %1 could not be put back: %2")
                        .arg(path, restore.errorString()));
    }
    return false;
}

} // namespace

int SaveProjectFile(TProject &project, const QString &path, bool backup, IProgress &progress,
                    const TProjectFileOptions &options)
{
    // Without access the progress is finished but never reset, and nothing is logged here.
    if (!CheckWriteAccess(path, false)) {
        progress.Finish();
        return -1;
    }
    progress.Reset(QStringLiteral("Saving project ") + path, 0, 1);
    progress.Info(QStringLiteral("Creating XML structure"));

    const QString fileName = QFileInfo(path).fileName();
    QString error;
    bool written = false;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The old file is replaced only once the new one is complete.
        TProjectFileWriter(project, progress, options).write(&file, fileName);
        // The writer does not check write results, so the file's error state is checked here, and
        // commit runs only when no error was set.
        written = file.error() == QFileDevice::NoError && file.commit();
        if (!written) {
            error = file.errorString();
            // cancelWriting drops the temporary file and leaves the old file in place.
            file.cancelWriting();
        }
    } else {
        // Reached when QSaveFile cannot open; the document is complete before writeInPlace touches
        // the file.
        written =
            writeInPlace(path, ProjectFileBytes(project, fileName, progress, options), &error);
    }
    if (!written) {
        AddLogEntry(TLogType::Error,
                    QStringLiteral("Project file %1 could not be written: %2").arg(path, error));
        progress.Finish();
        return -1;
    }
    // A backup copy leaves the project's own file name unchanged.
    if (!backup)
        project.Filename = path;
    progress.Finish();
    // 0 on success, -1 on any failure.
    return 0;
}

int SaveProjectFile(TProject &project, const QString &path, bool backup, IProgress &progress)
{
    // Takes its options from the global settings through ProjectFileOptionsFromGlobals.
    return SaveProjectFile(project, path, backup, progress, ProjectFileOptionsFromGlobals());
}
