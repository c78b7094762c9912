/*
 * Keeps a watch list of sample/reference pairs and computes their crossdating statistics. Each
 * pair stores only record GUIDs and a guarded pointer to its project window. resolve() turns these
 * back into records on every update, through the injected project resolver and that project's
 * record tree. AddMonitoringPair appends a pair and computes it at once; RecordChanged recomputes
 * only the pairs whose own project holds that very record.
 */
#include "stats/monitorpairs.h"

#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/statsettings.h"
#include "stats/crossdatestatistics.h"
#include "stats/leaveoneout.h"

#include <algorithm>

bool ComputeMonitorPair(TRecord *sample, TRecord *reference, TMonitorPair &pair)
{
    // Cleared first, so every early return leaves the pair invalid while its former statistics
    // stay in place.
    pair.valid = false;
    if (!sample || !reference)
        return false;
    if ((sample->IsMeanValue && !sample->ValidMV) || (reference->IsMeanValue && !reference->ValidMV))
        return false;
    const TStatSettings settings = TStatSettings::current();
    TRecord *replaced = nullptr;
    // When one record is a mean value that has the other as a member, `replaced` names it and
    // `temp` is the substitute mean. The substitute lives until the calculations below end.
    const std::unique_ptr<TRecord> temp = LeaveOneOutMean(sample, reference, &replaced);
    const TRecord *s = replaced == sample ? temp.get() : sample;
    const TRecord *r = replaced == reference ? temp.get() : reference;
    CalcTTests(s, r, pair.TT, settings);
    CalcCorrelation(s, r, settings.CCLogTrans, pair.ACC);
    CalcGleichlauf(s, r, pair.GL, settings);
    // The dating index is built from the TT and GL results computed just above, so it must come
    // after them.
    pair.SlotResult = CalcDatingIndex(pair.TT, pair.GL, settings);
    pair.valid = true;
    return true;
}

TMonitorList::TMonitorList(ProjectResolver projectOf) : m_projectOf(std::move(projectOf)) {}

bool TMonitorList::CheckPresence(const TRecord *r1, const TRecord *r2) const
{
    if (!r1 || !r2 || r1->GUID.isEmpty() || r2->GUID.isEmpty())
        return false;
    // A copy pasted into another project keeps its GUID: the pair is the same only when
    // its own project holds these very records.
    return std::any_of(m_pairs.begin(), m_pairs.end(), [&](const TMonitorPair &p) {
        const bool inOrder = p.SampleGUID == r1->GUID && p.ReferenceGUID == r2->GUID;
        const bool reversed = p.SampleGUID == r2->GUID && p.ReferenceGUID == r1->GUID;
        if (!inOrder && !reversed)
            return false;
        // A GUID match alone is not enough: a copy pasted into another project resolves to a
        // different record and so fails here.
        return resolve(p, r1->GUID) == r1 && resolve(p, r2->GUID) == r2;
    });
}

bool TMonitorList::AddMonitoringPair(QObject *project, TRecord *sample, TRecord *reference)
{
    if (!sample || !reference || CheckPresence(sample, reference))
        return false;
    // GUIDs are assigned before they are copied, because the pair names its records only by GUID.
    EnsureRecordGUID(sample);
    EnsureRecordGUID(reference);
    TMonitorPair pair;
    pair.Project = project;
    pair.SampleGUID = sample->GUID;
    pair.ReferenceGUID = reference->GUID;
    m_pairs.append(pair);
    // The pair just appended sits at the last index.
    UpdateMonitorPair(int(m_pairs.size()) - 1);
    return true;
}

TRecord *TMonitorList::resolve(const TMonitorPair &pair, const QString &guid) const
{
    if (!pair.Project || !m_projectOf)
        return nullptr;
    TProject *project = m_projectOf(pair.Project.data());
    return project ? project->Tree().GetRecordByGUID(guid) : nullptr;
}

void TMonitorList::UpdateMonitorPair(int index)
{
    if (index < 0 || index >= m_pairs.size())
        return;
    TMonitorPair &pair = m_pairs[index];
    TRecord *sample = resolve(pair, pair.SampleGUID);
    // The reference is looked up only when the sample was found.
    TRecord *reference = sample ? resolve(pair, pair.ReferenceGUID) : nullptr;
    // Key codes are refreshed only when both records resolve. Otherwise the old codes stay, and
    // ComputeMonitorPair receives a null record and marks the pair invalid.
    if (sample && reference) {
        pair.SampleKeycode = sample->Keycode;
        pair.ReferenceKeycode = reference->Keycode;
    }
    ComputeMonitorPair(sample, reference, pair);
}

void TMonitorList::UpdateMonitoring()
{
    for (int i = 0; i < m_pairs.size(); ++i)
        UpdateMonitorPair(i);
}

bool TMonitorList::RecordChanged(const TRecord *record)
{
    if (!record || record->GUID.isEmpty())
        return false;
    bool any = false;
    for (int i = 0; i < m_pairs.size(); ++i) {
        const TMonitorPair &pair = m_pairs[i];
        if (pair.SampleGUID != record->GUID && pair.ReferenceGUID != record->GUID)
            continue;
        // Not when the pair's project holds another record of that GUID: the record is a
        // copy in another project.
        const TRecord *held = resolve(pair, record->GUID);
        // A null `held` (closed project or deleted record) still updates the pair, which then
        // turns invalid.
        if (held && held != record)
            continue;
        UpdateMonitorPair(i);
        any = true;
    }
    return any;
}

void TMonitorList::removePairs(QList<int> rows)
{
    // Rows are removed from the highest down, so each removal leaves the lower rows' indices
    // unchanged. unique() after the sort drops repeated rows, e.g. {1,3,1} becomes {3,1,1} and
    // then {3,1}.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : std::as_const(rows)) {
        if (row >= 0 && row < m_pairs.size())
            m_pairs.removeAt(row);
    }
}
