/*
 * Reads and writes the user's species, location and key-field lists. Each load goes through
 * loadInto and readListFile. These parse the XML root and its entry elements with one entry reader
 * per kind into a fresh vector, which replaces the Globals() catalogue only on success. Species
 * and locations are read by readFields with a field table, and key fields from attributes. Saving
 * species and locations goes through saveList, which picks XML via writeXml or delimited text via
 * writeText; key fields go through writeXml directly, and both writers use QSaveFile so a failed
 * write leaves the old file. The Add functions read the file on disk afresh, append one entry
 * unless its name is there already, and save it back as XML. The load, save and add functions
 * report through an optional message pointer that is set on failure and cleared on success.
 */
#include "storage/listfiles.h"

#include "base/texttools.h"
#include "base/windows1252.h"
#include "model/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// A null pointer means the caller wants no reason, so every error path goes through here instead
// of writing the message itself.
void setMessage(QString *message, const QString &text)
{
    if (message)
        *message = text;
}

// Leaves the reader on the element's end tag; text inside nested child elements is left out
// instead of stopping the read.
QString elementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::SkipChildElements);
}

// An integer element; a text that is no integer stops the whole file.
int integerElement(QXmlStreamReader &xml)
{
    // Taken before the text is read, while the reader still stands on the start tag.
    const QString name = xml.name().toString();
    const QString text = elementText(xml);
    bool ok = false;
    // Blanks around the number are allowed, so " 12 " reads as 12, while "12a" or an empty element
    // fails.
    const int v = text.trimmed().toInt(&ok);
    // raiseError puts the reader into its error state, so readFields and readListFile stop at
    // their next hasError check and the file yields -1. The 0 returned is still stored in the
    // field, but of an entry that is then discarded.
    if (!ok)
        xml.raiseError(QStringLiteral("\"%1\" in %2 is no integer").arg(text, name));
    return v;
}

// Reals are written with the user's decimal separator and read in either.
QString formatReal(double value)
{
    // Up to 15 significant digits, e.g. 52.5 gives "52.5", then "52,5" under a locale whose
    // separator is a comma.
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Fills one entry from the element the reader stands on and must leave the reader on that
// element's end tag, because readListFile's loop calls readNextStartElement next.
template <typename T> using TEntryReader = std::function<void(QXmlStreamReader &, T &)>;

// Reads a whole list file into `out`; -1 with the reason when it is no readable list.
template <typename T>
int readListFile(const QString &path, const QString &kind, const QString &root,
                 const QString &entry, const TEntryReader<T> &readEntry,
                 std::vector<std::unique_ptr<T>> &out, QString *message)
{
    // Checked before opening so a missing path or a folder gets its own message rather than the
    // open error.
    if (!QFileInfo(path).isFile()) {
        setMessage(message, QStringLiteral("%1: the file does not exist").arg(path));
        return -1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setMessage(
            message,
            QStringLiteral("%1: the file cannot be read (%2)").arg(path, file.errorString()));
        return -1;
    }
    QXmlStreamReader xml(&file);
    // A file with no start element skips straight to the error check below; if the reader reports
    // no error there, it counts as a list of 0 entries.
    if (xml.readNextStartElement()) {
        // The root's name decides the kind, so a location list offered as a species list is turned
        // down with both root names in the message.
        if (xml.name() != root) {
            setMessage(message,
                       QStringLiteral("%1 is no %2: its root element is \"%3\", not \"%4\"")
                           .arg(path, kind, xml.name().toString(), root));
            return -1;
        }
        // Each turn starts at a direct child of the root; children other than the entry element
        // are skipped whole with their content.
        while (xml.readNextStartElement()) {
            if (xml.name() == entry) {
                auto item = std::make_unique<T>();
                readEntry(xml, *item);
                // An entry cut short by a fault is dropped, and the break sends control to the
                // error report below.
                if (xml.hasError())
                    break;
                out.push_back(std::move(item));
            } else {
                xml.skipCurrentElement();
            }
        }
        // The rest of the document must be well-formed too.
        while (!xml.atEnd() && !xml.hasError())
            xml.readNext();
    }
    // Faults from the entries and from the trailing pass both end here. Entries already pushed
    // into out stay there, which is why loadInto reads into a vector of its own.
    if (xml.hasError()) {
        setMessage(message, QStringLiteral("%1, line %2: %3")
                                .arg(path)
                                .arg(xml.lineNumber())
                                .arg(xml.errorString()));
        return -1;
    }
    return int(out.size());
}

// The child elements of one entry, each read into its field; others are skipped.
template <typename T> struct TFieldReader
{
    // Compared case-sensitively with the child's tag name.
    const char *element;
    void (*read)(QXmlStreamReader &, T &);
};

// Scans the children of the entry the reader stands on up to its end tag. The first table row
// whose name matches reads the element, so a repeated element overwrites the field and the last
// one wins.
template <typename T, size_t N>
void readFields(QXmlStreamReader &xml, T &item, const TFieldReader<T> (&fields)[N])
{
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        const auto field =
            std::find_if(std::begin(fields), std::end(fields), [&name](const TFieldReader<T> &f) {
                return name == QLatin1String(f.element);
            });
        if (field != std::end(fields))
            field->read(xml, item);
        else
            xml.skipCurrentElement();
        // Stopping here leaves the reader in its error state for readListFile to report with the
        // line number.
        if (xml.hasError())
            return;
    }
}

