// Any bytes given to the VIASDAQ reader: it may refuse them, never crash; a refusal says
// why, and every series it keeps becomes a record whose ten ring lists agree.
#include "exchange/formaterror.h"
#include "exchange/vdaqproject.h"
#include "model/record.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

// The picture decoder is a plug-in, found through the application.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static const auto app = std::make_unique<QCoreApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TVProject project;
    TFormatError error;
    QStringList problems;
    if (!project.ReadData(bytes, QStringLiteral("fuzz.vdaq"), &error, &problems) &&
        !error.isError())
        __builtin_trap();
    for (const TVMeasurementObject &series : project.MOS) {
        const auto record = VDAQSeriesToRecord(series, true);
        if (!record->DData()->listsConsistent() ||
            record->DData()->length() != int(series.Measurements.size()))
            __builtin_trap();
    }
    return 0;
}
