#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class THeaderProperty;
class THeaderTemplate;
class TRecord;

// How the record editor edits a record's header and identification: the key-field values,
// the free header lines, header templates, the Hemmenhofen header fields and what saving
// copies into the record. The editor works on a copy of the record; these functions say
// what comes of the copy, so they can be checked without a window.

using TKeyfieldCatalog = std::vector<std::unique_ptr<THeaderProperty>>;
using THeaderTemplateCatalog = std::vector<std::unique_ptr<THeaderTemplate>>;

// Kinds of key field (THeaderProperty::AType).
namespace keyfieldtype {
inline constexpr int Text = 1;
inline constexpr int Number = 2;
inline constexpr int Boolean = 3;
} // namespace keyfieldtype

// The free header lines: those without "=", one per line, as the editor's memo shows them.
QString FreeHeaderText(const QStringList &header);

// True when the key is one of the key fields (letter case ignored).
bool IsKeyField(const TKeyfieldCatalog &keyfields, const QString &key);

// The header that saving gives the record, from the edited copy's header and the memo:
//  1. for each key field in list order whose value in `edited` is not empty, "name=value";
//  2. every line of `edited` holding "=" whose key is no key field, in its order (imported
//     files and devices write such lines; they are kept although the editor does not show
//     them);
//  3. the memo's lines: a KEY=value line sets that key (replacing a line of step 2 or 1 of
//     the same key, so applying a template twice does not double its lines); any other
//     non-empty line is appended.
QStringList RebuildHeader(const QStringList &edited, const TKeyfieldCatalog &keyfields,
                          const QString &memo);

// The value stored for a typed key-field value: text as typed; a number as a real written
// back as text (0 when the text is no number); a Boolean "TRUE" when the text, upper-cased,
// is "TRUE", else "FALSE". An empty text clears the field (empty result).
QString KeyFieldValueFromInput(int type, const QString &typed);

// Identification lines put before the key fields by "Copy to Clipboard" when asked for.
struct TRecordIdentity
{
    QString keycode;
    QString location;
    QString species;
    int sapwood = 0;
    bool pith = false;
    QString waneyEdge;
    QString guid;
};

// The key-field list as clipboard text, one line each: with an identity first its lines
// ("Keycode=", "Location=", "Species=" when not empty, "SapWood=" when not 0, "Pith=1" when
// ticked, "WaneyEdge=" when not empty, "GUID="); then every key field with a value; then,
// with an identity and a non-empty memo, "Additional Header=" and the memo below it.
QString KeyFieldsClipboardText(const TRecordIdentity *identity, const QStringList &header,
                               const TKeyfieldCatalog &keyfields, const QString &memo);

// What applying a header template does to the editor's boxes: KEYCODE, LOCATION and SPECIES
// entries (letter case ignored) fill those boxes, every other entry becomes a memo line;
// entries with an empty value are left out.
struct TTemplateApplication
{
    std::optional<QString> keycode;
    std::optional<QString> location;
    std::optional<QString> species;
    QStringList memoLines;
};
TTemplateApplication ApplyHeaderTemplate(const QStringList &nameValues);

// Index of the template named `name` (letter case ignored), skipping `except`; -1 when none.
int FindHeaderTemplate(const THeaderTemplateCatalog &catalog, const QString &name, int except = -1);

enum class TTemplateNameResult {
    Done,
    Unchanged, // empty name, or a rename to the same name: nothing happens
    Exists,    // another template has that name
};
// Appends an empty template of that name (it becomes the last entry).
TTemplateNameResult AddHeaderTemplate(THeaderTemplateCatalog &catalog, const QString &name);
TTemplateNameResult RenameHeaderTemplate(THeaderTemplateCatalog &catalog, int index,
                                         const QString &name);

// The fields of the Hemmenhofen file header on a record. The lengths are those of the
// file's columns: what the user types is held to them, what the record holds is not cut.
struct THemmenhofenHeader
{
    QString dc;         // header value "KeyNo", 6 characters typed at most
    QString labCode;    // the location's first 10 characters
    QString holznummer; // header value "TreeNo", 12 typed at most
    QString holzart;    // species, 4 typed at most
    bool mark = false;  // pith
    int splint = 0;     // sapwood rings
    QString waldkante;  // waney edge, 4 typed at most
    QString keycode;    // shown only; empty for "New record"
};
THemmenhofenHeader ReadHemmenhofenHeader(const TRecord &record);
// Writes back the fields that differ from what was shown (`shown`, as read before the
// edit), not the key code; a field left as it was stays as the record holds it, so the
// location is not cut to its first 10 characters. A changed KeyNo or TreeNo replaces every
// earlier line of its key.
void WriteHemmenhofenHeader(TRecord &record, const THemmenhofenHeader &fields,
                            const THemmenhofenHeader &shown);

// What the editor's save copies into the record besides its ring data.
struct TRecordEdits
{
    int quality = 0;
    QString keycode;
    QString location;
    QString species;
    std::optional<QString> notes; // unset: the notes stay as they are
    double lat = 0;
    double lng = 0;
    double elevation = 0;
    int color = -1; // the colour button's colour (0x00BBGGRR)
    double sapwood = 0;
    bool pith = false;
    QString waneyEdge;
    QStringList header; // the edited copy's header
    QString memo;
    QString guid;
};
// Copies the edits into the record: identification, notes, position, colour (stored as -1
// when it is the default series colour), for a plain record the sapwood (rounded), pith and
// waney edge, the rebuilt header and the GUID. A mean value of a group also gives the group
// its key code.
void ApplyRecordEdits(TRecord &record, const TRecordEdits &edits, const TKeyfieldCatalog &keyfields);

// The address of a web map's route to a position (decimal points, "lat,lng").
QString MapDirectionsAddress(double lat, double lng);
