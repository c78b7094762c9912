#pragma once

#include <QString>

#include <memory>
#include <random>

class TRecord;

// New records made by the main window's record-creation commands.

// "Create record manually": an empty record "New record" with a GUID, ending on year 1.
std::unique_ptr<TRecord> NewEmptyRecord();

// "Create record with random data": `length` rings, each of `value` or, with `random`, a
// whole number drawn uniformly from `minValue` up to but not including `maxValue` (the
// minimum when both are equal); no value below 0. Every ring has one member. The record ends
// on the shown year `date`; its statistics are computed.
struct TNewRecordData
{
    QString keycode; // "New record" when empty
    int length = 100;
    int date = 0;
    bool random = false;
    int value = 100;
    int minValue = 10;
    int maxValue = 100;
};
std::unique_ptr<TRecord> NewRecordWithData(const TNewRecordData &data, std::mt19937 &generator);
