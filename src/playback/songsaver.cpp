/*
 * Copies the current song from the audio cache into the music folder under a readable name. A song
 * already cached is saved at once; another waits in m_waiting until the player's audioCached
 * signal names its cache file. Both ways end in save(), which looks for an earlier copy, writes a
 * temporary file and renames it into place. The cache path serves as the song's identity
 * throughout, and the outcome is told by signals.
 */
#include "songsaver.h"

#include "player/audioformat.h"
#include "platform/cachefilenames.h"
#include "player/playbacklog.h"
#include "playlistmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QByteArray headOf(const QString &path)
{
    // A file that cannot be opened gives an empty head, the same as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(AudioFormat::headBytes) : QByteArray();
}

bool sameContents(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Comparing sizes first spares reading two songs of different length, and lets the loop below
    // follow the end of the first file alone.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        // An empty chunk before the end means a failed read, which counts as different; without
        // this check the loop might never end.
        const QByteArray chunk = first.read(1 << 20);
        if (chunk.isEmpty() || chunk != second.read(chunk.size()))
            return false;
    }
    return true;
}

// "<stem> (<copy>)<extension>" for every copy but the first.
QString numbered(const QString &name, const QString &extension, int copy)
{
    if (copy == 1)
        return name;
    // The name must end with the extension: "Song.mp3" with ".mp3" and copy 2 loses four
    // characters and becomes "Song (2).mp3".
    return name.chopped(extension.size()) + QStringLiteral(" (%1)").arg(copy) + extension;
}

// A whole copy beside the song's future name, so that a full disk or a killed process leaves no half song under a
// name of the music folder.
bool copyToTemporary(const QString &from, QTemporaryFile &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly) || !to.open())
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || to.write(chunk) != chunk.size())
            return false;
    }
    // Written bytes may still sit in the buffer, so a full disk can show only at this flush.
    return to.flush() && to.error() == QFileDevice::NoError;
}

constexpr int maxCopies = 999;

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

QStringList SongSaver::savedNamePatterns()
{
    return { QStringLiteral("*.mp3"), QStringLiteral("*.flac"), QStringLiteral("*.ogg"), QStringLiteral("*.m4a"),
        QStringLiteral("*.wav") };
}

void SongSaver::saveCurrentSong()
{
    if (m_playlist->currentIndex() < 0 || m_playlist->currentSongHash().isEmpty()) {
        Q_EMIT failed(tr("没有正在播放的歌曲"));
        return;
    }
    SongInfo song;
    song.title = m_playlist->currentTitle();
    song.singername = m_playlist->currentsingername();
    song.songhash = m_playlist->currentSongHash();
    const QString cachePath = audioCacheFile(song);
    if (QFile::exists(cachePath)) {
        save(song, cachePath);
        return;
    }
    // Asking again for a song that waits already adds no second entry, so it is saved once, but
    // the signal is still sent.
    if (std::none_of(m_waiting.cbegin(), m_waiting.cend(),
            [&](const SongInfo &waiting) { return audioCacheFile(waiting) == cachePath; }))
        m_waiting << song;
    Q_EMIT waiting(song.title);
}

void SongSaver::onAudioCached(const QString &cachePath)
{
    // Runs backwards because takeAt shifts the entries behind it. The entry is gone before save()
    // starts, so a failed save is not tried again.
    for (qsizetype i = m_waiting.size() - 1; i >= 0; --i) {
        if (audioCacheFile(m_waiting[i]) == cachePath)
            save(m_waiting.takeAt(i), cachePath);
    }
}

// Two songs never share a file: a name taken by another song's bytes passes to "<name> (2)", "<name> (3)" and so
// on; one that holds this song's bytes already is where it was saved before.
void SongSaver::save(const SongInfo &song, const QString &cachePath)
{
    const QString directory = musicDirectory();
    // The extension comes from the first bytes of the audio, not from the name of the cache file.
    const QString extension = AudioFormat::extensionOf(headOf(cachePath));
    const QString name = CacheFiles::savedSongName(song.singername, song.title, extension);
    const auto pathOf = [&](int copy) { return directory + QLatin1Char('/') + numbered(name, extension, copy); };
    for (int copy = 1; copy <= maxCopies && QFileInfo(pathOf(copy)).exists(); ++copy) {
        if (sameContents(pathOf(copy), cachePath)) {
            qCDebug(lcPlayback) << "歌曲已保存过:" << pathOf(copy);
            Q_EMIT alreadySaved(song.title, pathOf(copy));
            return;
        }
    }
    // Lying in the target's own folder, the temporary file can be renamed without copying across
    // file systems. It is created only when opened, hence mkpath first.
    QTemporaryFile temporary(pathOf(1) + QStringLiteral(".XXXXXX"));
    if (QDir().mkpath(directory) && copyToTemporary(cachePath, temporary)) {
        // A rename never replaces a file: a name taken meanwhile passes on to the next.
        for (int copy = 1; copy <= maxCopies; ++copy) {
            // exists() follows links and is false for a dangling one, so links are checked
            // separately and count as taken.
            if (!QFileInfo(pathOf(copy)).isSymLink() && !QFileInfo::exists(pathOf(copy))
                && temporary.rename(pathOf(copy))) {
                // After the rename the object still refers to the file and would delete the saved
                // song on destruction.
                temporary.setAutoRemove(false);
                qCDebug(lcPlayback) << "歌曲已保存:" << pathOf(copy);
                Q_EMIT saved(song.title, pathOf(copy));
                return;
            }
        }
    }
    qCWarning(lcPlayback) << "保存歌曲失败:" << pathOf(1);
    Q_EMIT failed(tr("《%1》保存失败").arg(song.title));
}
