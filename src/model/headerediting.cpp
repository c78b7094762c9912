/*
 * These are pure functions behind the record editor, where header lines are "KEY=value" strings
 * split at the first "=" and key fields are matched by name ignoring letter case. RebuildHeader
 * merges the edited header with the memo and gives what ApplyRecordEdits stores.
 * ApplyHeaderTemplate turns a template's lines into box values and memo lines, which a later save
 * feeds back through RebuildHeader. The template catalog functions keep names unique ignoring
 * case, and the Hemmenhofen pair reads fields and then writes back only those that differ from
 * what was read.
 */
#include "model/headerediting.h"

#include "base/numeric.h"
#include "model/catalogs.h"
#include "model/group.h"
#include "model/owncolor.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The key of a KEY=value line; empty for a line without "=".
QString headerLineKey(const QString &line, bool *hasEquals)
{
    // The split is at the first "=", so "A=b=c" gives key "A" and leaves "b=c" to callers that
    // take the text after key.size() + 1.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    *hasEquals = eq >= 0;
    return eq >= 0 ? line.left(eq) : QString();
}

QStringList memoLinesOf(const QString &memo)
{
    // Any of the three line-end forms counts, so a memo pasted with CRLF endings leaves no stray
    // carriage returns in its lines.
    return memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

} // namespace

QString FreeHeaderText(const QStringList &header)
{
    QStringList free;
    for (const QString &line : header) {
        // Lines holding "=" are shown by the key-field list or kept hidden by RebuildHeader, so
        // only the rest go to the memo.
        if (!line.contains(QLatin1Char('=')))
            free.append(line);
    }
    return free.join(QLatin1Char('\n'));
}

