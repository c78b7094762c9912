#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/sheettable.h"
#include "exchange/sheettablewriters.h"
#include "exchange/tucsonreader.h"
#include "exchange/workbook.h"
#include "model/record.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The 600 series of 400 rings of the shared benchmark file written by our workbook writer,
// one column per series: a 600-column x 400-row workbook, read back.
static void BM_XlsxRead(benchmark::State &state)
{
    TSilentProgress progress;
    TRecordList records;
    ReadTucsonFile(QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl"), &records,
                   progress);
    std::vector<const TRecord *> columns;
    for (const auto &r : records)
        columns.push_back(r.get());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big600.xlsx"));
    QString message;
    const TSheetTable table = TSheetTable::recordColumns(columns, {});
    if (!WriteSheetTableXlsx(table, path, &message)) {
        state.SkipWithError(message.toUtf8().constData());
        return;
    }
    TWorkbook workbook;
    for (auto _ : state) {
        TFormatError error;
        if (!ReadWorkbookFile(path, workbook, &error))
            state.SkipWithError(error.text().toUtf8().constData());
        benchmark::DoNotOptimize(workbook.Sheets.data());
    }
    const TWorkbookSheet &sheet = workbook.Sheets.front();
    state.counters["columns"] = sheet.columns();
    state.counters["rows"] = sheet.rows();
    state.counters["cells"] = double(sheet.cellCount());
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond);
