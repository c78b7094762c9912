#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/sheettable.h"
#include "exchange/sheettablewriters.h"
#include "exchange/tucsonreader.h"
#include "exchange/workbook.h"
#include "model/record.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include "xlsbuilder.h"

namespace {

// The 600 series of the benchmark file as a table of record columns.
struct BigTable
{
    BigTable()
    {
        TSilentProgress progress;
        ReadTucsonFile(QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl"), &records,
                       progress);
        std::vector<const TRecord *> columns;
        for (const auto &r : records)
            columns.push_back(r.get());
        table = TSheetTable::recordColumns(columns, {});
    }
    TRecordList records;
    TSheetTable table;
};

// The table as an .xls workbook written as Excel writes one: row by row, runs of numbers
// that have a short form as one record, other numbers one by one, texts as labels. An .xls
// sheet holds 256 columns at most, so the columns go to sheets of 200.
QByteArray xlsWorkbookOf(const TSheetTable &table)
{
    namespace xb = xlsbuild;
    constexpr int ColumnsPerSheet = 200;
    std::vector<xb::Sheet> sheets;
    for (int first = 0; first < table.columns(); first += ColumnsPerSheet) {
        const int last = std::min(table.columns(), first + ColumnsPerSheet);
        QByteArray cells;
        for (int row = 0; row < table.rows(); ++row) {
            std::vector<quint32> run;
            int runStart = 0;
            const auto flush = [&] {
                if (run.size() == 1)
                    cells += xb::rk(row, runStart, run.front());
                else if (!run.empty())
                    cells += xb::mulRk(row, runStart, run);
                run.clear();
            };
            for (int column = first; column < last; ++column) {
                const TSheetTableCell cell = table.cell(row, column);
                quint32 rk = 0;
                if (cell.isNumber && xb::rkOf(cell.number, &rk)) {
                    if (run.empty())
                        runStart = column - first;
                    run.push_back(rk);
                    continue;
                }
                flush();
                if (cell.isNumber)
                    cells += xb::number(row, column - first, cell.number);
                else if (!cell.text.isEmpty())
                    cells += xb::label(row, column - first, cell.text);
            }
            flush();
        }
        sheets.push_back({QStringLiteral("Sheet%1").arg(sheets.size() + 1), cells});
    }
    return xb::compoundFile(xb::workbookStream(sheets));
}

// Reads the workbook file once per iteration and reports what it holds.
void readRepeatedly(benchmark::State &state, const QString &path)
{
    TWorkbook workbook;
    for (auto _ : state) {
        TFormatError error;
        if (!ReadWorkbookFile(path, workbook, &error))
            state.SkipWithError(error.text().toUtf8().constData());
        benchmark::DoNotOptimize(workbook.Sheets.data());
    }
    int columns = 0;
    int rows = 0;
    qint64 cells = 0;
    for (const TWorkbookSheet &sheet : workbook.Sheets) {
        columns += sheet.columns();
        rows = std::max(rows, sheet.rows());
        cells += sheet.cellCount();
    }
    state.counters["columns"] = columns;
    state.counters["rows"] = rows;
    state.counters["cells"] = double(cells);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

} // namespace

// The 600 series of 400 rings of the shared benchmark file written by our workbook writer,
// one column per series: a 600-column x 400-row workbook, read back.
static void BM_XlsxRead(benchmark::State &state)
{
    const BigTable big;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big600.xlsx"));
    QString message;
    if (!WriteSheetTableXlsx(big.table, path, &message)) {
        state.SkipWithError(message.toUtf8().constData());
        return;
    }
    readRepeatedly(state, path);
}
BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond);

// The same table saved as .xls (in three sheets of 200 columns), read back; target 50 ms.
static void BM_XlsRead(benchmark::State &state)
{
    const BigTable big;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big600.xls"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xlsWorkbookOf(big.table)) < 0) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    file.close();
    readRepeatedly(state, path);
}
BENCHMARK(BM_XlsRead)->Unit(benchmark::kMillisecond);
