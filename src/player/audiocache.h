// Where a song's audio lives: one file directly in the cache directory, named by the song's title and singer, and
// which of those files the cache limit may remove (never one the player is using).
#pragma once

#include "audiocachelimit.h"

#include <QString>
#include <QStringList>

#include <functional>

class PlaybackEngine;

class AudioCache
{
public:
    // The file that holds a song's audio once its download is complete; its existence is the only mark of that.
    static QString fileFor(const QString &title, const QString &singername);
    // Makes the cache directory when it is missing; false when it cannot be made.
    static bool ensureDirectory();

    // Besides what the engine plays, `currentFile` names the current song's file, kept while the
    // song is current even when the engine has let go of it.
    AudioCache(const PlaybackEngine &engine, std::function<QString()> currentFile);

    AudioCacheLimit &limit() { return m_limit; }
    QString currentFile() const { return m_currentFile(); }

    // The song of this file has been heard: it is the last the limit removes.
    void markPlayed(const QString &path) { m_limit.markPlayed(path); }
    // The song of this file has started playing (a song fetched ahead counts as played from now).
    void playingStarted(const QString &path) { m_limit.playingStarted(path); }
    // A download has put its complete file in place: older songs may have to go for it.
    void downloadCompleted(const QString &path, AudioCacheLimit::Fetched fetched)
    {
        m_limit.downloadCompleted(path, fetched);
    }

private:
    QStringList filesInUse() const;

    const PlaybackEngine &m_engine;
    std::function<QString()> m_currentFile;
    AudioCacheLimit m_limit { [this] { return filesInUse(); } };
};
