// Any text given to the raw value reader: it may refuse it, never crash.
#include "base/windows1252.h"
#include "exchange/rawreader.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TRecord record;
    QStringList problems;
    const bool read = ReadRawValues(&record, windows1252::decodeAuto(bytes), &problems);
    // Refused text says why; read text gives rings.
    if (read == !problems.isEmpty() || !record.DData()->listsConsistent() ||
        (read && record.DData()->length() == 0))
        __builtin_trap();
    return 0;
}
