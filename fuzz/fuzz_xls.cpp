// Any bytes given to the .xls reader. Inputs that begin as an .xls file does go through a
// file to the reading process (freexl reads only files); any other input is taken as the
// stream that process sends back, which is decoded here. Either may be refused, never
// crash the program; what is read keeps its bounds.
#include "exchange/formaterror.h"
#include "exchange/workbook.h"
#include "exchange/xlsreader.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TWorkbookLimits limits;
    limits.maxCells = 100000;
    TWorkbook workbook;
    bool read = false;
    if (bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
        static QTemporaryFile file;
        if (!file.isOpen() && !file.open())
            __builtin_trap();
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.flush();
        TFormatError error;
        read = ReadXlsFile(file.fileName(), workbook, &error, limits);
        if (!read && !error.isError())
            __builtin_trap();
    } else {
        QString message;
        read = DecodeXlsReaderStream(bytes, workbook, limits, &message);
        if (!read && message.isEmpty())
            __builtin_trap();
    }
    if (!read)
        return 0;
    for (const TWorkbookSheet &sheet : workbook.Sheets) {
        if (sheet.rows() > 65536 || sheet.columns() > 256)
            __builtin_trap();
    }
    return 0;
}
