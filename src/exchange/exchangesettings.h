#pragma once

#include <memory>
#include <vector>

class TRecord;

// Records a reader creates: owned by the list until the caller takes them.
using TRecordList = std::vector<std::unique_ptr<TRecord>>;

// The program-wide settings the ring-width readers and writers depend on, passed in so
// that they stay plain functions of their input.
struct TExchangeSettings
{
    // Whether the shown calendar has a year 0 (UseYearZero).
    bool UseYearZero = false;
    // Chronology members below which a ring gets no signature percentage
    // (WeiserMinimalReplication).
    int WeiserMinimalReplication = 4;
};