// The NUMBER element that saveList writes has no row and is skipped, so numbering is rebuilt from
// list order on every save.
void readSpecies(QXmlStreamReader &xml, TSpecies &s)
{
    // Static, so the table is built once and shared by every call.
    static const TFieldReader<TSpecies> fields[] = {
        {"NAME", [](QXmlStreamReader &x, TSpecies &e) { e.ShortName = elementText(x); }},
        {"LONGNAME", [](QXmlStreamReader &x, TSpecies &e) { e.LongName = elementText(x); }},
        {"STANDARD", [](QXmlStreamReader &x, TSpecies &e) { e.Standard = elementText(x); }},
        {"STANDARDID", [](QXmlStreamReader &x, TSpecies &e) { e.StandardID = integerElement(x); }},
        {"CDI", [](QXmlStreamReader &x, TSpecies &e) { e.CDI = integerElement(x); }},
    };
    readFields(xml, s, fields);
}

void readLocation(QXmlStreamReader &xml, TLocation &l)
{
    static const TFieldReader<TLocation> fields[] = {
        {"NAME", [](QXmlStreamReader &x, TLocation &e) { e.DisplayName = elementText(x); }},
        {"ADDRESS1", [](QXmlStreamReader &x, TLocation &e) { e.Address1 = elementText(x); }},
        {"ADDRESS2", [](QXmlStreamReader &x, TLocation &e) { e.Address2 = elementText(x); }},
        {"ADDRESS3", [](QXmlStreamReader &x, TLocation &e) { e.Address3 = elementText(x); }},
        {"LATITUDE",
         [](QXmlStreamReader &x, TLocation &e) { e.Lat = StrToExtendedDef(elementText(x), 0); }},
        {"LONGITUDE",
         [](QXmlStreamReader &x, TLocation &e) { e.Lng = StrToExtendedDef(elementText(x), 0); }},
        {"COMMENT", [](QXmlStreamReader &x, TLocation &e) { e.Comment = elementText(x); }},
    };
    readFields(xml, l, fields);
}

