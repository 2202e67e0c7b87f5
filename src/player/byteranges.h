// The parts of a file that have arrived: sorted, disjoint, merged half-open byte ranges.
#pragma once

#include <QList>
#include <QtGlobal>

class ByteRanges
{
public:
    void add(qint64 begin, qint64 end);
    // The first byte at or after `from` that has not arrived.
    qint64 endOfRunFrom(qint64 from) const;
    bool contains(qint64 offset) const { return endOfRunFrom(offset) > offset; }
    // True when [0, size) has arrived whole.
    bool covers(qint64 size) const { return endOfRunFrom(0) >= size; }
    // The first missing byte before `size`, or `size` when nothing is missing.
    qint64 firstGap(qint64 size) const { return qMin(endOfRunFrom(0), size); }
    qint64 arrivedBytes() const;
    // Where the next arrived range after `from` begins, or -1 when nothing arrived after it.
    qint64 nextBegin(qint64 from) const;

private:
    struct Range
    {
        qint64 begin;
        qint64 end;
    };
    QList<Range> m_ranges;
};
