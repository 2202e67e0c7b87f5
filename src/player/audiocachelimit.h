// Keeps the cached song audio within the size the user allows: when a download completes, the songs played least
// recently go first. A cached song's last play is its file's modification time: the time its download completed, and
// then whenever the song has been heard (as for the play history), so it survives restarts without a file of its own.
// A song downloaded ahead of its turn that has not played yet carries notPlayedYet(), older than any play, so that it
// goes before songs heard; it gets the time when it starts playing.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class AudioCacheLimit
{
public:
    // The files the player is using now (the song playing); they are never removed.
    using FilesInUse = std::function<QStringList()>;

    static constexpr qint64 defaultLimitMB = 2048;

    explicit AudioCacheLimit(FilesInUse filesInUse);

    // The largest limit a stored setting may name (1 TiB); a larger one is damaged and reads as the default.
    static constexpr qint64 maximumLimitMB = 1024 * 1024;
    static constexpr qint64 bytesPerMB = 1024 * 1024;

    // KORVEL_CACHE_LIMIT_MB, else the setting "audioCacheLimitMB", else 2048; in bytes (1 MB = 1024 × 1024 bytes).
    static qint64 limitBytes();
    // The setting alone, in MB: 2048 when it is missing or out of range.
    static qint64 storedLimitMB();
    static void storeLimitMB(qint64 megabytes);
    // Whether KORVEL_CACHE_LIMIT_MB overrides the setting.
    static bool limitFromEnvironment();
    // The cached songs' bytes now.
    static qint64 cachedBytes();

    // The song of this audio cache file has been heard; a file still being downloaded gets the time once it is
    // complete.
    void markPlayed(const QString &audioPath);
    // The song of this file has started playing: one downloaded ahead that had not played yet is played from now.
    void playingStarted(const QString &audioPath);

    // Why a song was downloaded: to play it now (or it played while it arrived), or ahead of its turn while another
    // played, and it has not played yet.
    enum class Fetched { ToPlay, Ahead };
    // The modification time of a song downloaded ahead that has not played yet.
    static QDateTime notPlayedYet();

    // A download has put its complete file in place: removes least recently played cached songs until the total is
    // within the limit; an empty path (nothing written) changes nothing. Returns the names removed. A song fetched
    // ahead that has not played gets notPlayedYet().
    QStringList downloadCompleted(const QString &audioPath, Fetched fetched = Fetched::ToPlay);

    // Removes least recently played cached songs until the total is within the limit (after the limit changed).
    QStringList enforce();
    // Removes every cached song the limit's rule may remove: all but the song playing and songs downloading.
    QStringList clear();

private:
    QStringList trimTo(qint64 limit);
    QDateTime nextMark();
    bool setPlayedTime(const QString &audioPath, const QDateTime &time) const;

    FilesInUse m_filesInUse;
    QHash<QString, QDateTime> m_pendingMarks;
    QDateTime m_lastMark;
};
