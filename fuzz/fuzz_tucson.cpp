// Any bytes given to the Tucson ring-width readers: they may refuse them, never crash.
#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/tucsonreader.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The input's length picks the reading options, so each input costs one read.
    {
        const int skip = (size % 2) ? 3 : 0;
        TRecordList records;
        TSilentProgress progress;
        TFormatError error;
        TTucsonReadOptions options;
        options.SkipLines = skip;
        options.UseHeader = skip > 0;
        ReadTucsonData(bytes, QStringLiteral("fuzz.rwl"), &records, progress, options, {}, &error);
        for (const auto &r : records) {
            if (!r->DData()->listsConsistent())
                __builtin_trap();
        }
    }
    return 0;
}
