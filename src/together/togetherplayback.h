// Together-mode playback: the room's song list mirrored into the together queue, the room's song started at the
// room's position, and the play state the room dictates. It borrows the player through TogetherHost, the few calls
// it needs of the engine, and never writes the audio or lyric caches.
#pragma once

#include "queue/playqueue.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>

#include <functional>

class TogetherHost
{
public:
    using Completion = std::function<void(const QString &)>;

    virtual ~TogetherHost() = default;

    // Stops the player with an empty source; nothing pending of an earlier song may touch it afterwards.
    virtual void stopTogetherPlayer() = 0;
    // Gives the player this source without writing any cache; the fraction (0: none) is applied once this very
    // source has loaded, never to another.
    virtual void openTogetherSource(const QUrl &source, double seekFraction) = 0;
    virtual void setTogetherPlaying(bool playing) = 0;
    // Makes queue position index the current song: index, title, cover colour.
    virtual void showTogetherSong(int index, const QString &cover) = 0;
    virtual void togetherQueueChanged() = 0;
    virtual void showTogetherLyric(const QString &lyric) = 0;
    virtual void fetchTogetherSongUrl(const QString &songhash, Completion completion) = 0;
    virtual void fetchTogetherLyric(const QString &songhash, Completion completion) = 0;
};

class TogetherPlayback
{
public:
    TogetherPlayback(TogetherHost &host, PlayQueue &queue);

    // Together mode begins: no row of the queue is the room's song until the room names it.
    void enter();
    // Together mode ends: a pending start or seek never reaches a later song.
    void leave();

    // The room's song list; the current song keeps its row by hash. Gives the new current row.
    int sync(const QJsonArray &list);
    void setSeekFraction(double fraction) { m_seekFraction = fraction; }
    double seekFraction() const { return m_seekFraction; }
    // Starts the room's song, from the fraction set before (0: its start); gives its row, the new current row.
    int play(const SongInfo &song) { return start(song, true); }
    // Starts the room's song at fraction (0: its start), playing there or paused; gives its row.
    int play(const SongInfo &song, double fraction, bool playing)
    {
        m_seekFraction = fraction;
        return start(song, playing);
    }
    void setRoomPlaying(bool playing);
    // The player could not play the room's song: it waits, paused, for the room to name its song again.
    void playerFailed();

    bool isWaitingForUrl() const { return m_waitingForUrl; }

    static SongInfo songFromServer(const QJsonObject &entry);

private:
    int start(const SongInfo &song, bool playing);
    int appendSong(const SongInfo &song);
    void startAt(int index, const SongInfo &song);
    void startSource(const QUrl &source);
    void fetchUrlAndStart(int index, const QString &songhash);
    void fetchLyric(const QString &songhash);
    bool isStillCurrent(quint64 start, int index, const QString &songhash) const;
    double takeSeekFraction();

    TogetherHost &m_host;
    PlayQueue &m_queue;
    double m_seekFraction = 0;
    bool m_roomPlaying = true;
    bool m_waitingForUrl = false;
    // Counts starts, so that a late answer for a song the room has left is dropped.
    quint64 m_start = 0;
};
