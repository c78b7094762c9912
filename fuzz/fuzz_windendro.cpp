// Any bytes given to the WinDendro reader: it may refuse them, never crash.
#include "exchange/formaterror.h"
#include "exchange/windendroreader.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The reader fills records and numbers side by side.
    TRecordList records;
    std::vector<int> numbers;
    TFormatError error;
    ReadWinDendroData(bytes, QStringLiteral("fuzz.txt"), records, &numbers, {}, &error);
    // A number list whose length differs from the record list's traps, whether or not the read
    // succeeded.
    if (numbers.size() != records.size())
        __builtin_trap();
    // Every record that was kept must have ring lists that agree, even after a refused read.
    for (const auto &r : records) {
        if (!r->DData()->listsConsistent())
            __builtin_trap();
    }
    return 0;
}
