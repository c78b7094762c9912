#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class TRecord;

// Inserting a missing ring into, or removing a ring from, series at a calendar year, as
// steps that make version copies and can be undone.

// Inserts a missing ring (value 0, info "Ring inserted") into the record's active version
// at the internal year. Inside the series the rings from that year on move one year up;
// keeping the start year the series then ends a year later, else it starts a year
// earlier. A year before the series (keeping the start) or after it (keeping the end)
// moves the whole series one year away from it; any other year changes nothing. Years
// move by the version's Offset, so a series across year 0 keeps its calendar. Returns
// true when the ring lists changed.
bool InsertRing(TRecord *record, int internalYear, bool keepStart);
// Removes the ring at the internal year, the mirror image of InsertRing: the later rings
// move one year down, and a year beyond the kept end moves the series one year toward it.
bool DeleteRing(TRecord *record, int internalYear, bool keepStart);

// One editing session of the missing-ring editor over a list of records. Each step makes
// a version copy of every record, marked with the session's id, and edits that copy, so
// the data the records held before stay untouched.
class TMissingRingSession
{
public:
    explicit TMissingRingSession(const QString &guid);

    const QString &guid() const { return m_guid; }
    // Steps applied and not undone.
    int steps() const { return int(m_steps.size()); }

    // One step over the records, in list order, at the shown year.
    void apply(const QList<TRecord *> &records, int shownYear, bool insert, bool keepStart,
               bool useYearZero);
    // Takes the newest step back: in each record the newest version carrying the session's
    // id goes and the version active before the step is active again. False without steps.
    bool undo(const QList<TRecord *> &records);
    // With several steps, the intermediate versions of the session are dropped from each
    // record and their descriptors put in front of the newest one's.
    void mergeIntermediateVersions(const QList<TRecord *> &records);
    // Names the session's versions ("Rings edited: ...") and takes its id off them.
    void finishEditingMarks(const QList<TRecord *> &records);

private:
    QString m_guid;
    // Per step, the active version of each record before it.
    std::vector<QHash<const TRecord *, int>> m_steps;
};
