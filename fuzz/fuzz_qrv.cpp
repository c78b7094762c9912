// Any bytes given to the companion program's binary measuring-file reader and the ring
// conversion: never a crash, never a ring from a point outside the file.
#include "exchange/qrvfiles.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const TQRVMeasuringFile file = ParseQRVMeasuringFile(bytes);
    if (file.points.size() > size / QRVRecordSize)
        __builtin_trap();
    for (const int dpi : {file.dpi, 0, 1200}) {
        TRecord record;
        ConvertQRVPoints(record, file, dpi, dpi == 1200);
        if (!record.DData()->listsConsistent() ||
            record.DData()->length() > int(file.points.size()))
            __builtin_trap();
    }
    return 0;
}
