/*
 * Compares every pair in a set of series and renders the results as a lower-triangular grid.
 * CompareGridPair evaluates one pair. TGridMatrix stores the n·(n-1)/2 pairs column by column, one
 * column per reference, with the later records as its samples. TGridEngine fills the columns on a
 * worker pool, and ComputeGridMatrix does the same serially. The report functions walk the matrix
 * through forEachGridRow, which yields each row's texts and a pass flag per cell, and write them
 * as CSV or HTML.
 */
#include "stats/gridreport.h"

#include "base/numberformat.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"

#include <algorithm>

TGridResult CompareGridPair(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                            const TStatSettings &settings)
{
    TGridResult cell;
    const TCrossdateScan scan(sample, reference, settings);
    const TTestResult tt = scan.tTests(sample.offset);
    cell.BP = float(tt.TTestBP);
    cell.HO = float(tt.TTestHO);
    cell.OL = tt.Overlap;
    cell.error = tt.Error;
    // On an error, the Gleichlauf and correlation fields keep their defaults.
    if (tt.Error)
        return cell;
    const TGleichlaufResult gl = scan.gleichlauf(sample.offset);
    cell.GL = float(gl.Gleichlauf);
    cell.GLSIG = float(gl.GlWeiser);
    cell.NumGL = gl.NumWeiser;
    cell.SGRad = gl.SGrad;
    // The coefficient shown is Pearson's, whichever one the lists show as "CC".
    double r = 0;
    cell.CC = scan.pearson(sample.offset, settings.CCLogTrans, r) ? float(r) : -1.0f;
    return cell;
}

TGridMatrix::TGridMatrix(int records) : m_records(std::max(records, 0))
{
    const size_t n = size_t(m_records);
    // Four records give 6 cells: column 0 holds samples 1 to 3, column 1 holds samples 2 and 3,
    // and column 2 holds sample 3. Fewer than two records give none.
    m_cells.resize(n > 1 ? n * (n - 1) / 2 : 0);
    for (int i = 0; i + 1 < m_records; ++i) {
        TGridResult *column = this->column(i);
        for (int k = i + 1; k < m_records; ++k) {
            column[k - i - 1].Reference = i;
            column[k - i - 1].Sample = k;
        }
    }
}

void TGridEngine::start(std::vector<std::shared_ptr<const TCrossdateSeries>> series,
                        const TStatSettings &settings, int maxWorkers, bool idle)
{
    // The previous run is stopped and awaited before the series, settings and matrix that its
    // workers read are replaced.
    m_pool.abort();
    m_pool.wait();
    m_series = std::move(series);
    m_settings = settings;
    m_matrix = TGridMatrix(int(m_series.size()));
    m_pairsDone = 0;
    // One job per reference column; the first columns are the longest, so the workers
    // share the work out evenly as they take the columns in order.
    m_pool.start(
        std::max(0, int(m_series.size()) - 1),
        [this](int reference, const std::atomic<bool> &abort) {
            TGridResult *column = m_matrix.column(reference);
            const TCrossdateSeries &ref = *m_series[size_t(reference)];
            for (int k = reference + 1; k < m_matrix.records(); ++k) {
                // Checked before each pair, so an abort takes effect after at most one comparison.
                if (abort.load(std::memory_order_relaxed))
                    return false;
                TGridResult &cell = column[k - reference - 1];
                const int r = cell.Reference;
                const int s = cell.Sample;
                // CompareGridPair returns a fresh cell, so the pair indices set by the matrix are
                // saved around the call.
                cell = CompareGridPair(*m_series[size_t(k)], ref, m_settings);
                cell.Reference = r;
                cell.Sample = s;
                m_pairsDone.fetch_add(1, std::memory_order_relaxed);
            }
            return true;
        },
        maxWorkers, idle);
}

TGridMatrix ComputeGridMatrix(const std::vector<const TCrossdateSeries *> &series,
                              const TStatSettings &settings)
{
    TGridMatrix m(int(series.size()));
    for (int i = 0; i + 1 < m.records(); ++i) {
        for (int k = i + 1; k < m.records(); ++k) {
            TGridResult &cell = m.cell(i, k);
            cell = CompareGridPair(*series[size_t(k)], *series[size_t(i)], settings);
            cell.Reference = i;
            cell.Sample = k;
        }
    }
    return m;
}

bool PassesThresholds(const TGridResult &cell, const TGridThresholds &t)
{
    const bool checks[] = {t.DisplayBP, t.DisplayHO, t.DisplayGL, t.DisplayCC, t.DisplayOL};
    const bool reaches[] = {cell.BP >= t.TBP, cell.HO >= t.THO, cell.GL >= t.GL, cell.CC >= t.CC,
                            cell.OL >= t.OLAP};
    // With no measure checked, all stays true and any stays false, so AND mode passes every cell
    // and OR mode passes none. If BP and GL are checked and only BP is reached, the cell passes
    // only with combineOr.
    bool all = true;
    bool any = false;
    for (size_t i = 0; i < std::size(checks); ++i) {
        if (!checks[i])
            continue;
        all = all && reaches[i];
        any = any || reaches[i];
    }
    return t.combineOr ? any : all;
}

