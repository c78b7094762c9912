/*
 * Reads the cells of an .xlsx package held in memory. XlsxPackage opens the zip archive and
 * unpacks single parts, counting every unpacked byte against a per-part and a total limit.
 * readXlsx follows the relationship parts: _rels/.rels names the workbook part, the workbook part
 * lists sheet names, relationship ids and the date system, and the workbook's own relationships
 * map those ids to part paths. Every sharedStrings target is read into one list before any sheet.
 * Each worksheet is then parsed by ReadXlsxSheetXml with that list, the date flag and a cell
 * budget shared with the shared strings.
 */
#include "exchange/xlsxreader.h"

#include "exchange/formaterror.h"
#include "exchange/xlsxsheet.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace {

// The parts of an .xlsx package, read through libzip with every size checked as it
// unpacks: the sizes the package states are not trusted.
class XlsxPackage
{
public:
    // The limits are held by reference and must outlive the package.
    explicit XlsxPackage(const TWorkbookLimits &limits) : m_limits(limits) {}
    ~XlsxPackage()
    {
        // The archive was opened read-only, so it is discarded without writing anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    bool open(const QByteArray &bytes, QString *message)
    {
        zip_error_t error;
        zip_error_init(&error);
        // libzip does not free this buffer (the freep argument is 0), so the bytes must stay alive
        // while the package is used.
        zip_source_t *source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // On success the archive owns the source, so the source is freed here only on failure.
        if (!m_zip) {
            if (source)
                zip_source_free(source);
            *message = QStringLiteral("The file is no .xlsx workbook, or it is truncated or "
                                      "damaged (%1).")
                           .arg(QString::fromUtf8(zip_error_strerror(&error)));
            zip_error_fini(&error);
            return false;
        }
        zip_error_fini(&error);
        // Too many entries refuse the package before any part is read.
        const zip_int64_t parts = zip_get_num_entries(m_zip, 0);
        if (parts > m_limits.maxParts) {
            *message = QStringLiteral("The workbook holds %1 parts, more than the %2 a workbook "
                                      "may hold; it is refused.")
                           .arg(parts)
                           .arg(m_limits.maxParts);
            return false;
        }
        return true;
    }

    // Reads a part. A missing one gives false with an empty message.
    bool read(const QString &partName, QByteArray *out, QString *message)
    {
        out->clear();
        message->clear();
        const QByteArray name = partName.toUtf8();
        // The exact name is tried first and then a case-insensitive one, so a part whose name
        // differs only in case is still found.
        zip_int64_t index = zip_name_locate(m_zip, name.constData(), 0);
        if (index < 0)
            index = zip_name_locate(m_zip, name.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return false;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A stated size above the part limit refuses the part at once, and a stated size at or
        // under it bounds the reserve below. The real count is still checked while unpacking.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > m_limits.maxPartBytes)
            return tooLarge(partName, message);
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) {
            *message = QStringLiteral("The workbook part %1 cannot be unpacked (%2).")
                           .arg(partName, QString::fromUtf8(zip_strerror(m_zip)));
            return false;
        }
        // Closes the part on every return below.
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(file, zip_fclose);
        if (stat.valid & ZIP_STAT_SIZE)
            out->reserve(qsizetype(stat.size));
        char chunk[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
            if (got < 0) {
                *message = QStringLiteral("The workbook part %1 is damaged (%2).")
                               .arg(partName, QString::fromUtf8(zip_file_strerror(file)));
                out->clear();
                return false;
            }
            if (got == 0)
                break;
            // Counted as it unpacks: a bomb is stopped at the limit, not when it is done.
            m_total += got;
            // Example: with a 10 MB part limit, a part that already holds just under 10 MB is
            // refused before a further 64 KiB chunk is appended.
            if (out->size() + got > m_limits.maxPartBytes || m_total > m_limits.maxTotalBytes) {
                out->clear();
                return tooLarge(partName, message);
            }
            out->append(chunk, qsizetype(got));
        }
        return true;
    }

private:
    // The smaller of the two limits is shown, in whole megabytes.
    bool tooLarge(const QString &partName, QString *message) const
    {
        *message = QStringLiteral("The workbook part %1 unpacks to more than %2 MB; the "
                                  "workbook is refused.")
                       .arg(partName)
                       .arg(std::min(m_limits.maxPartBytes, m_limits.maxTotalBytes) /
                            (1024 * 1024));
        return false;
    }

    const TWorkbookLimits &m_limits;
    zip_t *m_zip = nullptr;
    // Bytes unpacked by all reads together. It is never reset, so parts already read count toward
    // every later one.
    qint64 m_total = 0;
};

struct XlsxRelationship
{
    QString type;
    QString target;
};

// A relationships part: target by id, in the folder of the part they belong to.
bool readXlsxRelationships(const QByteArray &bytes, const QString &partName,
                           const QString &folder,
                           std::vector<std::pair<QString, XlsxRelationship>> *out,
                           QString *message)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (XlsxRefuseDtd(token, partName, message))
            return false;
        if (token != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // External targets are not parts of the package and are left out.
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        QString target = a.value(QLatin1String("Target")).toString();
        // A leading slash names a path from the package root; any other target is relative to
        // folder. Example: folder "xl" and target "../media/a.xml" become "media/a.xml" after
        // cleanPath.
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else if (!folder.isEmpty())
            target = folder + u'/' + target;
        target = QDir::cleanPath(target);
        // Entries are appended in document order and duplicate ids are kept; the lookups below
        // scan the whole list, so the last match wins.
        out->push_back({a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(), target}});
    }
    return !XlsxXmlFailed(xml, partName, message);
}

