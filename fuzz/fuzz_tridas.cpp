// Any bytes given to the TRiDaS reader: it may refuse them, never crash; every series it
// accepts becomes a record whose ten ring lists agree, and exporting that record gives a
// document the reader takes back.
#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "exchange/tridaswriter.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TTridasDocument document;
    TFormatError error;
    if (!ReadTridasData(bytes, QStringLiteral("fuzz.xml"), document, &error))
        return 0;
    for (const int index : document.seriesInTreeOrder()) {
        const TTridasSeries &series = document.series[size_t(index)];
        const auto record = TridasSeriesToRecord(series, series.taxon, {}, &error);
        if (!record)
            continue;
        if (!record->DData()->listsConsistent())
            __builtin_trap();
        TSilentProgress progress;
        const QByteArray written = WriteTridasDocument({}, {record.get()}, progress);
        TTridasDocument again;
        if (!ReadTridasData(written, QStringLiteral("again.xml"), again, &error) ||
            again.series.size() != 1)
            __builtin_trap();
    }
    return 0;
}