bool IsKeyField(const TKeyfieldCatalog &keyfields, const QString &key)
{
    for (const auto &property : keyfields) {
        if (property->Name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList RebuildHeader(const QStringList &edited, const TKeyfieldCatalog &keyfields,
                          const QString &memo)
{
    QStringList header;
    for (const auto &property : keyfields) {
        const QString value = GetHeaderValue(edited, property->Name);
        // A key field without a value gets no line at all, which is how clearing a field removes
        // it from the header.
        if (!value.isEmpty())
            header.append(property->Name + QLatin1Char('=') + value);
    }
    for (const QString &line : edited) {
        bool hasEquals = false;
        const QString key = headerLineKey(line, &hasEquals);
        if (hasEquals && !IsKeyField(keyfields, key))
            header.append(line);
    }
    for (const QString &line : memoLinesOf(memo)) {
        // Blank memo lines are dropped, and a line such as "=x" has an empty key, so it is
        // appended as it stands rather than set.
        if (line.trimmed().isEmpty())
            continue;
        bool hasEquals = false;
        const QString key = headerLineKey(line, &hasEquals);
        if (hasEquals && !key.isEmpty())
            SetHeaderValue(header, key, line.mid(key.size() + 1));
        else
            header.append(line);
    }
    return header;
}

QString KeyFieldValueFromInput(int type, const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    switch (type) {
    case keyfieldtype::Number: {
        bool ok = false;
        // The user's locale is tried first, then the C locale, so a decimal point is still read
        // where the locale rejects it. The value is written with up to 15 significant digits, so
        // "2.50" becomes "2.5"; text that neither locale reads, like "abc", is stored as "0".
        double value = QLocale().toDouble(typed.trimmed(), &ok);
        if (!ok)
            value = QLocale::c().toDouble(typed.trimmed(), &ok);
        if (!ok)
            value = 0;
        return QString::number(value, 'g', 15);
    }
    case keyfieldtype::Boolean:
        // Only the word true in any letter case gives TRUE: "True" gives TRUE, while "yes" or "1"
        // give FALSE.
        return typed.toUpper() == QLatin1String("TRUE") ? QStringLiteral("TRUE")
                                                        : QStringLiteral("FALSE");
    default:
        // Text fields and any unknown type are stored exactly as typed, without trimming.
        return typed;
    }
}

QString KeyFieldsClipboardText(const TRecordIdentity *identity, const QStringList &header,
                               const TKeyfieldCatalog &keyfields, const QString &memo)
{
    QStringList lines;
    if (identity) {
        // With an identity, the Keycode, Location and GUID lines are always written, even when
        // empty; the others only when set.
        lines.append(QStringLiteral("Keycode=") + identity->keycode);
        lines.append(QStringLiteral("Location=") + identity->location);
        if (!identity->species.isEmpty())
            lines.append(QStringLiteral("Species=") + identity->species);
        if (identity->sapwood != 0)
            lines.append(QStringLiteral("SapWood=") + QString::number(identity->sapwood));
        if (identity->pith)
            lines.append(QStringLiteral("Pith=1"));
        if (!identity->waneyEdge.isEmpty())
            lines.append(QStringLiteral("WaneyEdge=") + identity->waneyEdge);
        lines.append(QStringLiteral("GUID=") + identity->guid);
    }
    for (const auto &property : keyfields) {
        const QString value = GetHeaderValue(header, property->Name);
        if (!value.isEmpty())
            lines.append(property->Name + QLatin1Char('=') + value);
    }
    // Without an identity the memo is left out, so the text then holds only key fields.
    if (identity && !memo.isEmpty())
        lines.append(QStringLiteral("Additional Header=\n") + memo);
    return lines.join(QLatin1Char('\n'));
}

TTemplateApplication ApplyHeaderTemplate(const QStringList &nameValues)
{
    TTemplateApplication result;
    for (const QString &line : nameValues) {
        bool hasEquals = false;
        const QString name = headerLineKey(line, &hasEquals);
        const QString value = hasEquals ? line.mid(name.size() + 1) : QString();
        // A line without "=", or with nothing after it, is skipped, so a template entry with an
        // empty value never clears a box.
        if (value.isEmpty())
            continue;
        const QString upper = name.toUpper();
        if (upper == QLatin1String("KEYCODE"))
            result.keycode = value;
        else if (upper == QLatin1String("LOCATION"))
            result.location = value;
        else if (upper == QLatin1String("SPECIES"))
            result.species = value;
        else
            result.memoLines.append(name + QLatin1Char('=') + value);
    }
    return result;
}

int FindHeaderTemplate(const THeaderTemplateCatalog &catalog, const QString &name, int except)
{
    for (int i = 0; i < int(catalog.size()); ++i) {
        if (i != except && catalog[size_t(i)]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TTemplateNameResult AddHeaderTemplate(THeaderTemplateCatalog &catalog, const QString &name)
{
    // An empty name is reported as Unchanged before the clash test, so it never gives Exists.
    if (name.isEmpty())
        return TTemplateNameResult::Unchanged;
    if (FindHeaderTemplate(catalog, name) >= 0)
        return TTemplateNameResult::Exists;
    auto entry = std::make_unique<THeaderTemplate>();
    entry->Name = name;
    catalog.push_back(std::move(entry));
    return TTemplateNameResult::Done;
}

TTemplateNameResult RenameHeaderTemplate(THeaderTemplateCatalog &catalog, int index,
                                         const QString &name)
{
    // An index outside the catalog is reported as Unchanged rather than as an error.
    if (index < 0 || index >= int(catalog.size()) || name.isEmpty() ||
        catalog[size_t(index)]->Name == name)
        return TTemplateNameResult::Unchanged;
    // A change of letter case of the template's own name is no clash.
    if (FindHeaderTemplate(catalog, name, index) >= 0)
        return TTemplateNameResult::Exists;
    catalog[size_t(index)]->Name = name;
    return TTemplateNameResult::Done;
}

THemmenhofenHeader ReadHemmenhofenHeader(const TRecord &record)
{
    THemmenhofenHeader h;
    // A record still carrying the key code "New record" shows an empty key code.
    h.keycode = record.Keycode == QLatin1String("New record") ? QString() : record.Keycode;
    h.dc = GetHeaderValue(record.Header, QStringLiteral("KeyNo"));
    h.labCode = record.Location.left(10);
    h.holznummer = GetHeaderValue(record.Header, QStringLiteral("TreeNo"));
    h.holzart = record.Species;
    h.mark = record.DData()->Pith;
    h.splint = record.DData()->SapWood;
    h.waldkante = record.Waldkante;
    return h;
}

void WriteHemmenhofenHeader(TRecord &record, const THemmenhofenHeader &fields,
                            const THemmenhofenHeader &shown)
{
    if (fields.dc != shown.dc) {
        GetHeaderValue(record.Header, QStringLiteral("KeyNo"), true);
        SetHeaderValue(record.Header, QStringLiteral("KeyNo"), fields.dc);
    }
    if (fields.labCode != shown.labCode)
        record.Location = fields.labCode;
    if (fields.holznummer != shown.holznummer) {
        GetHeaderValue(record.Header, QStringLiteral("TreeNo"), true);
        SetHeaderValue(record.Header, QStringLiteral("TreeNo"), fields.holznummer);
    }
    if (fields.holzart != shown.holzart)
        record.Species = fields.holzart;
    if (fields.mark != shown.mark)
        record.DData()->Pith = fields.mark;
    if (fields.splint != shown.splint)
        record.DData()->SapWood = fields.splint;
    if (fields.waldkante != shown.waldkante)
        record.Waldkante = fields.waldkante;
}

void ApplyRecordEdits(TRecord &record, const TRecordEdits &edits, const TKeyfieldCatalog &keyfields)
{
    record.Quality = edits.quality;
    record.Keycode = edits.keycode;
    // The group's stored key code follows, so MakeKeycode keeps giving the mean record this key
    // code after later builds. An empty key code clears it, and MakeKeycode then falls back to the
    // record's own key code or the group's name.
    if (record.IsMeanValue && record.Group)
        record.Group->MVKeycode = edits.keycode;
    record.Location = edits.location;
    record.Species = edits.species;
    if (edits.notes)
        record.Notes = *edits.notes;
    record.Lat = edits.lat;
    record.Lng = edits.lng;
    record.Elevation = edits.elevation;
    record.Color = StoredOwnColor(edits.color);
    // For a mean value the sapwood, pith and waney edge edits are ignored, and the record keeps
    // its values.
    if (!record.IsMeanValue) {
        // The sapwood is typed as a real and stored as a whole ring count.
        record.DData()->SapWood = int(roundHalfEven(edits.sapwood));
        record.DData()->Pith = edits.pith;
        record.Waldkante = edits.waneyEdge;
    }
    // The header is rebuilt from the edited copy's lines and the memo, so key fields come first,
    // then the hidden KEY=value lines, then the memo's entries.
    record.Header = RebuildHeader(edits.header, keyfields, edits.memo);
    record.GUID = edits.guid;
}

QString MapDirectionsAddress(double lat, double lng)
{
    // The C locale gives a decimal point whatever the user's locale, with ten fixed decimals, so
    // 47.5 becomes "47.5000000000".
    const QLocale c = QLocale::c();
    return QStringLiteral("https://www.google.com/maps/dir/?api=1&destination=") +
           c.toString(lat, 'f', 10) + QLatin1Char(',') + c.toString(lng, 'f', 10);
}
