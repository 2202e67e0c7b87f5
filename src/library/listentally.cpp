#include "listentally.h"

namespace {

// Position reports come several times a second while playing; a larger step is a seek.
constexpr qint64 longestPlayStepMs = 1500;

} // namespace

ListenTally::ListenTally(QObject *parent)
    : QObject(parent)
{ }

void ListenTally::begin(const SongInfo &song, qint64 positionMs)
{
    m_song = song;
    m_lastPosition = positionMs;
    m_listenedMs = 0;
    m_counted = false;
}

void ListenTally::advance(const SongInfo *song, qint64 positionMs)
{
    if (song && song->songhash != m_song.songhash) {
        begin(*song, positionMs);
        return;
    }
    const qint64 step = positionMs - m_lastPosition;
    const bool startedOver = positionMs < longestPlayStepMs && step < -longestPlayStepMs;
    if (startedOver) {
        begin(m_song, positionMs);
        return;
    }
    if (step > 0 && step <= longestPlayStepMs)
        m_listenedMs += step;
    m_lastPosition = positionMs;
    if (m_listenedMs >= heardAfterMs)
        count();
}

void ListenTally::reachedEnd()
{
    if (m_listenedMs > 0)
        count();
}

void ListenTally::count()
{
    if (m_counted || m_song.songhash.isEmpty())
        return;
    m_counted = true;
    Q_EMIT heard(m_song);
}
