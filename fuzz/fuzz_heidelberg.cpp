// Any bytes given to the Heidelberg reader: it may refuse them, never crash.
#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/heidelbergreader.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool yearZero : {false, true}) {
        TRecordList records;
        TSilentProgress progress;
        TFormatError error;
        TExchangeSettings settings;
        settings.UseYearZero = yearZero;
        ReadFHData(bytes, QStringLiteral("fuzz.fh"), records, false, progress, settings, &error);
        for (const auto &r : records) {
            if (!r->DData()->listsConsistent())
                __builtin_trap();
        }
    }
    return 0;
}
