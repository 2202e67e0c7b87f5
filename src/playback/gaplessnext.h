// The next song of the play order, kept ready in the engine for a change without a gap: near the end of the song
// that plays, the next song's cached copy is handed to the engine, and once its sound has started it is told which
// row took over. A next song without a cached copy starts downloading ahead (its play URL first, where the queue has
// none) once the current song's audio from where it plays to its end is here, and its stream is handed over once its
// start has arrived. A song whose download broke off ends as a failure, never into the next song. Songs are fetched
// ahead only into the cache's free room. A song downloaded ahead has its lyric fetched ahead as well.
#pragma once

#include "playerparts.h"

#include <QObject>
#include <QSet>
#include <QString>

class GaplessNext : public QObject
{
    Q_OBJECT

public:
    // The next song is made ready this long before the current one ends.
    static constexpr qint64 aheadMs = 10000;
    // A next song without a cached copy starts downloading this long before the current one ends.
    static constexpr qint64 prefetchAheadMs = 30000;

    explicit GaplessNext(const PlayerParts &parts, QObject *parent = nullptr);

    // A position report of the song that plays, on the user's own queue: near its end the next song is made ready.
    void positionChanged(qint64 positionMs, qint64 durationMs);
    // At the current song's end: the next one follows without a gap, and takes over once its sound starts.
    bool follows() const;
    // The queue changed: what was made ready may no longer be the next song.
    void forget();
    // Another song plays: nothing is ready for it yet.
    void reset()
    {
        m_row = -1;
        m_noRoomFor.clear();
    }
    // The song could not play in this run: it is not fetched ahead again (its turn or a user's choice still tries it).
    void songFailed(const QString &songhash) { m_failedSongs.insert(songhash); }
    // Held, nothing is made ready (the music stops at this song's end), and what was is dropped.
    void setHeld(bool held);

Q_SIGNALS:
    // The sound of the song made ready has started: the row is the current song from now.
    void tookOver(int row);
    // The engine went on to a song that is no longer the next one of the queue.
    void lost();

private:
    void prepareInTime();
    void prepare();
    void prefetch(int row);
    bool cacheHasRoomAfter(const QString &songhash);
    void drop();
    void advanced();

    const PlayerParts m_parts;
    int m_row = -1;
    bool m_held = false;
    QString m_urlAskedFor; // the song hash whose play URL was asked for ahead last
    QSet<QString> m_failedSongs;
    QString m_noRoomFor; // the song hash the cache was found to have no room for, while it is the next
};
