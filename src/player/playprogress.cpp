#include "playprogress.h"

#include "text/songtime.h"

#include <QtGlobal>

PlayProgress::PlayProgress(QObject *parent)
    : QObject(parent)
    , m_positionText(SongTime::fromMs(0))
    , m_lengthText(SongTime::fromMs(0))
{ }

void PlayProgress::setPaused(bool paused)
{
    m_paused = paused;
    Q_EMIT pausedChanged();
}

void PlayProgress::setPosition(qint64 positionMs, qint64 durationMs)
{
    // The backend may report a position a little past its length at the end; a fraction above 1 would be saved.
    m_fraction = qBound(0.0f, float(positionMs) / float(durationMs), 1.0f);
    m_positionText = SongTime::fromMs(positionMs);
    Q_EMIT positionChanged();
}

void PlayProgress::rewind()
{
    m_fraction = 0;
    m_positionText = SongTime::fromMs(0);
    Q_EMIT positionChanged();
}

void PlayProgress::setLength(qint64 durationMs)
{
    m_lengthText = SongTime::fromMs(durationMs);
    Q_EMIT lengthChanged();
}
