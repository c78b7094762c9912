#pragma once

#include "exchange/formaterror.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a TRiDaS 1.2.2 document holds of interest to us: its entity tree (projects,
// objects, elements, samples, radii) with the measurement and derived series, each with
// every one of its values blocks as written. Readers fill it (the TRiDaS import, the
// Tellervo client); tridasrecords.h turns a series into a record.
namespace tridas {

// The namespace of every TRiDaS 1.2.2 element.
inline QString namespace122()
{
    return QStringLiteral("http://www.tridas.org/1.2.2");
}
// The namespace of the xlink:href attribute of `file` elements.
inline QString xlinkNamespace()
{
    return QStringLiteral("http://www.w3.org/1999/xlink");
}

} // namespace tridas

// One `values` block of a series.
struct TTridasValues
{
    // The variable and the unit by their TRiDaS normal name (normalTridas), else their
    // `normal` attribute, else their text; unitless blocks have an empty unit.
    QString variable;
    QString unit;
    bool unitless = false;
    // The values as written, in the block's unit.
    std::vector<double> values;
    // The `count` attribute of each value (0 where there is none): the number of series
    // behind a ring of a derived series.
    std::vector<int> counts;
    // The remarks on each value joined with "; " (empty where there are none).
    QStringList remarks;
    int line = 0;

    int size() const { return int(values.size()); }
    // Whether the variable names the width of the whole ring.
    bool isRingWidth() const;
    bool isLatewoodWidth() const;
};

// A measurementSeries or derivedSeries.
struct TTridasSeries
{
    bool derived = false;
    QString title;
    QString identifier;
    QString identifierDomain;
    // The `dating` type of the interpretation ("absolute", "relative", ...).
    QString datingType;
    // Year texts and their suffixes as written; empty when not given.
    QString firstYear;
    QString firstYearSuffix;
    QString lastYear;
    QString lastYearSuffix;
    // woodCompleteness of the series, else of the radius it was measured on.
    QString pithPresence;
    QString sapwoodPresence;
    int sapwoodRings = -1; // nrOfSapwoodRings; -1 when not given
    std::vector<TTridasValues> values;
    // The taxon of the element the series belongs to (TridasTaxon); empty for derived
    // series, which belong to the project.
    QString taxon;
    // Why the series cannot become a record (a value that is not a number, no values at
    // all); names the series and the line.
    TFormatError problem;
    int line = 0;

    // The block that holds the ring widths: the first one with values whose variable is
    // the ring width, else the first one with values; null when every block is empty.
    const TTridasValues *ringWidths() const;
};

// One row of the document's entity tree.
struct TTridasEntity
{
    enum class Kind { Project, Object, Element, Sample, Radius, Series };
    Kind kind = Kind::Project;
    QString title;
    // Elements: their TridasTaxon.
    QString taxon;
    // Series: the index into TTridasDocument::series.
    int series = -1;
    std::vector<TTridasEntity> children;

    // The series of this entity and every entity below it, in tree order.
    std::vector<int> seriesInTreeOrder() const;
};

struct TTridasDocument
{
    std::vector<TTridasEntity> projects;
    // Every series in document order; a series entity refers to one by index.
    std::vector<TTridasSeries> series;

    void clear()
    {
        projects.clear();
        series.clear();
    }
    // The series in the order of the entity tree: per project its objects (nested objects
    // before the object's elements), elements, samples and radii, then its derived series.
    std::vector<int> seriesInTreeOrder() const;
    int count(TTridasEntity::Kind kind) const;
};

// A year of the interpretation as an internal year (a year 0 exists: 0 is 1 BC). The
// suffix counts without letter case: "AD" the number, "BC" 1 minus the number, "BP" 1950
// minus the number (years before 1950), "relative" the number. Nothing for a text that is
// no integer, an unknown suffix, or AD or BC with a number below 1.
std::optional<int> TridasInternalYear(const QString &year, const QString &suffix);

// The year text and suffix that write an internal year. A calendar year is AD from year 1
// on, BC before. A year of a floating series is "relative" and written as the internal
// year itself: a relative count has no gap at 0, so first and last year span exactly the
// rings, and reading it back (TridasInternalYear) gives the same position.
struct TTridasYearText
{
    QString year;
    QString suffix;
};
TTridasYearText TridasYearText(int internalYear, bool calendar = true);

// True when a presence attribute says the part is there: "present", or for the pith and
// the sapwood "complete" or "incomplete".
bool TridasPresent(const QString &presence);

// The factor from a values block's unit to hundredths of a millimetre; nothing when the
// unit is no length we know (the values are then taken as they are written).
std::optional<double> TridasUnitFactor(const QString &unit);
