#include "storage/recordsearch.h"

#include "model/dendrodata.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "storage/rtftext.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace recordsearch_detail {

bool containsText(const QString &field, const QString &wanted, bool caseSensitive)
{
    return field.contains(wanted, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool hasMissingRing(const TDendroData &version)
{
    const auto &values = version.Data.values();
    return std::any_of(values.begin(), values.end(), [](double v) { return isMissingRing(v); });
}

// The record's group as the "Active group" scope sees it.
const TGroup *searchGroupOf(const TRecord &record, const TTreeNode *node)
{
    if (record.IsMeanValue)
        return record.Group;
    return node ? GroupOfNode(node->parent()) : nullptr;
}

} // namespace recordsearch_detail

bool TRecordSearchCriteria::anyCriterion() const
{
    return useKeycode || useLocation || useSpecies || useNotes || checked || unchecked ||
           useColor || useIndex || multipleVersions || missingRings || useLength || useDate;
}

bool RecordMeetsCriteria(const TRecord &record, bool nodeChecked,
                         const TRecordSearchCriteria &c)
{
    using namespace recordsearch_detail;
    if (!c.anyCriterion())
        return false;
    const TDendroData *d = record.DData();
    bool anyMet = false;
    bool allMet = true;
    // Lazily evaluated: with AND the first failure ends the test, with OR the first match.
    const auto take = [&](bool enabled, const auto &test) {
        if (!enabled)
            return false;
        if ((c.combineAnd && !allMet) || (!c.combineAnd && anyMet))
            return true;
        const bool met = test();
        anyMet = anyMet || met;
        allMet = allMet && met;
        return true;
    };
    take(c.useKeycode, [&] { return containsText(record.Keycode, c.keycode, c.caseSensitive); });
    take(c.useLocation,
         [&] { return containsText(record.Location, c.location, c.caseSensitive); });
    take(c.useSpecies, [&] { return containsText(record.Species, c.species, c.caseSensitive); });
    take(c.useNotes, [&] {
        return containsText(RtfToPlainText(record.Notes), c.notes, c.caseSensitive);
    });
    take(c.checked, [&] { return nodeChecked; });
    take(c.unchecked, [&] { return !nodeChecked; });
    take(c.useColor, [&] { return record.Color == c.color; });
    take(c.useIndex, [&] {
        return c.indexNumber > 0 && d->HasFilter && d->Filters.FilterIndex == c.indexNumber;
    });
    take(c.multipleVersions, [&] { return record.versionCount() > 1; });
    take(c.missingRings, [&] { return hasMissingRing(*d); });
    take(c.useLength, [&] {
        return c.lengthAtLeast ? d->length() >= c.length : d->length() <= c.length;
    });
    take(c.useDate, [&] { return c.dateAtLeast ? d->Date() >= c.date : d->Date() <= c.date; });
    return c.combineAnd ? allMet : anyMet;
}

int RunRecordSearch(const TRecordTree &tree, const TGroup *currentGroup,
                    const TRecordSearchCriteria &criteria, TRecordSearchResults &results,
                    const std::function<bool()> &goOn)
{
    if (!criteria.anyCriterion())
        return 0;
    QSet<std::uint64_t> listed(results.begin(), results.end());
    int added = 0;
    int looked = 0;
    tree.forEachNode([&](TTreeNode *node) {
        const TRecord *r = GetNodeObjectAs<TRecord>(node);
        if (!r)
            return true;
        // Asked after the record, so that a stop keeps the record found last.
        const auto next = [&] { return ++looked % 10 != 0 || !goOn || goOn(); };
        if (criteria.currentGroupOnly &&
            recordsearch_detail::searchGroupOf(*r, node) != currentGroup)
            return next();
        if (r->IsMeanValue ? !criteria.meanValues : !criteria.records)
            return next();
        if (listed.contains(node->serial))
            return next();
        if (!RecordMeetsCriteria(*r, node->hasCheckBox && node->checked, criteria))
            return next();
        results.append(node->serial);
        listed.insert(node->serial);
        ++added;
        return next();
    });
    return added;
}

QList<TRecord *> ResolveSearchResults(const TRecordTree &tree, TRecordSearchResults &results)
{
    QList<TRecord *> out;
    if (results.isEmpty())
        return out;
    QHash<std::uint64_t, TRecord *> bySerial;
    tree.forEachNode([&bySerial](TTreeNode *node) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(node))
            bySerial.insert(node->serial, r);
        return true;
    });
    TRecordSearchResults kept;
    for (const std::uint64_t id : std::as_const(results)) {
        if (TRecord *r = bySerial.value(id)) {
            kept.append(id);
            out.append(r);
        }
    }
    results = kept;
    return out;
}
