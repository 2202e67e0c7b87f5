// Plays a listen-together room's songs on this computer's player: the room's playback (RoomPlayback) borrows the
// engine through it, and it switches the player between the user's queue and the room's. A room song streams
// without writing the audio cache, starts where the room stands, and plays or pauses as the room says.
#pragma once

#include "playerparts.h"

#include "together/roomplayback.h"

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>

class AudioCacheDownload;
class QueuePlayback;

class RoomPlayer : public QObject, private TogetherHost
{
    Q_OBJECT

public:
    RoomPlayer(const PlayerParts &parts, QueuePlayback &queuePlayback, QObject *parent = nullptr);

    bool isActive() const;
    // Into a room: the room's queue plays, and no row of it until the room names its song. Out of one: the user's
    // queue comes back with its current song loaded paused; without one, nothing of the room's song stays.
    // False when the player was there already.
    bool setActive(bool active);

    void sync(const QJsonArray &list);
    void setSeekFraction(double fraction) { m_roomPlayback.setSeekFraction(fraction); }
    // Starts the room's song, while in a room.
    void play(const SongInfo &song);
    void setRoomPlaying(bool playing) { m_roomPlayback.setRoomPlaying(playing); }
    // The player could not play the room's song: it waits, paused, for the room to name its song again.
    void playerFailed() { m_roomPlayback.playerFailed(); }
    // What follows the room's events (RoomLink wires them).
    RoomPlayback &playback() { return m_roomPlayback; }

Q_SIGNALS:
    void currentIndexChanged(int row);
    void currentSongChanged();
    void roomQueueChanged();

private:
    void stopTogetherPlayer() override;
    void openTogetherSource(const QUrl &source, double seekFraction) override;
    void setTogetherPlaying(bool playing) override;
    void showTogetherSong(int index, const QString &cover) override;
    void togetherQueueChanged() override;
    void fetchTogetherSongUrl(const QString &songhash, Completion completion) override;
    void fetchTogetherLyric(const QString &songhash, Completion completion) override;
    void showTogetherLyric(const QString &lyric) override;
    void startStream(AudioCacheDownload *download, const QUrl &source);

    const PlayerParts m_parts;
    QueuePlayback &m_queuePlayback;
    RoomPlayback m_roomPlayback;
    double m_fraction = 0; // where the room's song starts, for the stream being opened
    bool m_wantsPlay = false;
};