QString xlsxFolderOf(const QString &partName)
{
    // Example: "xl/workbook.xml" gives "xl", and a name without a slash gives an empty folder.
    const qsizetype slash = partName.lastIndexOf(u'/');
    return slash < 0 ? QString() : partName.left(slash);
}

// Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "book.xml" gives
// "_rels/book.xml.rels".
QString xlsxRelationshipsOf(const QString &partName)
{
    const QString folder = xlsxFolderOf(partName);
    const QString file = partName.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

bool readXlsxSharedStrings(const QByteArray &bytes, const QString &partName,
                           std::vector<QString> *strings, qint64 *cellBudget, QString *message)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (XlsxRefuseDtd(token, partName, message))
            return false;
        if (token != QXmlStreamReader::StartElement || xml.name() != u"si")
            continue;
        // Each si item spends one unit of the budget that the sheets then go on spending.
        if (--*cellBudget < 0) {
            *message = QStringLiteral("The workbook holds more texts and values than can be "
                                      "read; it is refused.");
            return false;
        }
        strings->push_back(ReadXlsxStringItem(xml));
    }
    return !XlsxXmlFailed(xml, partName, message);
}

struct XlsxSheetEntry
{
    QString name;
    QString relationship;
};

// The sheets of the workbook part in workbook order, and its date system.
bool readXlsxWorkbookPart(const QByteArray &bytes, const QString &partName,
                          std::vector<XlsxSheetEntry> *sheets, bool *date1904, QString *message)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (XlsxRefuseDtd(token, partName, message))
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // date1904 follows the last workbookPr seen: "1" or "true" in any case turns it on, and
        // any other value or none turns it off.
        if (xml.name() == u"workbookPr") {
            const QStringView d = a.value(QLatin1String("date1904"));
            *date1904 = d == u"1" || d.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"sheet") {
            XlsxSheetEntry sheet;
            sheet.name = a.value(QLatin1String("name")).toString();
            // The relationship id comes from an attribute named id that has a namespace. An id
            // without a namespace is not used, and a sheet without one keeps an empty
            // relationship.
            for (const QXmlStreamAttribute &attribute : a) {
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    sheet.relationship = attribute.value().toString();
            }
            sheets->push_back(sheet);
        }
    }
    return !XlsxXmlFailed(xml, partName, message);
}

// Matches only the final path step: ".../worksheet" matches "worksheet", but ".../chartsheet" does
// not.
bool xlsxTypeIs(const QString &type, QLatin1String suffix)
{
    return type.endsWith(QLatin1Char('/') + suffix);
}

