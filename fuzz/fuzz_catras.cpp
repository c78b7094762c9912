// Any bytes given to the CATRAS reader: it may refuse them, never crash.
#include "exchange/catrasreader.h"
#include "exchange/formaterror.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool yearZero : {false, true}) {
        TRecord record;
        TFormatError error;
        TExchangeSettings settings;
        settings.UseYearZero = yearZero;
        const int result =
            ReadCatrasData(&record, bytes, QStringLiteral("fuzz.cat"), settings, &error);
        if (!record.DData()->listsConsistent() || (result != 0 && !error.isError()))
            __builtin_trap();
    }
    return 0;
}
