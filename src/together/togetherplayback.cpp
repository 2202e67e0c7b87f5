#include "togetherplayback.h"
#include "player/playbacklog.h"

#include "net/serviceurl.h"
#include "queue/songjson.h"

#include <QFile>
#include <QJsonObject>

TogetherPlayback::TogetherPlayback(TogetherHost &host, PlayQueue &queue)
    : m_host(host)
    , m_queue(queue)
{ }

void TogetherPlayback::enter()
{
    ++m_start;
    m_queue.setCurrentRow(-1);
    m_seekFraction = 0;
    m_roomPlaying = true;
    m_waitingForUrl = false;
}

void TogetherPlayback::leave()
{
    enter();
}

SongInfo TogetherPlayback::songFromServer(const QJsonObject &entry)
{
    return songFromRoomEntry(entry);
}

int TogetherPlayback::sync(const QJsonArray &list)
{
    QList<SongInfo> songs;
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            continue;
        SongInfo song = songFromServer(entry.toObject());
        // A URL fetched for a song stays with it, so that a retry does not need to ask again.
        const int known = m_queue.rowOf(song.songhash);
        if (known >= 0 && !m_queue.at(known).url.isEmpty())
            song.url = m_queue.at(known).url;
        songs.append(song);
    }
    m_queue.replace(songs);
    m_host.togetherQueueChanged();
    return m_queue.currentRow();
}

int TogetherPlayback::appendSong(const SongInfo &song)
{
    m_queue.append(song);
    m_host.togetherQueueChanged();
    return m_queue.count() - 1;
}

int TogetherPlayback::start(const SongInfo &song, bool playing)
{
    ++m_start;
    m_roomPlaying = playing;
    m_waitingForUrl = false;
    int index = m_queue.rowOf(song.songhash);
    const bool known = index >= 0;
    if (!known) {
        index = appendSong(song);
    } else if (!song.url.isEmpty()) {
        m_queue.setUrl(song.songhash, song.url);
    }
    m_queue.setCurrentRow(index);
    m_host.stopTogetherPlayer();
    const QString cachePath = audioCacheFile(m_queue.at(index));
    // A song the room listed before may already have a cached copy from normal play; it is only read.
    if (known && QFile::exists(cachePath)) {
        qCDebug(lcPlayback) << "一起听 - 使用本地缓存:" << cachePath;
        startSource(QUrl::fromLocalFile(cachePath));
    } else if (!m_queue.at(index).url.isEmpty()) {
        startSource(QUrl(m_queue.at(index).url));
    } else {
        fetchUrlAndStart(index, song.songhash);
    }
    m_host.showTogetherSong(index, song.union_cover);
    fetchLyric(song.songhash);
    return index;
}

void TogetherPlayback::startSource(const QUrl &source)
{
    m_waitingForUrl = false;
    m_host.openTogetherSource(source, takeSeekFraction());
    m_host.setTogetherPlaying(m_roomPlaying);
}

double TogetherPlayback::takeSeekFraction()
{
    const double fraction = m_seekFraction;
    m_seekFraction = 0;
    return fraction;
}

bool TogetherPlayback::isStillCurrent(quint64 start, int index, const QString &songhash) const
{
    return start == m_start && index == m_queue.currentRow() && m_queue.isRow(index)
        && m_queue.at(index).songhash == songhash;
}

void TogetherPlayback::fetchUrlAndStart(int index, const QString &songhash)
{
    m_waitingForUrl = true;
    m_host.setTogetherPlaying(false);
    const quint64 start = m_start;
    m_host.fetchTogetherSongUrl(songhash, [this, start, index, songhash](const QString &url) {
        if (!isStillCurrent(start, index, songhash))
            return;
        const QString webUrl = Net::webUrlOrEmpty(url);
        if (webUrl.isEmpty()) {
            qCWarning(lcPlayback) << "一起听模式 - 无法获取歌曲URL，hash:" << songhash;
            m_waitingForUrl = false;
            m_seekFraction = 0;
            return;
        }
        m_queue.setUrl(songhash, webUrl);
        startSource(QUrl(webUrl));
    });
}

void TogetherPlayback::fetchLyric(const QString &songhash)
{
    const quint64 start = m_start;
    const int index = m_queue.currentRow();
    m_host.fetchTogetherLyric(songhash, [this, start, index, songhash](const QString &lyric) {
        if (lyric.isEmpty()) {
            qCWarning(lcPlayback) << "一起听模式 - 获取歌词失败";
            return;
        }
        qCDebug(lcPlayback) << "一起听模式 - 歌词获取成功，长度:" << lyric.size();
        if (isStillCurrent(start, index, songhash))
            m_host.showTogetherLyric(lyric);
    });
}

void TogetherPlayback::setRoomPlaying(bool playing)
{
    m_roomPlaying = playing;
    if (!m_waitingForUrl)
        m_host.setTogetherPlaying(playing);
}

void TogetherPlayback::playerFailed()
{
    ++m_start;
    m_seekFraction = 0;
    m_waitingForUrl = false;
    m_host.setTogetherPlaying(false);
}
