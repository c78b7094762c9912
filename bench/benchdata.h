#pragma once

#include "base/progress.h"
#include "exchange/tucsonreader.h"
#include "model/record.h"

#include <benchmark/benchmark.h>

// The 600 series of the shared benchmark file into `records`; when it cannot be read the
// benchmark is skipped with a message and false comes back.
inline bool ReadBig600(benchmark::State &state, TRecordList &records)
{
    TSilentProgress progress;
    if (ReadTucsonFile(QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl"), &records,
                       progress) == 0)
        return true;
    state.SkipWithError("big600.rwl cannot be read");
    return false;
}
