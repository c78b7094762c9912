#include "stats/syncscanjob.h"

#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/leaveoneout.h"

TSyncScanJob::TSyncScanJob(TRecord *sample, TRecord *reference, const TSyncRunSettings &settings,
                           std::function<void(int done)> step)
{
    TRecord *replaced = nullptr;
    m_leftOut = LeaveOneOutMean(sample, reference, &replaced);
    const TRecord *s = replaced == sample ? m_leftOut.get() : sample;
    const TRecord *r = replaced == reference ? m_leftOut.get() : reference;
    m_sample = std::make_unique<TCrossdateSeries>(s, settings.stat);
    m_reference = std::make_unique<TCrossdateSeries>(r, settings.stat);
    const int referenceDate = r->DData()->Date(settings.stat.UseYearZero);
    m_range = ScanPositionRange(referenceDate, m_reference->length(), m_sample->length(),
                                settings.syncStartYear, settings.syncEndYear);
    m_worker = std::thread([this, referenceDate, settings, step = std::move(step)] {
        m_result = RunSyncScan(*m_sample, *m_reference, referenceDate, settings, &m_cancel,
                               [this, &step](int done) {
                                   m_progressDone = done;
                                   if (step)
                                       step(done);
                               });
        m_done = true;
    });
}

TSyncScanJob::~TSyncScanJob()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

TSyncRunResult TSyncScanJob::takeResult()
{
    if (m_worker.joinable())
        m_worker.join();
    return std::move(m_result);
}
