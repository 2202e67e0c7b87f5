// Every name the player gives a file in the cache directory. Each stays a single entry of that directory, holds no
// control character, fits the file system's name length with room for the temporary file written beside it, and no
// song's or playlist's cache takes the name of one of the player's own files.
#pragma once

#include <QString>
#include <QStringList>

namespace CacheFiles {

// The player's own files in the cache directory.
inline constexpr char queueCache[] = "playlist_cache.json";
inline constexpr char lyricsConfig[] = "lyrics_config.json";
inline constexpr char userDetailCache[] = "user_detail_cache.json";
inline constexpr char playlistsCache[] = "playlists_cache.json";
inline constexpr char favouritesFile[] = "favourites.json";
inline constexpr char playHistoryFile[] = "play_history.json";
inline constexpr char lyricOffsetsFile[] = "lyric_offsets.json";

// The longest name most file systems take, in UTF-8 bytes (NTFS counts UTF-16 units, never more than these).
inline constexpr int fileSystemNameBytes = 255;
// A download writes beside its file under the name plus ".<n>.part" (n up to 20 digits), a whole-file save under
// the name plus ".XXXXXX"; names are kept short enough for both.
inline constexpr int maxNameBytes = fileSystemNameBytes - 26;

// The path of a name inside the cache directory.
QString path(const QString &name);

// "<title>-<singer>.mp3". Path separators and control characters become '_'; a name too long is cut and given a
// short hash of the whole name, so that two long names stay apart.
QString audioName(const QString &title, const QString &singername);

// "<singer> - <title><extension>" ("<title><extension>" without a singer) for a song saved into the music folder: one
// name inside that folder whatever the texts hold. Path separators, control characters and the characters Windows
// refuses become '_'; characters that reorder text go, and so do dots and spaces at either end, so that no name is
// hidden, "." or "..", or reads as another.
QString savedSongName(const QString &singername, const QString &title, const QString &extension);

// "lyrics_<hash>.json"; empty (the song has no lyric cache file) for a hash with a path separator or a control
// character, or one that would name one of the player's own files.
QString lyricName(const QString &songhash);

// "playlist_<id>.json"; empty for an id that is not plain ASCII letters, digits, '_' and '-', or that would name one of
// the player's own files.
QString playlistName(const QString &globalCollectionId);

// Where a download collects an audio cache file until the whole song has arrived: "<cache file>.<n>.part", n counting
// the downloads of this run.
QString partialDownloadPath(const QString &cachePath);

// Removes what downloads cut off by an earlier run left behind: the files "<audio cache file>.<n>.part" directly in
// the cache directory, nothing else. Only the first call for a directory in a process does so: later ones (a second
// manager in a test or a tool) must not take away the files that this run's downloads are writing. Returns how many
// went.
int removeLeftoverDownloads();

// Removes what whole-file writes cut off by a killed run left beside their files: "<name>.XXXXXX" (six letters or
// digits, the temporary name of an atomic save) directly in the directory, where <name> matches one of the wildcard
// patterns, and only when it has not changed for a minute, so that a save under way is left alone. Returns how many
// went.
int removeAbandonedWrites(const QString &directory, const QStringList &namePatterns);

} // namespace CacheFiles
