#include "exchange/ringbuilder.h"

#include "model/dendrodata.h"

#include <cmath>
#include <cstring>

namespace {

// Grows a list of counts to n entries of 1, four at a time (a plain fill of ints is not
// vectorised at our optimisation level, and every single series has two such lists).
void growWithOnes(std::vector<int32_t> &list, size_t n)
{
    static constexpr int32_t ones[4] = {1, 1, 1, 1};
    size_t i = list.size();
    list.resize(n);
    int32_t *p = list.data();
    for (; i + 4 <= n; i += 4)
        std::memcpy(p + i, ones, sizeof ones);
    for (; i < n; ++i)
        p[i] = 1;
}

} // namespace

void TRingBuilder::clear()
{
    m_data.clear();
    m_members.clear();
    m_ascending.clear();
    m_info.clear();
}

void TRingBuilder::reserve(size_t rings)
{
    // The counts take room only once a ring has others than one member rising.
    m_data.reserve(rings);
}

void TRingBuilder::add(double value, int members, int ascending, QString info)
{
    add(value, members, ascending);
    if (!info.isEmpty())
        m_info.emplace_back(int(m_data.size()) - 1, std::move(info));
}

std::span<double> TRingBuilder::addPlain(size_t count)
{
    const size_t at = m_data.size();
    m_data.resize(at + count);
    if (!m_members.empty())
        materializeCounts();
    return {m_data.data() + at, count};
}

void TRingBuilder::addCounts(int members, int ascending)
{
    if (m_members.empty()) {
        m_members.reserve(m_data.capacity());
        m_ascending.reserve(m_data.capacity());
    }
    // The ring's value is in m_data already; the rings before it get their counts.
    if (m_members.size() + 1 < m_data.size()) {
        growWithOnes(m_members, m_data.size() - 1);
        growWithOnes(m_ascending, m_data.size() - 1);
    }
    m_members.push_back(members);
    m_ascending.push_back(ascending);
}

void TRingBuilder::materializeCounts()
{
    if (m_members.size() < m_data.size()) {
        growWithOnes(m_members, m_data.size());
        growWithOnes(m_ascending, m_data.size());
    }
}

void TRingBuilder::removeLast()
{
    m_data.pop_back();
    if (!m_members.empty()) {
        m_members.pop_back();
        m_ascending.pop_back();
    }
    if (!m_info.empty() && m_info.back().first == int(m_data.size()))
        m_info.pop_back();
}

void TRingBuilder::append(const TRingBuilder &other)
{
    if (!other.m_members.empty() || !m_members.empty()) {
        materializeCounts();
        TRingBuilder counted = other;
        counted.materializeCounts();
        m_data.insert(m_data.end(), counted.m_data.begin(), counted.m_data.end());
        m_members.insert(m_members.end(), counted.m_members.begin(), counted.m_members.end());
        m_ascending.insert(m_ascending.end(), counted.m_ascending.begin(),
                           counted.m_ascending.end());
        const int base = int(m_data.size() - other.m_data.size());
        for (const auto &[index, text] : other.m_info)
            m_info.emplace_back(base + index, text);
        return;
    }
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    const int base = int(m_data.size() - other.m_data.size());
    for (const auto &[index, text] : other.m_info)
        m_info.emplace_back(base + index, text);
}

void TRingBuilder::scale(double factor)
{
    if (factor < 1) {
        const double divisor = std::round(1 / factor);
        for (double &v : m_data)
            v /= divisor;
    } else {
        for (double &v : m_data)
            v *= factor;
    }
}

namespace {

// Hands a list over: copied into the room the version has already, else moved.
template <typename T> void handOver(std::vector<T> &to, std::vector<T> &from)
{
    if (to.capacity() >= from.size())
        to.assign(from.begin(), from.end());
    else
        to = std::move(from);
}

// The lists of a version that readers of ring widths never fill: no notes, no late wood,
// no signature years, no spread of a mean value.
void clearUnknownLists(TDendroData *version, size_t n)
{
    version->Info.clear();
    version->Info.resize(qsizetype(n));
    version->LateWood.values().assign(n, 0.0);
    version->Weiser.values().assign(n, 0);
    version->Median.values().assign(n, 0.0);
    version->Maximum.values().assign(n, 0.0);
    version->Minimum.values().assign(n, 0.0);
}

} // namespace

void TRingBuilder::moveInto(TDendroData *version)
{
    const size_t n = m_data.size();
    materializeCounts();
    handOver(version->BackupData.values(), m_data);
    version->Data.values() = version->BackupData.values();
    handOver(version->Members.values(), m_members);
    handOver(version->Ascending.values(), m_ascending);
    clearUnknownLists(version, n);
    for (auto &[index, text] : m_info)
        version->Info[index] = std::move(text);
    clear();
}

void TRingBuilder::moveValuesInto(TDendroData *version)
{
    const size_t n = m_data.size();
    version->Clear();
    handOver(version->Data.values(), m_data);
    if (!m_members.empty()) {
        materializeCounts();
        handOver(version->Members.values(), m_members);
        handOver(version->Ascending.values(), m_ascending);
    }
    if (!m_info.empty()) {
        version->Info.resize(qsizetype(n));
        for (auto &[index, text] : m_info)
            version->Info[index] = std::move(text);
    }
    clear();
}

void TRingBuilder::completeSingleSeries(TDendroData *version)
{
    const size_t n = version->Data.values().size();
    version->BackupData.values() = version->Data.values();
    version->Members.values().clear();
    growWithOnes(version->Members.values(), n);
    version->Ascending.values().clear();
    growWithOnes(version->Ascending.values(), n);
    clearUnknownLists(version, n);
}
