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

public:
    explicit Recommendation(QObject *parent = nullptr);

    QVariantList topSongsQml() const { return m_topSongs; }
    QVariantList topPlaylistsQml() const { return m_topPlaylists; }
    QVariantList playlistTracksQml() const { return m_playlistTracks; }

    Q_INVOKABLE void fetchTopSongs();
    Q_INVOKABLE void fetchTopPlaylists();
    Q_INVOKABLE void refreshTopPlaylists();
    Q_INVOKABLE void fetchPlaylistTracks(const QString &globalCollectionId);

    QString secondsToMinutesSeconds(int seconds) const;

Q_SIGNALS:
    void topSongsChanged();
    void topPlaylistsChanged();
    void playlistTracksChanged();

private Q_SLOTS:
    void onTopSongsData(const QByteArray &data);
    void onTopPlaylistsData(const QByteArray &data);
    void onPlaylistTracksData(const QByteArray &data);

private:
    // One requester per kind: a new request supersedes an unfinished one of its own kind only.
    HttpGetRequester *m_songsRequester;
    HttpGetRequester *m_playlistsRequester;
    HttpGetRequester *m_tracksRequester;
    QVariantList m_topSongs;
    QVariantList m_topPlaylists;
    QVariantList m_playlistTracks;
};
