// The generated demo catalogue: singers, albums, songs with their scores and lyrics, featured and user playlists.
#pragma once

#include "coverart.h"
#include "songcomposer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct DemoAlbum
{
    int id = 0;
    QString name;
    int singer = 0;
    int year = 2020;
};

struct DemoSong
{
    int index = 0;
    QString hash; // 32 upper-case hex digits, the song's identifier towards the player
    QString title;
    QList<int> singers;
    int album = 0;
    bool english = false;
    qint64 playCount = 0;
    QString lyricId;
    QString lyricAccessKey;
    SongScore score;

    qint64 lengthMs() const { return score.lengthMs; }
    QString coverKey() const { return QStringLiteral("song-%1").arg(index); }
};

struct DemoPlaylist
{
    QString id; // global collection id
    int specialId = 0;
    QString name;
    QString intro;
    qint64 playCount = 0;
    QStringList tags;
    QList<int> songs; // song indexes
    qint64 ownerUserId = 0; // 0 for the public featured playlists

    QString coverKey() const { return QStringLiteral("playlist-") + id; }
};

struct FeaturedCategory
{
    QString id;
    QString name;
    QList<DemoPlaylist> playlists;
};

struct DemoSuggestion
{
    QString hint;
    qint64 hot = 0;
};

class DemoCatalogue
{
public:
    // withToneSongs: two test songs more, one tone per second for six minutes (A5 and E5), for measuring how
    // closely players sound together.
    explicit DemoCatalogue(bool withToneSongs = false);
    static constexpr qint64 toneSongLengthMs = 6 * 60 * 1000;

    const QList<DemoSong> &songs() const { return m_songs; }
    // The tone-per-second test songs, when the catalogue has them (the last songs of the list).
    QList<DemoSong> toneSongs() const { return m_songs.mid(m_songs.size() - m_toneSongCount); }
    const DemoSong *songByHash(const QString &hash) const;
    const DemoSong *songByLyricId(const QString &lyricId) const;
    QString singerNames(const DemoSong &song, const QString &separator) const;
    QStringList singerNameList(const DemoSong &song) const;
    const DemoAlbum &album(const DemoSong &song) const { return m_albums[song.album]; }

    // The hot list: every song, most played first.
    QList<const DemoSong *> topSongs() const;
    const QList<FeaturedCategory> &categories() const { return m_categories; }
    const FeaturedCategory *category(const QString &id) const;

    // A featured playlist, or one of a user's playlists (ownerUserId set).
    std::optional<DemoPlaylist> playlist(const QString &globalCollectionId) const;
    QList<DemoPlaylist> userPlaylists(qint64 userId) const;

    // Songs whose title, singer or album contains the keyword (letter case ignored): title hits first.
    QList<const DemoSong *> search(const QString &keyword) const;
    QList<DemoSuggestion> suggest(const QString &keyword, int limit) const;
    QStringList hotKeywords() const;

    QString krcLyric(const DemoSong &song) const;

    static CoverStyle coverStyle(const QString &coverKey);
    static constexpr int userPlaylistCount = 48;

private:
    void buildSongs();
    void buildFeaturedPlaylists();
    void buildToneSongs();
    DemoPlaylist userPlaylist(qint64 userId, int number) const;

    QStringList m_singers;
    QList<DemoAlbum> m_albums;
    QList<DemoSong> m_songs;
    qsizetype m_toneSongCount = 0;
    QList<FeaturedCategory> m_categories;
};
