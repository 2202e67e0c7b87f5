/*
 * Applies edits to one of two queues, the user's own or the room's mirror, and tells listeners
 * through signals. Appending, removing one row and clearing act on whichever queue plays; the
 * other edits go to the user's own even while the room plays. The queue changes first, is saved
 * next and signalled last, so a listener reads the finished state. An edit the queue turns down
 * ends before both.
 */
#include "queueeditor.h"

#include "player/playbacklog.h"
#include "player/playprogress.h"
#include "queue/playqueues.h"
#include "queue/queuesaver.h"

QueueEditor::QueueEditor(PlayQueues &queues, const PlayProgress &progress, QObject *parent)
    : QObject(parent)
    , m_queues(queues)
    , m_progress(progress)
{ }

void QueueEditor::save() const
{
    // In together mode the position belongs to the room's song; the user's own song's is not known any more.
    QueueSaver::save(m_queues.local(), m_queues.roomPlays() ? 0.0 : double(m_progress.fraction()));
}

void QueueEditor::changedAndSaved()
{
    if (!m_queues.roomPlays())
        save();
    Q_EMIT changed();
}

void QueueEditor::logQueue() const
{
    qCDebug(lcPlaybackQueue) << "当前歌曲列表:";
    const QList<SongInfo> &songs = m_queues.active().songs();
    for (int i = 0; i < songs.size(); ++i)
        qCDebug(lcPlaybackQueue) << i + 1 << songs.at(i).title;
}

void QueueEditor::append(const SongInfo &song)
{
    if (!m_queues.active().append(song))
        return;
    logQueue();
    if (m_queues.roomPlays())
        Q_EMIT roomQueueChanged();
    else
        changedAndSaved();
}

void QueueEditor::insertNext(const SongInfo &song)
{
    if (!m_queues.local().insertNext(song))
        return;
    save();
    Q_EMIT changed();
}

void QueueEditor::remove(int row)
{
    PlayQueue &queue = m_queues.active();
    if (!queue.isRow(row))
        return;
    // Compared before the removal shifts rows: with row 3 current, removing row 1 or 3 signals,
    // removing row 5 does not. The current row itself counts, since its song goes even if the
    // number stays.
    const bool currentMoved = row <= queue.currentRow();
    queue.removeRow(row);
    changedAndSaved();
    if (currentMoved)
        Q_EMIT currentRowChanged(queue.currentRow());
}

void QueueEditor::move(int from, int to)
{
    PlayQueue &queue = m_queues.local();
    // Kept for comparison: with row 2 current, moving row 0 to 4 makes it row 1.
    const int current = queue.currentRow();
    if (!queue.moveRow(from, to))
        return;
    save();
    Q_EMIT changed();
    if (queue.currentRow() != current && !m_queues.roomPlays())
        Q_EMIT currentRowChanged(queue.currentRow());
}

PlayQueue::Removal QueueEditor::removeRows(const QList<int> &rows)
{
    PlayQueue &queue = m_queues.local();
    const int current = queue.currentRow();
    const PlayQueue::Removal removal = queue.removeRows(rows);
    if (removal.removed == 0)
        return removal;
    save();
    Q_EMIT changed();
    // A removed current song is left to the caller to announce, and the room's row must not be
    // overwritten by this queue's.
    if (!removal.currentRemoved && !m_queues.roomPlays() && queue.currentRow() != current)
        Q_EMIT currentRowChanged(queue.currentRow());
    return removal;
}

void QueueEditor::clear()
{
    m_queues.active().clear();
    changedAndSaved();
    Q_EMIT currentRowChanged(-1);
}

void QueueEditor::replaceAll(const QList<SongInfo> &songs)
{
    const int count = m_queues.local().replaceWithNoneCurrent(songs);
    qCDebug(lcPlayback) << "播放全部：播放列表换成" << count << "首歌曲";
    save();
    Q_EMIT changed();
    Q_EMIT currentRowChanged(-1);
}
