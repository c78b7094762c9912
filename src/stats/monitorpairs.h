#pragma once

#include "model/statresults.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TProject;
class TRecord;

// One watched sample/reference pair. It names its records by GUID and its project by the
// project window; both are looked up again at every update, so a record deleted or a
// project closed meanwhile leaves an invalid pair, never a dangling one.
struct TMonitorPair
{
    QPointer<QObject> Project;
    QString SampleGUID;
    QString ReferenceGUID;
    TTestResult TT;
    TGleichlaufResult GL;
    TCorResult ACC;
    float SlotResult = 0;
    bool valid = false;
    // The key codes as last resolved (for the list).
    QString SampleKeycode;
    QString ReferenceKeycode;
};

// Computes the statistics of a pair of records into the pair: TT, ACC, GL and the dating
// index, with a mean value that has the other record as member replaced by the mean of its
// other members. A missing record or an invalid mean value leaves the pair invalid with
// its former values. Returns `valid`.
bool ComputeMonitorPair(TRecord *sample, TRecord *reference, TMonitorPair &pair);

// The watch list: pairs in their order. `projectOf` turns a pair's project window into its
// project (null when the window is not a project window).
class TMonitorList
{
public:
    using ProjectResolver = std::function<TProject *(QObject *)>;
    explicit TMonitorList(ProjectResolver projectOf);

    const QList<TMonitorPair> &pairs() const { return m_pairs; }
    int count() const { return int(m_pairs.size()); }

    // True when a pair has the two records as sample and reference in either order: the
    // records themselves, in the pair's project (a copy in another project is another pair).
    bool CheckPresence(const TRecord *r1, const TRecord *r2) const;
    // Appends and computes a pair (the records get a GUID when they have none); false
    // when the pair is watched already.
    bool AddMonitoringPair(QObject *project, TRecord *sample, TRecord *reference);
    // Recomputes one pair, resolving its project and records anew.
    void UpdateMonitorPair(int index);
    void UpdateMonitoring();
    // Recomputes every pair that watches the record (in its project); true when one did.
    bool RecordChanged(const TRecord *record);
    // Removes the pairs at these rows.
    void removePairs(QList<int> rows);
    void clear() { m_pairs.clear(); }

private:
    TRecord *resolve(const TMonitorPair &pair, const QString &guid) const;

    ProjectResolver m_projectOf;
    QList<TMonitorPair> m_pairs;
};