// Both values sit in attributes of an empty PROPERTY element, the shape SaveKeyfieldList writes; a
// missing Name attribute gives an empty name.
void readKeyfield(QXmlStreamReader &xml, THeaderProperty &p)
{
    const QXmlStreamAttributes a = xml.attributes();
    p.Name = a.value(QLatin1String("Name")).toString();
    bool ok = false;
    const int type = a.value(QLatin1String("Type")).toString().trimmed().toInt(&ok);
    // Only text, number and Boolean exist; anything else is shown and edited as text.
    p.AType = (ok && type >= 1 && type <= 3) ? quint8(type) : quint8(1);
    // Moves the reader to the end tag as TEntryReader requires, ignoring any content the element
    // has.
    xml.skipCurrentElement();
}

// Reads into a local vector and moves it into the catalogue only after a successful read, so a
// failed load leaves both the catalogue and its modified flag untouched. A successful load, even
// of 0 entries, replaces the catalogue, frees the old entries by dropping their unique_ptrs, marks
// it unmodified and clears the message.
template <typename T>
int loadInto(const QString &path, const QString &kind, const QString &root, const QString &entry,
             const TEntryReader<T> &readEntry, std::vector<std::unique_ptr<T>> &catalogue,
             bool &modified, QString *message)
{
    std::vector<std::unique_ptr<T>> loaded;
    const int n = readListFile(path, kind, root, entry, readEntry, loaded, message);
    if (n < 0)
        return n;
    catalogue = std::move(loaded);
    modified = false;
    setMessage(message, QString());
    return n;
}

int commitFile(QSaveFile &file, const QString &path, QString *message)
{
    // commit puts the temporary file in place of the target; when it fails, including after
    // cancelWriting, the target keeps its old content.
    if (!file.commit()) {
        setMessage(
            message,
            QStringLiteral("%1: the file cannot be written (%2)").arg(path, file.errorString()));
        return -1;
    }
    setMessage(message, QString());
    return 0;
}

int writeXml(const QString &path, const QString &root,
             const std::function<void(QXmlStreamWriter &)> &writeEntries, QString *message)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setMessage(
            message,
            QStringLiteral("%1: the file cannot be written (%2)").arg(path, file.errorString()));
        return -1;
    }
    QXmlStreamWriter xml(&file);
    xml.writeStartDocument();
    xml.writeStartElement(root);
    writeEntries(xml);
    // Closing the root by hand: the document's end would add a line break after it.
    xml.writeEndElement();
    // A writer error cancels the save, so the commit below fails and reports the error while the
    // old file stays as it was.
    if (xml.hasError())
        file.cancelWriting();
    return commitFile(file, path, message);
}

// Each line is encoded as Windows-1252 and ended by CR LF, the last one included.
int writeText(const QString &path, const QStringList &lines, QString *message)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setMessage(
            message,
            QStringLiteral("%1: the file cannot be written (%2)").arg(path, file.errorString()));
        return -1;
    }
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += windows1252::encode(line);
        bytes += "\r\n";
    }
    file.write(bytes);
    return commitFile(file, path, message);
}

// Reached by any format other than the three ListFileFormat values.
int unknownFormat(int format, QString *message)
{
    setMessage(message, QStringLiteral("Unknown list file format %1").arg(format));
    return -1;
}

using TElementTexts = std::vector<std::pair<QString, QString>>;

// A species or location list in one of its three formats. In XML each entry is numbered
// from 1 before its fields.
template <typename T>
int saveList(const QString &path, const std::vector<std::unique_ptr<T>> &list, int format,
             const QString &root, const QString &entry,
             const std::function<TElementTexts(const T &)> &elements,
             const std::function<QStringList(const T &)> &columns, QString *message)
{
    if (format == ListFileFormat::Xml) {
        return writeXml(
            path, root,
            [&](QXmlStreamWriter &xml) {
                // Numbers run in list order, e.g. three species get NUMBER 1, 2 and 3, each
                // written before the entry's fields.
                int number = 0;
                for (const auto &item : list) {
                    xml.writeStartElement(entry);
                    xml.writeTextElement(QStringLiteral("NUMBER"), QString::number(++number));
                    for (const auto &[name, text] : elements(*item))
                        xml.writeTextElement(name, text);
                    xml.writeEndElement();
                }
            },
            message);
    }
    // Both text formats share one path and differ only in separator: one line per entry, fields
    // joined as they are, no header line.
    if (format == ListFileFormat::TabSeparated || format == ListFileFormat::CommaSeparated) {
        const QString sep =
            format == ListFileFormat::TabSeparated ? QStringLiteral("\t") : QStringLiteral(",");
        QStringList lines;
        for (const auto &item : list)
            lines << columns(*item).join(sep);
        return writeText(path, lines, message);
    }
    return unknownFormat(format, message);
}

} // namespace

