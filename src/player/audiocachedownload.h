// One song's audio download, fed into the stream the player reads. With a cache path the bytes go to a temporary file
// that takes the cache file's name only once every byte has arrived; without one they stay in memory.
#pragma once

#include "audiostream.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>

class QNetworkReply;
class AudioFetchWorker;

class AudioCacheDownload : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        Complete, // every declared byte arrived; the cache file is in place
        Unconfirmed, // the server ended an answer without a declared length: it may be whole or cut short
        Failed, // an error status, a transfer error, a full disk or an answer over the cap
    };
    Q_ENUM(Result)

    // How a read of bytes far ahead of the download is served.
    enum class SeekStrategy { RangedRequest, WaitForDownload };

    // An empty cache path keeps the bytes in memory and writes no file.
    AudioCacheDownload(const QString &cachePath, const QUrl &url, QObject *parent = nullptr);
    ~AudioCacheDownload() override;

    // Upper bound for an answer that declares no length (and for one that declares more).
    static constexpr qint64 defaultSizeCap = 200 * 1024 * 1024;
    void setSizeCap(qint64 bytes) { m_sizeCap = bytes; }
    void setSeekStrategy(SeekStrategy strategy) { m_seekStrategy = strategy; }

    // Creates the temporary file and sends the request; false (with "Cannot open cache file:" logged) when the file
    // cannot be created. The transfer runs on a thread of its own, so that the player can wait for bytes on any
    // thread, the GUI thread included, without holding up their arrival.
    bool start();

    std::shared_ptr<AudioStream> stream() const { return m_stream; }
    bool isRunning() const { return m_running; }
    Result result() const { return m_result; }
    // The file the bytes are in: the temporary file while running, the cache file after a complete download.
    QString filePath() const { return m_result == Result::Complete ? m_cachePath : m_partialPath; }
    QString cachePath() const { return m_cachePath; }
    QUrl url() const { return m_url; }
    qint64 bytesWritten() const { return m_stream ? m_stream->arrivedBytes() : 0; }
    QString failure() const { return m_failure; }

    // After an unconfirmed end: the caller has checked the audio and keeps it as the cached copy, or drops it.
    void keepUnconfirmed();
    void discardUnconfirmed();
    // The player refused the bytes (an error page answered as the song): they never become the cached copy, whether
    // the download has ended or not.
    void reject();
    // While held, the holes left behind what was asked for (a seek past what had arrived) wait to be filled, as another
    // download needs the bandwidth; a read that waits in one still gets its bytes at once. The song becomes its cached
    // copy only once they are filled.
    void setBackfillHeld(bool held);

Q_SIGNALS:
    void progressed();
    // Failed: the partial file is gone by then.
    void finished(AudioCacheDownload::Result result);

private:
    void onWorkerFinished(AudioCacheDownload::Result result, const QString &failure);
    bool publishCompleteFile();

    QString m_cachePath;
    QString m_partialPath;
    QUrl m_url;
    qint64 m_sizeCap = defaultSizeCap;
    SeekStrategy m_seekStrategy = SeekStrategy::RangedRequest;
    std::shared_ptr<AudioStream> m_stream;
    QThread m_thread;
    AudioFetchWorker *m_worker = nullptr; // lives on m_thread
    bool m_running = false;
    bool m_rejected = false;
    bool m_backfillHeld = false;
    Result m_result = Result::Failed;
    QString m_failure;
};

// The network side of one download, on the download's own thread: requests, ranges, limits and writes.
class AudioFetchWorker : public QObject
{
    Q_OBJECT

public:
    AudioFetchWorker(const QUrl &url, std::shared_ptr<AudioStream> stream, qint64 sizeCap,
        AudioCacheDownload::SeekStrategy seekStrategy);

    void start();
    void stop();
    void setBackfillHeld(bool held);

Q_SIGNALS:
    void progressed();
    void finished(AudioCacheDownload::Result result, const QString &failure);

private:
    void request(qint64 from, qint64 to);
    void abortReply();
    void takeHeaders();
    void readSome();
    void onReplyFinished();
    bool writeChunk(const QByteArray &data);
    void continueOrFinish();
    void fillHole();
    void finishUndeclared();
    bool retryAfterCut();
    void fetchFrom(qint64 offset, bool guessed);
    void fail(const QString &reason);
    void end(AudioCacheDownload::Result result, const QString &failure = QString());

    QUrl m_url;
    std::shared_ptr<AudioStream> m_stream;
    qint64 m_sizeCap;
    AudioCacheDownload::SeekStrategy m_seekStrategy;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    qint64 m_writeOffset = 0; // where the current answer's next byte goes
    qint64 m_requestEnd = -1; // one past the last byte the current request asked for; -1 for the rest
    bool m_requestGuessed = false; // the current request starts where a seek was expected to read, not where one did
    bool m_requestFillsHole = false; // the current request fills a hole nobody waits for
    bool m_backfillHeld = false;
    bool m_backfillWaiting = false; // a hole is to be filled once the hold ends
    bool m_headersTaken = false;
    bool m_rangesAccepted = false;
    bool m_chunked = false;
    bool m_readScheduled = false;
    int m_cutRetries = 0; // in a row, without a byte arriving in between
    bool m_running = false;
};
