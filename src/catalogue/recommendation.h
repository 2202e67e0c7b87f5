// The home page's catalogue: hot songs, featured playlists and one playlist's tracks, kept as lists for QML.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>

class HttpGetRequester;

class Recommendation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList topSongsQml READ topSongsQml NOTIFY topSongsChanged)
    Q_PROPERTY(QVariantList topPlaylistsQml READ topPlaylistsQml NOTIFY topPlaylistsChanged)
    Q_PROPERTY(QVariantList playlistTracksQml READ playlistTracksQml NOTIFY playlistTracksChanged)
    // The playlist whose tracks playlistTracksQml holds: a page compares it with the playlist it shows, so that it
    // never offers another playlist's tracks as its own.
    Q_PROPERTY(QString playlistTracksId READ playlistTracksId NOTIFY playlistTracksChanged)

public:
    explicit Recommendation(QObject *parent = nullptr);

    QVariantList topSongsQml() const { return m_topSongs; }
    QVariantList topPlaylistsQml() const { return m_topPlaylists; }
    QVariantList playlistTracksQml() const { return m_playlistTracks; }
    QString playlistTracksId() const { return m_playlistTracksId; }

    Q_INVOKABLE void fetchTopSongs();
    Q_INVOKABLE void fetchTopPlaylists();
    Q_INVOKABLE void refreshTopPlaylists();
    Q_INVOKABLE void fetchPlaylistTracks(const QString &globalCollectionId);

    QString secondsToMinutesSeconds(int seconds) const;

Q_SIGNALS:
    void topSongsChanged();
    void topPlaylistsChanged();
    void playlistTracksChanged();
    // The tracks of this playlist could not be had (network failure, time-out or an unreadable answer).
    void playlistTracksFailed(const QString &globalCollectionId);

private Q_SLOTS:
    void onTopSongsData(const QByteArray &data);
    void onTopPlaylistsData(const QByteArray &data);
    void onPlaylistTracksData(const QByteArray &data);
    void onPlaylistTracksFailed();

private:
    // One requester per kind: a new request supersedes an unfinished one of its own kind only.
    HttpGetRequester *m_songsRequester;
    HttpGetRequester *m_playlistsRequester;
    HttpGetRequester *m_tracksRequester;
    QVariantList m_topSongs;
    QVariantList m_topPlaylists;
    QVariantList m_playlistTracks;
    QString m_playlistTracksId;
    // The requester reports only its newest request, so an answer always belongs to this id.
    QString m_requestedTracksId;
};
