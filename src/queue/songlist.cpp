#include "songlist.h"
#include "player/playbacklog.h"

#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "songjson.h"
#include "player/wholefilewrite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

const QString songsKey = QStringLiteral("songs");

} // namespace

SongList::SongList(const QString &fileName, int capacity, QObject *parent)
    : QObject(parent)
    , m_fileName(fileName)
    , m_capacity(capacity)
{
    load();
}

QString SongList::filePath() const
{
    return CacheFiles::path(m_fileName);
}

void SongList::load()
{
    QFile file(filePath());
    QList<SongInfo> songs;
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object().value(songsKey).toArray();
        for (const QJsonValue &element : stored) {
            const SongInfo song = songFromJson(element.toObject());
            if (!song.songhash.isEmpty() && indexOfSongHash(songs, song.songhash) < 0 && songs.size() < m_capacity)
                songs.append(song);
        }
    }
    m_songs = songs;
    changed();
}

void SongList::remove(const QString &songhash)
{
    const int index = indexOfSongHash(m_songs, songhash);
    if (index < 0)
        return;
    m_songs.removeAt(index);
    save();
    changed();
}

void SongList::clear()
{
    if (m_songs.isEmpty())
        return;
    m_songs.clear();
    save();
    changed();
}

void SongList::putFirst(const SongInfo &song)
{
    if (song.songhash.isEmpty())
        return;
    const int index = indexOfSongHash(m_songs, song.songhash);
    if (index >= 0)
        m_songs.removeAt(index);
    m_songs.prepend(song);
    while (m_songs.size() > m_capacity)
        m_songs.removeLast();
    save();
    changed();
}

void SongList::changed()
{
    m_shown.clear();
    m_hashes.clear();
    for (const SongInfo &song : std::as_const(m_songs)) {
        m_shown.append(songToShownMap(song));
        m_hashes.append(song.songhash);
    }
    Q_EMIT songsChanged();
}

void SongList::save() const
{
    Platform::ensureCacheDirectory();
    QJsonArray stored;
    for (const SongInfo &song : m_songs) {
        // A play URL expires; the song asks for a fresh one when it is played again.
        SongInfo kept = song;
        kept.url.clear();
        stored.append(songToJson(kept));
    }
    const QByteArray content = QJsonDocument(QJsonObject { { songsKey, stored } }).toJson(QJsonDocument::Compact);
    if (Playback::writeWholeFile(filePath(), content) != Playback::WholeFileWrite::Written)
        qCWarning(lcPlayback) << "无法保存歌曲列表:" << filePath();
}
