#pragma once

#include "model/statsettings.h"
#include "stats/workerpool.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class TCrossdateSeries;

// The cross-dating statistics of one pair of a record list, compared where both stand.
// `Reference` and `Sample` are the positions of the two records in the list (the
// reference is the earlier one). A pair whose t-test failed, or that was never computed
// (a cancelled run), has `error` set and shows nothing.
struct TGridResult
{
    int Reference = -1;
    int Sample = -1;
    float BP = 0;
    float HO = 0;
    float CC = 0;
    float GL = 0;
    float GLSIG = 0;
    int OL = 0;
    int NumGL = 0;
    QString SGRad;
    bool error = true;
};

// Every statistic of the pair where the two series stand: both t-values with the
// overlap, the Gleichläufigkeit with its marks and its share over signature years, and
// Pearson's coefficient of the correlation transform the settings choose (-1 where it has
// no value). Reads only the two snapshots; safe on worker threads.
TGridResult CompareGridPair(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                            const TStatSettings &settings);

// The lower triangle of the pairwise comparison of n records: one cell for every
// reference i and every later sample k (i < k). Columns are the references 0 .. n-2,
// rows the samples 1 .. n-1, as the report shows them.
class TGridMatrix
{
public:
    TGridMatrix() = default;
    explicit TGridMatrix(int records);

    int records() const { return m_records; }
    int pairCount() const { return int(m_cells.size()); }
    // The pair of reference i and sample k (i < k).
    const TGridResult &cell(int reference, int sample) const
    {
        return m_cells[indexOf(reference, sample)];
    }
    TGridResult &cell(int reference, int sample) { return m_cells[indexOf(reference, sample)]; }
    // The pairs of one reference, in sample order.
    TGridResult *column(int reference)
    {
        return m_cells.data() + indexOf(reference, reference + 1);
    }
    int columnLength(int reference) const { return m_records - 1 - reference; }

private:
    size_t indexOf(int reference, int sample) const
    {
        // Columns one after the other; column i holds n - 1 - i cells.
        const size_t i = size_t(reference);
        return i * size_t(m_records - 1) - i * (i - 1) / 2 + size_t(sample - reference - 1);
    }

    int m_records = 0;
    std::vector<TGridResult> m_cells;
};

// Computes the whole matrix of a record list on a few workers, one reference column per
// job, over snapshots taken before the start. The owner polls progress and takes the
// matrix when the run has ended; a cancelled run leaves the columns it did not finish
// with `error` cells.
class TGridEngine
{
public:
    TGridEngine() = default;
    TGridEngine(const TGridEngine &) = delete;
    TGridEngine &operator=(const TGridEngine &) = delete;

    void start(std::vector<std::shared_ptr<const TCrossdateSeries>> series,
               const TStatSettings &settings, int maxWorkers, bool idle = false);
    // Jobs being run stop at their next pair; no further column starts.
    void abort() { m_pool.abort(); }
    void wait() { m_pool.wait(); }
    bool running() const { return m_pool.running(); }
    int activeCount() const { return m_pool.activeCount(); }
    int maxConcurrent() const { return m_pool.maxConcurrent(); }
    // Pairs computed so far (also in columns still running).
    int pairsDone() const { return m_pairsDone.load(std::memory_order_relaxed); }
    int pairCount() const { return m_matrix.pairCount(); }
    // The matrix; read it only once the run has ended (wait()).
    const TGridMatrix &matrix() const { return m_matrix; }
    TGridMatrix takeMatrix() { return std::move(m_matrix); }

private:
    std::vector<std::shared_ptr<const TCrossdateSeries>> m_series;
    TStatSettings m_settings;
    TGridMatrix m_matrix;
    std::atomic<int> m_pairsDone{0};
    // Declared last: destroyed first, so the workers end before what they read goes.
    TWorkerPool m_pool;
};

// The whole matrix on the calling thread (small lists, tests).
TGridMatrix ComputeGridMatrix(const std::vector<const TCrossdateSeries *> &series,
                              const TStatSettings &settings);

// The thresholds and the statistics shown of the grid report and the neighbour check.
struct TGridThresholds
{
    double TBP = 3.5;
    double THO = 3.5;
    double GL = 75;
    double CC = 0.99;
    double OLAP = 20;
    bool DisplayBP = true;
    bool DisplayHO = true;
    bool DisplayGL = true;
    bool DisplayCC = false;
    bool DisplayOL = false;
    // Combination of the checked statistics: false "AND", true "OR".
    bool combineOr = false;
};

// AND: every checked statistic reaches its threshold (so a cell passes when none is
// checked); OR: at least one does. Reaching means greater than or equal.
bool PassesThresholds(const TGridResult &cell, const TGridThresholds &t);
// One line per checked statistic, " BP=3.52" ..., the overlap last; empty for an error.
QString GridCellText(const TGridResult &cell, const TGridThresholds &t);

// The matrix as a table: a header row with the references' key codes and a row per
// sample with its key code and the texts of its shown cells; the upper cells are empty.
// CSV after RFC 4180 (every field that needs it quoted, lines joined by CRLF); HTML as
// one escaped table, the cells that pass the thresholds marked. Both are UTF-8 texts.
QString GridReportCsv(const TGridMatrix &m, const QStringList &keycodes, const TGridThresholds &t);
QString GridReportHtml(const TGridMatrix &m, const QStringList &keycodes, const TGridThresholds &t);

// The neighbour check: each record of the list against the one after it (the earlier as
// reference), n - 1 rows for n records. Only the t-values, the overlap and the
// Gleichläufigkeit are filled, as the kernels report them, also for a pair without
// overlap; the other fields stay empty and `error` false.
std::vector<TGridResult> CompareNeighbours(const std::vector<const TCrossdateSeries *> &series,
                                           const TStatSettings &settings);
