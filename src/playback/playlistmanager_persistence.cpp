// Saving the normal queue with the current song and position, and reading it back at start.
#include "playlistmanager.h"
#include "player/playbacklog.h"

#include "player/playbackengine.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "queue/songjson.h"
#include "player/wholefilewrite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString PlaylistManager::getPlaylistCachePath() const
{
    return CacheFiles::path(QString::fromLatin1(CacheFiles::queueCache));
}

void PlaylistManager::savePlaylistToCache()
{
    Platform::ensureCacheDirectory();
    QJsonArray songs;
    for (const SongInfo &song : std::as_const(m_playlist))
        songs.append(songToJson(song));
    // In together mode the index and position belong to the room's queue; the normal queue's own index waits in
    // m_savedNormalIndex, and its position is not known any more.
    const bool normal = m_type == NORMAL;
    const QJsonObject root { { QStringLiteral("playlist"), songs },
        { QStringLiteral("currentIndex"), normal ? m_currentIndex : m_savedNormalIndex },
        { QStringLiteral("percent"), normal ? double(m_percent) : 0.0 } };

    // Written beside the old file and renamed over it, so a crash or a full disk mid-save keeps the previous queue.
    const QString path = getPlaylistCachePath();
    if (Playback::writeWholeFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact))
        != Playback::WholeFileWrite::Written) {
        qCWarning(lcPlayback) << "无法写入播放列表缓存:" << path;
        return;
    }
    qCDebug(lcPlayback) << "播放列表已缓存，共" << m_playlist.size() << "首歌曲";
}

void PlaylistManager::loadPlaylistFromCache()
{
    QFile file(getPlaylistCachePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcPlayback) << "无播放列表缓存文件，跳过加载";
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QJsonArray songs;
    int index = -1;
    double fraction = 0;
    if (document.isObject()) {
        const QJsonObject root = document.object();
        songs = root.value(QStringLiteral("playlist")).toArray();
        const QJsonValue storedIndex = root.value(QStringLiteral("currentIndex"));
        index = storedIndex.isDouble() ? storedIndex.toInt(-1) : -1;
        fraction = root.value(QStringLiteral("percent")).toDouble(0);
    } else if (document.isArray()) {
        songs = document.array();
    } else {
        qCWarning(lcPlayback) << "播放列表缓存格式错误";
        return;
    }

    m_playlist.clear();
    for (const QJsonValue &element : std::as_const(songs)) {
        if (element.isObject())
            m_playlist.append(songFromJson(element.toObject()));
    }
    Q_EMIT playlistUpdated();

    if (index < 0 || index >= m_playlist.size()) {
        m_currentIndex = -1;
        Q_EMIT currentIndexChanged(-1);
    } else {
        m_restorePercent = float(fraction);
        m_currentIndex = index;
        Q_EMIT currentIndexChanged(index);
        Q_EMIT currentSongChanged();
        qCDebug(lcPlayback) << "从缓存恢复播放: index=" << index << "percent=" << fraction;
    }
    qCDebug(lcPlayback) << "从缓存加载播放列表，共" << m_playlist.size() << "首歌曲";
}

bool PlaylistManager::isRestoringLastPlayback() const
{
    return m_restorePercent >= 0 || bool(m_restoreConnection);
}

void PlaylistManager::restoreLastPlayback()
{
    const float fraction = m_restorePercent;
    if (fraction < 0)
        return;
    m_restorePercent = -1.0f;
    if (m_currentIndex < 0 || m_currentIndex >= m_playlist.size()) {
        Q_EMIT lastPlaybackRestored();
        return;
    }
    const SongInfo song = m_playlist.at(m_currentIndex);
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    m_fetcher.lookUpLyric(&m_playlist, m_currentIndex, SongFetcher::Requester::Restore, ticket);
    extractDominantColor(song.union_cover);
    Q_EMIT currentIndexChanged(m_currentIndex);
    Q_EMIT currentSongChanged();

    leaveCurrentPlayback();
    m_engine->clear();
    // Paused where it was, once the stream has loaded.
    m_restoreConnection = connect(m_engine, &PlaybackEngine::loaded, this, [this] {
        m_engine->pause();
        setPausedState(true);
        disconnect(m_restoreConnection);
        Q_EMIT lastPlaybackRestored();
    });
    m_restoreFraction = fraction;
    const QString path = audioCachePath(song);
    if (QFile::exists(path)) {
        m_engine->playFile(path, false);
        if (fraction > 0 && fraction < 1)
            m_engine->seekFraction(double(fraction));
        return;
    }
    if (!song.url.isEmpty()) {
        streamSong(song, StreamStart::Restore);
        return;
    }
    m_fetcher.lookUpSongUrl(&m_playlist, song.songhash, SongFetcher::Requester::Restore, ticket,
        [this, song](int, const QString &url) {
            SongInfo withUrl = song; // the URL is not stored in the queue
            withUrl.url = url;
            streamSong(withUrl, StreamStart::Restore);
        });
}
