// A small seeded generator, so that the generated catalogue is the same on every machine and in every run.
#pragma once

#include <QString>

class DemoRandom
{
public:
    explicit DemoRandom(quint64 seed)
        : m_state(seed)
    { }

    quint64 next()
    {
        // splitmix64
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [low, high], both inclusive.
    int bounded(int low, int high) { return low + int(next() % quint64(high - low + 1)); }

    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    bool chance(double probability) { return unit() < probability; }

private:
    quint64 m_state;
};

// FNV-1a over the UTF-16 code units: the same value for the same text in every run (unlike qHash).
inline quint64 stableHash(const QString &text)
{
    quint64 h = 1469598103934665603ULL;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}
