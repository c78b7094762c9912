#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

class TDendroData;

// Collects the rings of one series while a file is parsed and hands them to a data
// version in one go, so the ten parallel lists are filled without per-ring inserts.
class TRingBuilder
{
public:
    void clear();
    void reserve(size_t rings);
    void add(double value, int members, int ascending)
    {
        m_data.push_back(value);
        if (members == 1 && ascending == 1 && m_members.empty()) [[likely]]
            return;
        addCounts(members, ascending);
    }
    void add(double value, int members, int ascending, QString info);
    // Room for `count` more rings of one member each, rising, whose values the caller
    // writes into the span returned (every one of them).
    std::span<double> addPlain(size_t count);
    int size() const { return int(m_data.size()); }
    double lastValue() const { return m_data.back(); }
    void removeLast();
    // Appends the rings of another builder.
    void append(const TRingBuilder &other);
    // Multiplies every value; a factor below 1 divides by its inverse so that tenths of
    // hundredths come out as the nearest double of value / 10.
    void scale(double factor);
    // Replaces the ten lists of the version by the collected rings and empties this.
    void moveInto(TDendroData *version);
    // The same for a preview: the values alone, the counts only when a ring has others than
    // one member rising, the notes only when a ring has one; the version's other lists stay
    // empty until TDendroData::completeLists().
    void moveValuesInto(TDendroData *version);
    // Completes a version whose Data holds the rings of a single series (one member each,
    // rising, nothing else known) with the other nine lists, in the room they hold.
    static void completeSingleSeries(TDendroData *version);

private:
    // Single series have one member rising; their counts are only stored once a ring
    // differs, until then m_members and m_ascending stay empty.
    void addCounts(int members, int ascending);
    void materializeCounts();

    std::vector<double> m_data;
    std::vector<int32_t> m_members;
    std::vector<int32_t> m_ascending;
    // Most rings carry no information: only the others are kept, by ring index.
    std::vector<std::pair<int, QString>> m_info;
};
