#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class TGroup;
class TRecord;
class TRecordTree;
class TTreeNode;

// The criteria of a record search. A criterion takes part when its `use...` flag is set;
// with `combineAnd` a record must meet every one, otherwise at least one. No criterion
// taking part finds nothing.
struct TRecordSearchCriteria
{
    bool records = true;        // plain records are searched
    bool meanValues = true;     // dynamic mean values are searched
    bool currentGroupOnly = false;
    bool caseSensitive = false;
    bool combineAnd = true;

    bool useKeycode = false;
    QString keycode;
    bool useLocation = false;
    QString location;
    bool useSpecies = false;
    QString species;
    bool useNotes = false;
    QString notes;
    bool checked = false;   // the record's node is ticked
    bool unchecked = false; // the record's node is not ticked
    bool useColor = false;
    int color = -1;
    bool useIndex = false;
    int indexNumber = 0; // entries of number 0 or less never match
    bool multipleVersions = false;
    bool missingRings = false;
    bool useLength = false;
    bool lengthAtLeast = true; // else at most
    int length = 1;
    bool useDate = false;
    bool dateAtLeast = true; // end year (as shown) at least, else at most
    int date = 1;

    bool anyCriterion() const;
};

// True when the record (whose node is ticked or not) meets the criteria.
bool RecordMeetsCriteria(const TRecord &record, bool nodeChecked,
                         const TRecordSearchCriteria &criteria);

// A search's results: the node serials of the records found, in the order found. Serials
// are never reused, so a record freed after the search simply resolves to nothing.
using TRecordSearchResults = QList<std::uint64_t>;

// Walks the tree in tree order and appends every record that meets the criteria and is not
// listed yet; `currentGroup` is the group the "Active group" scope keeps to. `goOn` is called
// after every tenth record looked at, found or not (to keep a window alive and hear of a
// Cancel there); when it answers false the search stops and keeps what it found so far.
// Returns the number appended.
int RunRecordSearch(const TRecordTree &tree, const TGroup *currentGroup,
                    const TRecordSearchCriteria &criteria, TRecordSearchResults &results,
                    const std::function<bool()> &goOn = {});

// The records the results still name, in their order; ids of records gone are dropped from
// `results`.
QList<TRecord *> ResolveSearchResults(const TRecordTree &tree, TRecordSearchResults &results);
