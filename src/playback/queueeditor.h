// The user's changes to the queue that plays: a song added at the end or right after the current one, a row
// removed, the queue cleared. The user's own queue is saved after each change with how far its song has played;
// the room's mirror is the room's own and is never saved.
#pragma once

#include "queue/playqueue.h"
#include "queue/songinfo.h"

#include <QObject>

class PlayProgress;
class PlayQueues;

class QueueEditor : public QObject
{
    Q_OBJECT

public:
    QueueEditor(PlayQueues &queues, const PlayProgress &progress, QObject *parent = nullptr);

    // A song whose hash is queued already is not added again.
    void append(const SongInfo &song);
    // Always into the user's own queue.
    void insertNext(const SongInfo &song);
    // The song that plays stays current: its row follows it when an earlier one goes.
    void remove(int row);
    // In the user's own queue: the moved song keeps its place as the current song.
    void move(int from, int to);
    // From the user's own queue; when the current song was among them, the caller chooses what plays instead.
    PlayQueue::Removal removeRows(const QList<int> &rows);
    void clear();
    // 播放全部: the user's own queue becomes these songs (a repeated song hash once), none current yet; saved once.
    void replaceAll(const QList<SongInfo> &songs);
    // The user's queue into the queue cache file.
    void save() const;

Q_SIGNALS:
    // The user's queue, or the one that plays, changed.
    void changed();
    void roomQueueChanged();
    void currentRowChanged(int row);

private:
    void changedAndSaved();
    void logQueue() const;

    PlayQueues &m_queues;
    const PlayProgress &m_progress;
};
