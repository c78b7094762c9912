// Any bytes given to the companion program's project-file reader and the conversion of
// each path: never a crash, never more rings than points.
#include "exchange/qrvfiles.h"
#include "model/record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const TQRV4Project project = ParseQRV4Project(bytes);
    for (int k = -1; k <= int(project.paths.size()); ++k) {
        TRecord record;
        ConvertQRV4Path(record, project, k, true, project.dpi, k % 2 == 0);
        if (!record.DData()->listsConsistent() ||
            record.DData()->length() > int(project.points.size()))
            __builtin_trap();
    }
    return 0;
}
