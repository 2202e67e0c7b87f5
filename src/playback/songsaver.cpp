#include "songsaver.h"

#include "audioformat.h"
#include "platform/cachefilenames.h"
#include "playbacklog.h"
#include "playlistmanager.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QByteArray headOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(AudioFormat::headBytes) : QByteArray();
}

// Copied through a temporary file, so that a full disk leaves no half song in the music folder.
bool copyWhole(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

} // namespace

SongSaver::SongSaver(PlaylistManager *playlist, QObject *parent)
    : QObject(parent)
    , m_playlist(playlist)
{
    connect(m_playlist, &PlaylistManager::audioCached, this, &SongSaver::onAudioCached);
}

QString SongSaver::musicDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + QStringLiteral("/Korvel音乐");
}

void SongSaver::saveCurrentSong()
{
    if (m_playlist->currentIndex() < 0 || m_playlist->currentSongHash().isEmpty()) {
        Q_EMIT failed(QStringLiteral("没有正在播放的歌曲"));
        return;
    }
    SongInfo song;
    song.title = m_playlist->currentTitle();
    song.singername = m_playlist->currentsingername();
    song.songhash = m_playlist->currentSongHash();
    const QString cachePath = PlaylistManager::audioCachePath(song);
    if (QFile::exists(cachePath)) {
        save(song, cachePath);
        return;
    }
    if (std::none_of(m_waiting.cbegin(), m_waiting.cend(),
            [&](const SongInfo &waiting) { return PlaylistManager::audioCachePath(waiting) == cachePath; }))
        m_waiting << song;
    Q_EMIT waiting(song.title);
}

void SongSaver::onAudioCached(const QString &cachePath)
{
    for (qsizetype i = m_waiting.size() - 1; i >= 0; --i) {
        if (PlaylistManager::audioCachePath(m_waiting[i]) == cachePath)
            save(m_waiting.takeAt(i), cachePath);
    }
}

void SongSaver::save(const SongInfo &song, const QString &cachePath)
{
    const QString directory = musicDirectory();
    const QString name
        = CacheFiles::savedSongName(song.singername, song.title, AudioFormat::extensionOf(headOf(cachePath)));
    const QString target = directory + QLatin1Char('/') + name;
    if (!QDir().mkpath(directory) || !copyWhole(cachePath, target)) {
        qCWarning(lcPlayback) << "保存歌曲失败:" << target;
        Q_EMIT failed(QStringLiteral("《%1》保存失败").arg(song.title));
        return;
    }
    qCDebug(lcPlayback) << "歌曲已保存:" << target;
    Q_EMIT saved(song.title, target);
}
