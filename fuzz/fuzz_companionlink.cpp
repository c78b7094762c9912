// Any byte stream from a companion-link client, cut into reads at the first byte's
// rhythm: the framer never crashes, never returns a block of the wrong size, and gives
// the same blocks however the stream was cut.
#include "devices/companionframer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int step = 1 + data[0] % 17;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TCompanionFramer whole;
    TCompanionFramer::Output all;
    whole.feed(bytes, all);
    whole.finish(all);
    TCompanionFramer pieces;
    TCompanionFramer::Output cut;
    for (qsizetype at = 0; at < bytes.size() && !cut.overflow; at += step)
        pieces.feed(bytes.mid(at, step), cut);
    pieces.finish(cut);
    if (all.overflow != cut.overflow)
        __builtin_trap();
    if (!all.overflow && all.blocks != cut.blocks)
        __builtin_trap();
    for (const QStringList &block : all.blocks) {
        if (block.size() != TCompanionFramer::blockLines(block.value(1)))
            __builtin_trap();
    }
    return 0;
}