QString GridCellText(const TGridResult &cell, const TGridThresholds &t)
{
    if (cell.error)
        return QString();
    QStringList lines;
    const auto add = [&lines](bool shown, const char *name, double value) {
        if (shown)
            lines << QLatin1String(name) + formatSignificant(value, 2, 4);
    };
    add(t.DisplayBP, " BP=", cell.BP);
    add(t.DisplayHO, " HO=", cell.HO);
    add(t.DisplayGL, " GL=", cell.GL);
    add(t.DisplayCC, " CC=", cell.CC);
    // OL is an integer count, printed without significant-digit formatting.
    if (t.DisplayOL)
        lines << QStringLiteral(" OL=") + QString::number(cell.OL);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The rows of the report table: header row first, then one row per sample.
template <typename RowSink>
void forEachGridRow(const TGridMatrix &m, const QStringList &keycodes, const TGridThresholds &t,
                    RowSink sink)
{
    const int n = m.records();
    if (n < 2)
        return;
    // The corner stays empty and the columns are records 0 to n-2; the last record is never a
    // reference. keycodes.value gives an empty string for a missing key code.
    QStringList header{QString()};
    for (int c = 0; c + 1 < n; ++c)
        header << keycodes.value(c);
    sink(header, std::vector<int>());
    for (int s = 1; s < n; ++s) {
        QStringList row{keycodes.value(s)};
        // -1 marks an upper cell, 1 a cell that passes, 0 any other shown cell.
        std::vector<int> kinds;
        for (int c = 0; c + 1 < n; ++c) {
            // Cells on or above the diagonal are padded, so every row has n-1 cells.
            if (c >= s) {
                row << QString();
                kinds.push_back(-1);
                continue;
            }
            const TGridResult &cell = m.cell(c, s);
            row << GridCellText(cell, t);
            kinds.push_back(PassesThresholds(cell, t) ? 1 : 0);
        }
        sink(row, kinds);
    }
}

QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    QString field = text;
    // A key code that a spreadsheet would take for a formula is kept as text.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // The apostrophe goes on before the quoting check, so a field that starts with a tab or CR is
    // both prefixed and quoted.
    if (!field.isEmpty() && formulaStart.contains(field.front()))
        field.prepend(QLatin1Char('\''));
    // Quotes are needed for a comma, quote, CR or LF, or for leading or trailing whitespace; inner
    // quotes are doubled, so a,b becomes "a,b".
    const bool plain =
        std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); }) &&
        field.trimmed() == field;
    if (plain)
        return field;
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace

QString GridReportCsv(const TGridMatrix &m, const QStringList &keycodes, const TGridThresholds &t)
{
    QString out;
    forEachGridRow(m, keycodes, t, [&out](const QStringList &fields, const std::vector<int> &) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << csvField(f);
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    });
    return out;
}

QString GridReportHtml(const TGridMatrix &m, const QStringList &keycodes, const TGridThresholds &t)
{
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Grid report</title>\n"
        "<style>\ntable { border-collapse: collapse; }\n"
        "th { background: #DAE7F5; border: 1px solid #728EAD; }\n"
        "td.cell { background: white; border: 1px solid #728EAD; }\n"
        "td.pass { background: yellow; border: 1px solid #728EAD; }\n"
        "th, td { padding: 2px 4px; white-space: nowrap; vertical-align: top; }\n"
        "</style>\n</head>\n<body>\n<table>\n");
    bool headerRow = true;
    forEachGridRow(m, keycodes, t, [&](const QStringList &fields, const std::vector<int> &kinds) {
        out += QStringLiteral("<tr>");
        for (int i = 0; i < fields.size(); ++i) {
            QString text = fields[i].toHtmlEscaped();
            text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            // The header row and each row's key code become header cells.
            if (headerRow || i == 0) {
                out += QStringLiteral("<th>") + text + QStringLiteral("</th>");
                continue;
            }
            // kinds has no entry for the key-code column, hence the shift by one.
            const int kind = kinds[size_t(i - 1)];
            if (kind < 0)
                out += QStringLiteral("<td></td>");
            else
                out += (kind > 0 ? QStringLiteral("<td class=\"pass\">")
                                 : QStringLiteral("<td class=\"cell\">")) +
                       text + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
        headerRow = false;
    });
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out;
}

std::vector<TGridResult> CompareNeighbours(const std::vector<const TCrossdateSeries *> &series,
                                           const TStatSettings &settings)
{
    std::vector<TGridResult> rows;
    // Only neighbouring pairs are compared, record i+1 against record i, so there is one row fewer
    // than there are series.
    for (size_t i = 0; i + 1 < series.size(); ++i) {
        const TCrossdateScan scan(*series[i + 1], *series[i], settings);
        const TTestResult tt = scan.tTests(series[i + 1]->offset);
        TGridResult row;
        row.Reference = int(i);
        row.Sample = int(i + 1);
        row.BP = float(tt.TTestBP);
        row.HO = float(tt.TTestHO);
        row.OL = tt.Overlap;
        // Only BP, HO, overlap and Gleichlauf are filled; CC and the Gleichlauf significance keep
        // their defaults.
        row.GL = float(scan.gleichlauf(series[i + 1]->offset).Gleichlauf);
        row.error = false;
        rows.push_back(row);
    }
    return rows;
}
