// Any bytes given to the Hemmenhofen reader: it may refuse them, never crash; what it
// reads, our writer writes and the reader reads back the same.
#include "exchange/formaterror.h"
#include "exchange/hemmenhofenreader.h"
#include "exchange/hemmenhofenwriter.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TRecordList records;
    TFormatError error;
    ReadHemmenhofenData(bytes, QStringLiteral("fuzz.m"), records, {}, &error);
    QStringList lines;
    int written = 0;
    for (const auto &r : records) {
        if (!r->DData()->listsConsistent())
            __builtin_trap();
        if (WriteHemmenhofenRecord(r.get(), lines, true, r->Precision) == 0)
            ++written;
    }
    TRecordList again;
    ReadHemmenhofenData((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                        QStringLiteral("again.m"), again);
    if (int(again.size()) != written)
        __builtin_trap();
    return 0;
}
