#include "model/versioncontrol.h"

#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/ringediting.h"

bool VersionControlAllowed(const TRecord &record)
{
    return record.Editor.isNull();
}

bool SetActiveVersion(TRecord &record, int index)
{
    if (!VersionControlAllowed(record) || index < 0 || index >= record.versionCount())
        return false;
    record.ActiveData = index;
    RecalcStatistics(&record);
    return true;
}

bool DeleteVersionKeepingActive(TRecord &record, int index)
{
    if (!VersionControlAllowed(record) || index <= 0 || index >= record.versionCount())
        return false;
    const int active = record.ActiveData;
    record.DataList.erase(record.DataList.begin() + index);
    if (index == active)
        record.ActiveData = 0;
    else if (index < active)
        record.ActiveData = active - 1;
    RecalcStatistics(&record);
    return true;
}

bool RenameVersion(TRecord &record, int index, const QString &descriptor)
{
    if (!VersionControlAllowed(record) || index <= 0 || index >= record.versionCount() ||
        descriptor.isEmpty())
        return false;
    record.DataList[size_t(index)]->Descriptor = descriptor;
    return true;
}

int AddVersionControlCopy(TRecord &record, const QString &descriptor)
{
    if (!VersionControlAllowed(record) || !record.DData())
        return -1;
    const int index = AddVersionCopy(record, descriptor);
    RecalcStatistics(&record);
    return index;
}