int LoadSpeciesList(const QString &path, QString *message)
{
    // The catalogue and its modified flag live in Globals(), so callers see the loaded list there;
    // the return is only the entry count or -1.
    TGlobals &g = Globals();
    return loadInto<TSpecies>(path, QStringLiteral("species list"),
                              QStringLiteral("LIST_OF_SPECIES"), QStringLiteral("SPECIES"),
                              readSpecies, g.SpeciesCatalog, g.SpeciesCatalogModified, message);
}

int LoadLocationList(const QString &path, QString *message)
{
    TGlobals &g = Globals();
    return loadInto<TLocation>(path, QStringLiteral("location list"),
                               QStringLiteral("LIST_OF_LOCATIONS"), QStringLiteral("LOCATION"),
                               readLocation, g.LocationCatalog, g.LocationCatalogModified, message);
}

int LoadKeyfieldList(const QString &path, QString *message)
{
    TGlobals &g = Globals();
    return loadInto<THeaderProperty>(path, QStringLiteral("key field list"),
                                     QStringLiteral("HEADER_PROPERTIES"),
                                     QStringLiteral("PROPERTY"), readKeyfield, g.KeyfieldCatalog,
                                     g.KeyfieldCatalogModified, message);
}

int SaveSpeciesList(const QString &path, const TSpeciesList &list, int format, QString *message)
{
    const int result = saveList<TSpecies>(
        path, list, format, QStringLiteral("LIST_OF_SPECIES"), QStringLiteral("SPECIES"),
        [](const TSpecies &s) {
            // The element names are the same as readSpecies's table, so an XML file saved here
            // reads back with every field.
            return TElementTexts{{QStringLiteral("NAME"), s.ShortName},
                                 {QStringLiteral("LONGNAME"), s.LongName},
                                 {QStringLiteral("STANDARD"), s.Standard},
                                 {QStringLiteral("STANDARDID"), QString::number(s.StandardID)},
                                 {QStringLiteral("CDI"), QString::number(s.CDI)}};
        },
        [](const TSpecies &s) {
            // The text forms carry no CDI.
            return QStringList{s.ShortName, s.LongName, s.Standard, QString::number(s.StandardID)};
        },
        message);
    // The flag is cleared only when the list passed is the catalogue object itself; saving a copy,
    // or the local list addToListFile builds, leaves it alone.
    if (result == 0 && &list == &Globals().SpeciesCatalog)
        Globals().SpeciesCatalogModified = false;
    return result;
}

int SaveLocationList(const QString &path, const TLocationList &list, int format, QString *message)
{
    const int result = saveList<TLocation>(
        path, list, format, QStringLiteral("LIST_OF_LOCATIONS"), QStringLiteral("LOCATION"),
        [](const TLocation &l) {
            return TElementTexts{{QStringLiteral("NAME"), l.DisplayName},
                                 {QStringLiteral("ADDRESS1"), l.Address1},
                                 {QStringLiteral("ADDRESS2"), l.Address2},
                                 {QStringLiteral("ADDRESS3"), l.Address3},
                                 {QStringLiteral("LATITUDE"), formatReal(l.Lat)},
                                 {QStringLiteral("LONGITUDE"), formatReal(l.Lng)},
                                 {QStringLiteral("COMMENT"), l.Comment}};
        },
        [](const TLocation &l) {
            // The text forms put Comment before the coordinates, unlike the XML element order.
            return QStringList{l.DisplayName, l.Address1,        l.Address2,       l.Address3,
                               l.Comment,     formatReal(l.Lat), formatReal(l.Lng)};
        },
        message);
    if (result == 0 && &list == &Globals().LocationCatalog)
        Globals().LocationCatalogModified = false;
    return result;
}

