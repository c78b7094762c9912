#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Runs numbered jobs on a few worker threads, in job order, each job once. The jobs read
// only what their owner prepared before the start (snapshots, settings) and write only
// their own result slots, so nothing is locked. The owner polls which jobs have ended;
// destroying the pool stops and joins the workers.
class TWorkerPool
{
public:
    // Runs job `index`; `abort` is set when running jobs are to stop at their next check.
    // Returns true when the job ran to its end (its result is complete).
    using Job = std::function<bool(int index, const std::atomic<bool> &abort)>;

    TWorkerPool() = default;
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    // Starts at most `maxWorkers` workers (at least one) over `count` jobs; `idle` runs
    // them at idle priority (the one thread priority Linux honours). A run still going is
    // aborted and waited for first.
    void start(int count, Job job, int maxWorkers, bool idle = false);
    // No further job starts; jobs being run go on to their end.
    void stopDispatch();
    // Jobs being run stop at their next check and count as not finished.
    void abort();
    // Blocks until every worker has ended.
    void wait();
    // True while a worker is alive.
    bool running() const { return m_liveWorkers.load() > 0; }

    // Jobs ended since the last call that ran to their end, in job order.
    std::vector<int> takeFinished();

    int jobCount() const { return m_count; }
    // Jobs being run right now, and the most that ever were at once.
    int activeCount() const { return m_active.load(); }
    int maxConcurrent() const { return m_maxActive.load(); }
    // Jobs handed to a worker so far.
    int startedCount() const;

private:
    enum State : int { Waiting = 0, Done = 1, Dropped = 2 };
    void work(bool idle);

    Job m_job;
    int m_count = 0;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::vector<bool> m_taken;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_next{0};
    std::atomic<int> m_active{0};
    std::atomic<int> m_maxActive{0};
    std::atomic<int> m_liveWorkers{0};
    std::atomic<bool> m_stopDispatch{false};
    std::atomic<bool> m_abort{false};
};
