#include "gaplessnext.h"

#include "player/playbackengine.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"

#include <QFile>

GaplessNext::GaplessNext(const PlayerParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
    connect(&m_parts.engine, &PlaybackEngine::advanced, this, &GaplessNext::advanced);
}

void GaplessNext::positionChanged(qint64 positionMs, qint64 durationMs)
{
    if (m_row < 0 && !m_parts.queues.roomPlays() && durationMs - positionMs <= aheadMs && m_parts.engine.isPlaying())
        prepare();
}

bool GaplessNext::follows() const
{
    return m_row >= 0 && !m_parts.engine.nextSource().isEmpty();
}

void GaplessNext::setHeld(bool held)
{
    m_held = held;
    if (held)
        forget();
}

void GaplessNext::forget()
{
    if (m_row >= 0)
        drop();
}

void GaplessNext::drop()
{
    m_parts.engine.clearNext();
    m_row = -1;
}

// Only a next song whose audio is at hand is handed over.
void GaplessNext::prepare()
{
    PlayQueue &queue = m_parts.queues.active();
    if (m_held || m_parts.queues.roomPlays() || !m_parts.engine.hasSource() || queue.isEmpty()
        || queue.currentRow() < 0 || !m_parts.streamer.failure().isEmpty()) {
        drop();
        return;
    }
    const int next = queue.nextRow(PlayOrder::Reason::SongEnded);
    if (next < 0) {
        drop();
        return;
    }
    const QString path = audioCacheFile(queue.at(next));
    if (!QFile::exists(path)) {
        drop();
        return;
    }
    m_parts.engine.setNextFile(path);
    m_row = next;
}

void GaplessNext::advanced()
{
    const PlayQueue &queue = m_parts.queues.active();
    const int row = m_row;
    if (!queue.isRow(row) || m_parts.engine.source() != QUrl::fromLocalFile(audioCacheFile(queue.at(row)))) {
        m_row = -1;
        Q_EMIT lost();
        return;
    }
    Q_EMIT tookOver(row);
}
