// The playing page's download button: the playing song's whole cached audio copied into the user's music folder as
// "<singer> - <title>" with the extension its bytes call for. A song still downloading is saved once it has arrived.
// Another song under the same name is saved beside it as "<singer> - <title> (2)"; the same song again is not saved
// twice.
#pragma once

#include "queue/songinfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class PlaylistManager;

class SongSaver : public QObject
{
    Q_OBJECT

public:
    explicit SongSaver(PlaylistManager *playlist, QObject *parent = nullptr);

    // The music location + "/Korvel音乐".
    static QString musicDirectory();
    // The names the saver gives files in that folder, as wildcard patterns.
    static QStringList savedNamePatterns();

    Q_INVOKABLE void saveCurrentSong();

Q_SIGNALS:
    void saved(const QString &title, const QString &path);
    // The song's bytes are in the music folder already, under that path; nothing was written.
    void alreadySaved(const QString &title, const QString &path);
    // The song is still downloading; it is saved when it has arrived.
    void waiting(const QString &title);
    void failed(const QString &text);

private:
    void save(const SongInfo &song, const QString &cachePath);
    void onAudioCached(const QString &cachePath);

    PlaylistManager *m_playlist;
    QList<SongInfo> m_waiting;
};
