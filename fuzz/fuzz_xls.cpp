// Any bytes given to the .xls reader: it may refuse them, never crash, and what it reads
// keeps the bounds of the format. Inputs that begin as an .xls file does are read as one;
// any other input is taken as the workbook stream and put into a container first, so that
// the fuzzer reaches the records without having to build a container itself.
#include "exchange/formaterror.h"
#include "exchange/workbook.h"
#include "exchange/xlsreader.h"

#include "xlsbuilder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TWorkbookLimits limits;
    limits.maxCells = 100000;
    const bool container = bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
    TWorkbook workbook;
    TFormatError error;
    const bool read = ReadXlsData(container ? bytes : xlsbuild::compoundFile(bytes), "fuzz.xls",
                                  workbook, &error, limits);
    if (read == error.isError())
        __builtin_trap();
    qint64 cells = 0;
    for (const TWorkbookSheet &sheet : workbook.Sheets) {
        if (sheet.rows() > 65536 || sheet.columns() > 256)
            __builtin_trap();
        cells += sheet.cellCount();
    }
    if (cells > limits.maxCells)
        __builtin_trap();
    return 0;
}
