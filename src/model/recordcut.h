#pragma once

#include <memory>

class TRecord;
class TDendroData;

// Cutting a record's active version at two ring positions. The rings `left` ... `right`
// stay in the record, in place; the cut rings themselves belong both to the remaining
// record and to a kept section.
struct TCutRequest
{
    bool cutLeft = false;
    int left = 0;        // ring index of the left cut
    bool cutRight = false;
    int right = 0;       // ring index of the right cut
    bool keepLeft = true;  // the left cut-off part becomes a record of its own
    bool keepRight = true; // likewise the right part
    bool versionCopy = true; // cut a new version copy; the original version stays whole
};

// The effective cut positions of a request on a version of `length` rings: an unticked end
// is not cut, a position outside the series stops at its end (a right cut at ring 0 keeps
// the first ring alone), and the left position never passes the right one.
struct TCutRange
{
    int left = 0;
    int right = 0;
};
TCutRange EffectiveCutRange(const TCutRequest &request, int length);
// True when the request takes rings off a version of `length` rings.
bool CutsRings(const TCutRequest &request, int length);

struct TCutResult
{
    bool cut = false; // false: nothing cut, the record unchanged (no ring would go)
    std::unique_ptr<TRecord> leftSection;  // rings 0 ... left, when kept
    std::unique_ptr<TRecord> rightSection; // rings right ... n - 1, when kept
};

// Keeps only the rings first ... last (all per-ring lists) of a version and moves its
// Offset so that the kept rings keep their years.
void KeepRingRange(TDendroData *version, int first, int last);

// Cuts the record's active version (optionally a new version copy of it first) and builds
// the kept sections as new records (descriptive fields of the record, key code plus
// "_LEFTSECTION" / "_RIGHTSECTION", a new GUID, cleared markers, statistics computed).
// The caller hangs the sections into the tree after the record.
TCutResult CutRecord(TRecord &record, const TCutRequest &request);
