#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

// Raised for every index outside a list. Nothing is clamped: an out-of-range access is
// a programming error that the application catches at its event loop and logs.
class EListError : public std::out_of_range
{
public:
    explicit EListError(qsizetype index)
        : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")"),
          m_index(index)
    {
    }
    qsizetype index() const { return m_index; }

private:
    qsizetype m_index;
};

// Ordered list of values with checked access; the per-ring lists of a data version.
template <typename T>
class TValueList
{
public:
    using value_type = T;

    int Add(T value)
    {
        m_items.push_back(value);
        return int(m_items.size()) - 1;
    }
    T GetItem(int index) const
    {
        check(index);
        return m_items[size_t(index)];
    }
    void PutItem(int index, T value)
    {
        check(index);
        m_items[size_t(index)] = value;
    }
    T operator[](int index) const { return GetItem(index); }
    T First() const { return GetItem(0); }
    T Last() const { return GetItem(Count() - 1); }
    void Clear() { m_items.clear(); }
    void Delete(int index)
    {
        check(index);
        m_items.erase(m_items.begin() + index);
    }
    void Insert(int index, T value)
    {
        if (index < 0 || index > Count())
            throw EListError(index);
        m_items.insert(m_items.begin() + index, value);
    }
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    // Unchecked bulk access for the statistics kernels and the drawing code.
    const std::vector<T> &values() const { return m_items; }
    std::vector<T> &values() { return m_items; }

    bool operator==(const TValueList &other) const = default;

private:
    void check(int index) const
    {
        if (index < 0 || size_t(index) >= m_items.size())
            throw EListError(index);
    }
    std::vector<T> m_items;
};

using TIntList = TValueList<int32_t>;
using TFloatList = TValueList<double>;
