// Feeds the player a song from its own download: the download is started, its stream is handed over once enough of
// it has arrived, and the finished file becomes the song's cached copy. Only the stream started last may reach the
// player; a download left behind keeps filling the cache. The holes a seek left in a song are filled once the
// download started last (the song heard, or the one fetched ahead) is done.
#pragma once

#include "audiocachedownload.h"
#include "audiocachelimit.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class AudioCache;
class PlaybackEngine;

class SongStreamer : public QObject
{
    Q_OBJECT

public:
    // Runs once enough of the song has arrived to start it (or all of it, for a song smaller than that), while the
    // player has no source yet.
    using Ready = std::function<void(AudioCacheDownload *download)>;
    // Runs when the download ended before the song could start, with the reason as the user reads it.
    using Failed = std::function<void(const QString &reason)>;

    // A song starts from its stream once this many bytes have arrived from its start.
    static constexpr qint64 playableBytes = 512000;
    // Enough of the download has arrived to start playing it.
    static bool isPlayable(const AudioCacheDownload *download);

    SongStreamer(PlaybackEngine &engine, AudioCache &cache, QObject *parent = nullptr);

    // Downloads the song at url into cachePath; an empty path keeps it in memory only. When the cache directory
    // cannot take the file, the song still streams, held in memory (the title names it in the log). False when no
    // download could start.
    bool start(
        const QUrl &url, const QString &cachePath, const QString &title, const Ready &ready, const Failed &failed);
    // The song streamed last is no longer the one to be heard: its download never touches the player again, and a
    // copy of unconfirmed length is dropped.
    void leave();
    // The decoder refused the stream's bytes: they never become the cached copy.
    void rejectCurrent();

    // Starts the download of the song to be heard next while another plays, so that its start is there before the
    // current song ends; `progressed` runs as its bytes arrive. A later start() of the same URL takes it over
    // instead of downloading the song again, and so does takeOverPrefetched() once the player has gone on to it.
    bool prefetch(const QUrl &url, const QString &cachePath, const std::function<void()> &progressed);
    // The download started ahead for this URL, while it runs; null otherwise.
    AudioCacheDownload *prefetched(const QUrl &url) const;
    // The player plays the prefetched song's stream now (it followed the song before without a gap): its download is
    // the current one from here on.
    void takeOverPrefetched(const QUrl &url);

    // Why the current song's download failed while its stream played, or empty.
    QString failure() const { return m_failure; }
    // Why the current song's stream ended short of the song (its download broke off), or empty.
    QString breakOff() const;
    // The current song has ended: its copy of unconfirmed length is kept unless it played clearly shorter than the
    // length known for it (0: not known).
    void keepOrDropUnconfirmed(qint64 knownLengthMs, qint64 heardMs);

Q_SIGNALS:
    // A song's whole audio has just become its audio cache file.
    void audioCached(const QString &cachePath);

private:
    void downloadFinished(AudioCacheDownload *download, bool cached, const Ready &ready, const Failed &failed,
        AudioCacheDownload::Result result, AudioCacheLimit::Fetched fetched = AudioCacheLimit::Fetched::ToPlay);
    AudioCacheDownload *startDownload(const QUrl &url, const QString &cachePath, const QString &title);
    void takeOver(AudioCacheDownload *download, const Ready &ready, const Failed &failed);
    void completed(const QString &cachePath, AudioCacheLimit::Fetched fetched);
    void giveBandwidthToNewest();
    AudioCacheDownload *leftBehind(const QUrl &url) const;

    PlaybackEngine &m_engine;
    AudioCache &m_cache;
    // The download whose stream the player may take: the one started last.
    QPointer<AudioCacheDownload> m_current;
    // The download of the song to be heard next, started ahead; the current one once the player goes on to it.
    QPointer<AudioCacheDownload> m_prefetched;
    bool m_prefetchedCached = false;
    // Downloads started ahead that the player has gone on to, until they finish.
    QSet<const AudioCacheDownload *> m_takenOver;
    // What the current download's start and failure mean, for a prefetched download that was taken over.
    Ready m_takenOverReady;
    Failed m_takenOverFailed;
    // The download started last (to be heard, or fetched ahead): while it runs, the holes the others have behind
    // their play point wait.
    QPointer<AudioCacheDownload> m_newest;
    // A download that ended without a declared length: kept as the cached copy only if the song plays to its end.
    QPointer<AudioCacheDownload> m_unconfirmed;
    // Why the current download failed while its stream played: its end is then a failure, not the song's.
    QString m_failure;
};