int SaveKeyfieldList(const QString &path, const TKeyfieldList &list, QString *message)
{
    // Key fields have only the XML form, so there is no format parameter and no text branch.
    const int result = writeXml(
        path, QStringLiteral("HEADER_PROPERTIES"),
        [&list](QXmlStreamWriter &xml) {
            for (const auto &p : list) {
                // An empty element carrying both values as attributes, the shape readKeyfield
                // reads back.
                xml.writeEmptyElement(QStringLiteral("PROPERTY"));
                xml.writeAttribute(QStringLiteral("Name"), p->Name);
                xml.writeAttribute(QStringLiteral("Type"), QString::number(p->AType));
            }
        },
        message);
    if (result == 0 && &list == &Globals().KeyfieldCatalog)
        Globals().KeyfieldCatalogModified = false;
    return result;
}

namespace {

// Works on the file only: the list is read from disk, never from the catalogue, so entries the
// file has but memory lacks survive the rewrite. `name` points at the member that identifies an
// entry. `save` is the public save function, whose modified-flag check never matches this local
// list.
template <typename T>
int addToListFile(const QString &path, const T &entry, const QString &kind, const QString &root,
                  const QString &entryName, const TEntryReader<T> &readEntry, QString T::*name,
                  int (*save)(const QString &, const std::vector<std::unique_ptr<T>> &, int,
                              QString *),
                  QString *message)
{
    std::vector<std::unique_ptr<T>> list;
    // A missing file skips reading and starts from an empty list; a file that is there but
    // unreadable stops here with readListFile's message and is not rewritten.
    if (QFileInfo::exists(path) &&
        readListFile<T>(path, kind, root, entryName, readEntry, list, message) < 0)
        return -1;
    const bool held = std::any_of(list.begin(), list.end(), [&](const std::unique_ptr<T> &e) {
        // Compared without letter case, so adding "oak" when the file holds "OAK" counts as
        // already held.
        return ((*e).*name).compare(entry.*name, Qt::CaseInsensitive) == 0;
    });
    // Nothing is written: the message is cleared and 0 reports that the file holds the entry.
    if (held) {
        setMessage(message, QString());
        return 0;
    }
    // The entry is copied and appended last; the file is then rewritten whole as XML, numbered
    // again from 1.
    list.push_back(std::make_unique<T>(entry));
    return save(path, list, ListFileFormat::Xml, message);
}

} // namespace

int AddToSpeciesListFile(const QString &path, const TSpecies &entry, QString *message)
{
    return addToListFile<TSpecies>(path, entry, QStringLiteral("species list"),
                                   QStringLiteral("LIST_OF_SPECIES"), QStringLiteral("SPECIES"),
                                   readSpecies, &TSpecies::ShortName, &SaveSpeciesList, message);
}

int AddToLocationListFile(const QString &path, const TLocation &entry, QString *message)
{
    return addToListFile<TLocation>(path, entry, QStringLiteral("location list"),
                                    QStringLiteral("LIST_OF_LOCATIONS"), QStringLiteral("LOCATION"),
                                    readLocation, &TLocation::DisplayName, &SaveLocationList,
                                    message);
}

QString MissingListFileMessage(const QString &listName, const QString &path)
{
    // listName fills both %1 places, and the path is shown with the platform's separators, e.g.
    // backslashes on Windows.
    return QStringLiteral("The %1 file %2 was not found: the %1 is empty until a list is loaded "
                          "or saved in Setup.")
        .arg(listName, QDir::toNativeSeparators(path));
}
