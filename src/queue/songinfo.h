#pragma once

#include "player/audiocache.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <algorithm>

// One song of a play queue. QML reads and writes the fields; nothing notifies, the queue signals instead.
struct SongInfo
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString songhash MEMBER songhash)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString singername MEMBER singername)
    Q_PROPERTY(QString union_cover MEMBER union_cover)
    Q_PROPERTY(QString album_name MEMBER album_name)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString lyric MEMBER lyric)
    Q_PROPERTY(QString added_by_nickname MEMBER added_by_nickname)
    Q_PROPERTY(QString added_by_avatar MEMBER added_by_avatar)

public:
    QString title;
    QString songhash;          // the service's song id: request key, cache key, duplicate test
    QString url;               // play URL, empty until the song-URL request answered
    QString singername;
    QString union_cover;       // http(s) URL, "qrc:/" resource or local path
    QString album_name;
    QString duration;          // display text, as the caller gave it
    QString lyric;             // decoded KRC text once known; kept for the run: at most one lyric per queue entry
    QString added_by_nickname; // together queue only
    QString added_by_avatar;   // together queue only
};
Q_DECLARE_METATYPE(SongInfo)

// A song of the six texts that pages hand over; no URL, lyric or room fields yet.
inline SongInfo makeSongInfo(const QString &title, const QString &songhash, const QString &singername,
    const QString &union_cover, const QString &album_name, const QString &duration)
{
    SongInfo song;
    song.title = title;
    song.songhash = songhash;
    song.singername = singername;
    song.union_cover = union_cover;
    song.album_name = album_name;
    song.duration = duration;
    return song;
}

// The position of the first song of the queue with this hash, or -1.
inline int indexOfSongHash(const QList<SongInfo> &queue, const QString &songhash)
{
    const auto found = std::find_if(
        queue.cbegin(), queue.cend(), [&songhash](const SongInfo &song) { return song.songhash == songhash; });
    return found == queue.cend() ? -1 : int(found - queue.cbegin());
}

// Where the song's audio is cached.
inline QString audioCacheFile(const SongInfo &song)
{
    return AudioCache::fileFor(song.title, song.singername);
}