bool readXlsx(const QByteArray &bytes, TWorkbook &workbook, const TWorkbookLimits &limits,
              QString *message)
{
    XlsxPackage package(limits);
    if (!package.open(bytes, message))
        return false;

    // The package's relationships name the workbook part.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    QByteArray part;
    std::vector<std::pair<QString, XlsxRelationship>> relationships;
    // A missing part returns false with an empty message and is passed over here; any other
    // failure refuses the workbook.
    if (package.read(QStringLiteral("_rels/.rels"), &part, message)) {
        if (!readXlsxRelationships(part, QStringLiteral("_rels/.rels"), QString(), &relationships,
                                   message))
            return false;
        for (const auto &[id, r] : relationships) {
            // When several relationships have this type, the last one wins.
            if (xlsxTypeIs(r.type, QLatin1String("officeDocument")))
                workbookPart = r.target;
        }
    } else if (!message->isEmpty()) {
        return false;
    }
    if (!package.read(workbookPart, &part, message)) {
        if (message->isEmpty())
            *message = QStringLiteral("The file is no .xlsx workbook: it holds no workbook part.");
        return false;
    }
    std::vector<XlsxSheetEntry> sheets;
    bool date1904 = false;
    if (!readXlsxWorkbookPart(part, workbookPart, &sheets, &date1904, message))
        return false;
    if (qsizetype(sheets.size()) > limits.maxSheets) {
        *message = QStringLiteral("The workbook holds %1 worksheets, more than the %2 that are "
                                  "read; it is refused.")
                       .arg(sheets.size())
                       .arg(limits.maxSheets);
        return false;
    }

    relationships.clear();
    // The workbook's relationships part is required, since only it maps sheet ids to paths.
    const QString relationshipsPart = xlsxRelationshipsOf(workbookPart);
    if (!package.read(relationshipsPart, &part, message)) {
        if (message->isEmpty())
            *message = QStringLiteral("The workbook part names no worksheets (%1 is missing).")
                           .arg(relationshipsPart);
        return false;
    }
    if (!readXlsxRelationships(part, relationshipsPart, xlsxFolderOf(workbookPart),
                               &relationships, message))
        return false;

    // One budget counts the shared texts first and then the cells of every sheet.
    qint64 budget = limits.maxCells;
    std::vector<QString> shared;
    for (const auto &[id, r] : relationships) {
        if (!xlsxTypeIs(r.type, QLatin1String("sharedStrings")))
            continue;
        // A missing shared-strings part is skipped and the list stays as it is; a part that fails
        // to unpack refuses the workbook.
        if (!package.read(r.target, &part, message)) {
            if (!message->isEmpty())
                return false;
            continue;
        }
        if (!readXlsxSharedStrings(part, r.target, &shared, &budget, message))
            return false;
    }

    for (const XlsxSheetEntry &entry : sheets) {
        const XlsxRelationship *target = nullptr;
        // The last relationship with the sheet's id is used.
        for (const auto &[id, r] : relationships) {
            if (id == entry.relationship)
                target = &r;
        }
        // Chart sheets and dialog sheets hold no cells.
        if (!target || !xlsxTypeIs(target->type, QLatin1String("worksheet")))
            continue;
        if (!package.read(target->target, &part, message)) {
            if (message->isEmpty())
                *message = QStringLiteral("The worksheet \"%1\" is missing from the workbook.")
                               .arg(entry.name);
            return false;
        }
        TWorkbookSheet sheet;
        sheet.Name = entry.name;
        // The context holds pointers to shared and budget, which stay alive until all sheets are
        // read.
        const TXlsxSheetContext context{target->target, &shared, date1904, &budget};
        if (!ReadXlsxSheetXml(part, context, sheet, message))
            return false;
        workbook.Sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace

bool ReadXlsxData(const QByteArray &bytes, const QString &fileName, TWorkbook &workbook,
                  TFormatError *error, const TWorkbookLimits &limits)
{
    // The workbook is cleared before reading and again after a failure, so sheets read before the
    // error are not left in it.
    workbook = TWorkbook();
    QString message;
    if (!readXlsx(bytes, workbook, limits, &message)) {
        workbook = TWorkbook();
        if (error)
            *error = TFormatError(QFileInfo(fileName).fileName(), 0, message);
        return false;
    }
    workbook.FileName = fileName;
    return true;
}
