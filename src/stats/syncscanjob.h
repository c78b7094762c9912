#pragma once

#include "stats/syncscan.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TCrossdateSeries;
class TRecord;

// One Sync run on a worker thread. Starting takes snapshots of the pair on the calling
// thread (with a mean value that contains the other record replaced by the mean without
// it), so the worker reads nothing the user interface can change or free. The caller
// polls `done()` and `progress()`, may `cancel()`, and takes the result once done; the
// destructor cancels and waits.
class TSyncScanJob
{
public:
    // `step`, when given, runs on the worker as the scan comes to each position, with the
    // number of positions so far (tests hold the scan there).
    TSyncScanJob(TRecord *sample, TRecord *reference, const TSyncRunSettings &settings,
                 std::function<void(int done)> step = {});
    ~TSyncScanJob();
    TSyncScanJob(const TSyncScanJob &) = delete;
    TSyncScanJob &operator=(const TSyncScanJob &) = delete;

    // The positions the scan may visit (both ends of the range count); progress counts
    // from 0 up to their number.
    const TScanRange &range() const { return m_range; }
    int positions() const { return std::abs(m_range.last - m_range.first) + 1; }
    int progress() const { return m_progressDone.load(); }
    bool done() const { return m_done.load(); }
    void cancel() { m_cancel = true; }
    // Waits for the worker and hands over what it found (empty after a cancel).
    TSyncRunResult takeResult();

private:
    std::unique_ptr<TRecord> m_leftOut; // a mean without the other record, when needed
    std::unique_ptr<TCrossdateSeries> m_sample;
    std::unique_ptr<TCrossdateSeries> m_reference;
    TScanRange m_range;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_progressDone{0};
    TSyncRunResult m_result; // the worker's until m_done
    std::thread m_worker;
};
