/*
 * Keeps the list of arrived ranges sorted and merged, so that a gap always lies between
 * neighbours. add() upholds this order, and the binary searches rely on it.
 */
#include "byteranges.h"

#include <algorithm>

void ByteRanges::add(qint64 begin, qint64 end)
{
    if (end <= begin)
        return;
    // Every range that touches or overlaps [begin, end) merges into it.
    auto first = std::lower_bound(
        m_ranges.begin(), m_ranges.end(), begin, [](const Range &range, qint64 value) { return range.end < value; });
    auto last = first;
    while (last != m_ranges.end() && last->begin <= end) {
        begin = qMin(begin, last->begin);
        end = qMax(end, last->end);
        ++last;
    }
    first = m_ranges.erase(first, last);
    m_ranges.insert(first, Range { begin, end });
}

qint64 ByteRanges::endOfRunFrom(qint64 from) const
{
    // Finds the first range that ends after `from`. With [0, 100), 40 gives 100, and 100 gives 100
    // itself, as the end is exclusive.
    const auto range = std::upper_bound(
        m_ranges.cbegin(), m_ranges.cend(), from, [](qint64 value, const Range &r) { return value < r.end; });
    if (range == m_ranges.cend() || range->begin > from)
        return from;
    return range->end;
}

qint64 ByteRanges::arrivedBytes() const
{
    qint64 total = 0;
    for (const Range &range : m_ranges)
        total += range.end - range.begin;
    return total;
}

qint64 ByteRanges::nextBegin(qint64 from) const
{
    for (const Range &range : m_ranges) {
        if (range.begin > from)
            return range.begin;
    }
    return -1;
}
