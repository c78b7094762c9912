#pragma once

#include "exchange/exchangesettings.h"

#include <QStringList>

class TRecord;

// The three choices of the Heidelberg export (ExportFH_ChronosAsChronos,
// ExportFH_AddRingInfo, ExportFH_Write1000s).
struct TFHWriteOptions
{
    bool ChronosAsChronos = false;
    bool AddRingInfo = false;
    bool Write1000s = false;
};

// Appends the lines of one record's data version in the Heidelberg format; returns 0.
// Nothing is written without a list.
int WriteFHRecord(const TRecord *record, int versionIndex, QStringList *lines,
                  const TFHWriteOptions &options, const TExchangeSettings &settings = {});

// Appends the value lines of a data version: the chronology layout when chronoLayout is
// set and the record is a chronology, else the tree layout.
void WriteRingValues(const TRecord *record, int versionIndex, QStringList &lines, bool write1000s,
                     int fieldWidth, bool addRingInfo, bool chronoLayout);
