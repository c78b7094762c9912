/*
 * Times three readers of ring-width files: Tucson from the shared benchmark file on disk,
 * Heidelberg from a file written once before timing from those same records, and CATRAS from 1,000
 * byte arrays built in memory. Each benchmark reports series or files, rings and file bytes as
 * counters, and bytes per second as throughput.
 */
#include "base/progress.h"
#include "exchange/catrasreader.h"
#include "exchange/heidelbergreader.h"
#include "exchange/heidelbergwriter.h"
#include "exchange/tucsonreader.h"
#include "model/record.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString bigTucsonFile()
{
    return QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl");
}

void countRecords(benchmark::State &state, const TRecordList &records, qint64 bytes)
{
    // Only the records of the last round are counted, since the list is cleared before each read.
    qint64 rings = 0;
    for (const auto &r : records)
        rings += r->DData()->length();
    state.counters["series"] = double(records.size());
    state.counters["rings"] = double(rings);
    state.counters["file_bytes"] = double(bytes);
    // Throughput rests on the file's size, not on what the reader parsed.
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

// The 600 series of 400 rings of the shared benchmark file, read into records.
static void BM_TucsonRead(benchmark::State &state)
{
    const QString path = bigTucsonFile();
    const qint64 bytes = QFileInfo(path).size();
    TSilentProgress progress;
    TRecordList records;
    for (auto _ : state) {
        // Freeing the last round's records is the caller's work, not the reader's.
        state.PauseTiming();
        // Clearing before the read keeps the reader's output list empty at each call.
        records.clear();
        state.ResumeTiming();
        if (ReadTucsonFile(path, &records, progress) != 0)
            state.SkipWithError("big600.rwl cannot be read");
        benchmark::DoNotOptimize(records.data());
    }
    countRecords(state, records, bytes);
}
BENCHMARK(BM_TucsonRead)->Unit(benchmark::kMillisecond);

// The same series written as a Heidelberg file by our writer, read back.
static void BM_HeidelbergRead(benchmark::State &state)
{
    TSilentProgress progress;
    TRecordList source;
    ReadTucsonFile(bigTucsonFile(), &source, progress);
    QStringList lines;
    for (const auto &r : source)
        WriteFHRecord(r.get(), r->ActiveData, &lines, {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big600.fh"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the Heidelberg file");
            return;
        }
        // The lines are joined with CRLF, with one more after the last line, and stored as
        // Latin-1.
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    const qint64 bytes = QFileInfo(path).size();
    TRecordList records;
    for (auto _ : state) {
        state.PauseTiming();
        records.clear();
        state.ResumeTiming();
        ReadFHFile(path, records, false, progress);
        benchmark::DoNotOptimize(records.data());
    }
    countRecords(state, records, bytes);
}
BENCHMARK(BM_HeidelbergRead)->Unit(benchmark::kMillisecond);

// 1,000 CATRAS files of 400 rings, each read from memory into the one record that a
// CATRAS import window keeps for its preview, with the record's statistics.
static void BM_CatrasRead(benchmark::State &state)
{
    constexpr int Files = 1000;
    constexpr int Rings = 400;
    std::vector<QByteArray> files;
    qint64 bytes = 0;
    for (int f = 0; f < Files; ++f) {
        // Each file is a 128-byte zeroed header followed by 400 two-byte values: 128 + 800 = 928
        // bytes, so 928,000 bytes in all.
        QByteArray file(128, '\0');
        file.replace(0, 12, QByteArray("Bench site  "));
        // An eight-digit number that differs per file, e.g. "10000007" for f = 7.
        file.replace(32, 8, QByteArray::number(10000000 + f));
        // Low byte first: 400 is stored as 0x90 then 0x01.
        auto put16 = [&file](int at, int v) {
            file[at] = char(v & 0xFF);
            file[at + 1] = char((v >> 8) & 0xFF);
        };
        put16(44, Rings);
        put16(54, 1500 + f % 300);
        for (int i = 0; i < Rings; ++i) {
            // Ring values stay within 60..459; for f = 0, i = 1 the value is 73.
            const int v = 60 + (f * 7 + i * 13) % 400;
            file.append(char(v & 0xFF));
            file.append(char((v >> 8) & 0xFF));
        }
        bytes += file.size();
        files.push_back(std::move(file));
    }
    // One record is reused for every read.
    TRecord record;
    double rings = 0;
    for (auto _ : state) {
        for (const QByteArray &file : files) {
            if (ReadCatrasData(&record, file, QStringLiteral("bench.cat")) != 0)
                state.SkipWithError("a CATRAS file cannot be read");
            // Summed over every round, so the reads' results are used.
            rings += record.DData()->length();
        }
        benchmark::DoNotOptimize(rings);
    }
    state.counters["files"] = Files;
    state.counters["rings"] = double(Files) * Rings;
    state.counters["file_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CatrasRead)->Unit(benchmark::kMillisecond);
