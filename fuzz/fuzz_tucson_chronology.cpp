// Any bytes given to the Tucson chronology reader: it may refuse them, never crash.
#include "exchange/formaterror.h"
#include "exchange/tucsonchronology.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

// The function only checks that the chronology reader never crashes and leaves a record it can
// use: its return value is ignored, so a refused input passes as long as the record stays
// consistent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each input is read four times: with bc false and true, and with number 0 and 1. A fresh
    // record and error are made for each read, so no read sees what an earlier one left behind.
    for (const bool bc : {false, true}) {
        for (int number = 0; number < 2; ++number) {
            TRecord record;
            TFormatError error;
            ReadITRDBChronologyData(&record, bytes, QStringLiteral("fuzz.crn"), number, bc, true,
                                    {}, &error);
            // This check also runs after a refused read, so a record that was only partly filled
            // must still have ring lists that agree.
            if (!record.DData()->listsConsistent())
                __builtin_trap();
        }
    }
    return 0;
}
