// Measures how long the event loop goes without turning: a short timer notes the longest gap between its ticks.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

class EventLoopWatch
{
public:
    explicit EventLoopWatch(int intervalMs = 20)
    {
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            if (m_sinceTick.isValid())
                m_longestGapMs = qMax(m_longestGapMs, m_sinceTick.elapsed());
            m_sinceTick.start();
        });
        m_ticker.start(intervalMs);
    }

    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGapMs = 0;
};
