#include "songstreamer.h"

#include "audiocache.h"
#include "playbackengine.h"
#include "playbacklog.h"

#include <memory>

namespace {

// A copy of unconfirmed length is kept unless it played clearly shorter than the song's known length.
constexpr double unconfirmedKeepRatio = 0.9;

} // namespace

SongStreamer::SongStreamer(PlaybackEngine &engine, AudioCache &cache, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_cache(cache)
{ }

bool SongStreamer::isPlayable(const AudioCacheDownload *download)
{
    const std::shared_ptr<AudioStream> stream = download->stream();
    return stream->runFrom(0) >= playableBytes || stream->isWhole()
        || (stream->hasEnded() && download->result() != AudioCacheDownload::Result::Failed && stream->runFrom(0) > 0);
}

// The cache directory may not take the file (it cannot be made, or the disk refuses it): the song still plays, held
// in memory only, as a room's songs are.
AudioCacheDownload *SongStreamer::startDownload(const QUrl &url, const QString &cachePath, const QString &title)
{
    auto *download = new AudioCacheDownload(cachePath, url, this);
    if (download->start())
        return download;
    delete download;
    if (cachePath.isEmpty())
        return nullptr;
    qCWarning(lcPlayback) << "无法缓存歌曲，只在内存中播放:" << title;
    download = new AudioCacheDownload(QString(), url, this);
    if (download->start())
        return download;
    delete download;
    return nullptr;
}

bool SongStreamer::start(
    const QUrl &url, const QString &cachePath, const QString &title, const Ready &ready, const Failed &failed)
{
    if (AudioCacheDownload *ahead = prefetched(url)) {
        takeOver(ahead, ready, failed);
        // Its start may have arrived already: it starts as soon as the caller has shown the song.
        QMetaObject::invokeMethod(
            this,
            [this, ahead, ready] {
                if (ahead == m_current && !m_engine.hasSource() && isPlayable(ahead))
                    ready(ahead);
            },
            Qt::QueuedConnection);
        return true;
    }
    AudioCacheDownload *download = startDownload(url, cachePath, title);
    if (!download)
        return false;
    const bool cached = !download->cachePath().isEmpty();
    m_current = download;
    m_newest = download;
    giveBandwidthToNewest();
    connect(download, &AudioCacheDownload::progressed, this, [this, download, ready] {
        if (download == m_current && !m_engine.hasSource() && isPlayable(download))
            ready(download);
    });
    connect(download, &AudioCacheDownload::finished, this,
        [this, download, cached, ready, failed](
            AudioCacheDownload::Result result) { downloadFinished(download, cached, ready, failed, result); });
    return true;
}

bool SongStreamer::prefetch(const QUrl &url, const QString &cachePath, const std::function<void()> &progressed)
{
    if (prefetched(url))
        return true;
    // A download of the song left behind while a hole in it waited goes on as the one ahead, rather than a second.
    AudioCacheDownload *download = leftBehind(url);
    if (download) {
        disconnect(download, nullptr, this, nullptr);
        // It was heard before it was left: its time is that of any download.
        m_takenOver.insert(download);
        connect(download, &QObject::destroyed, this, [this, download] { m_takenOver.remove(download); });
    } else {
        download = startDownload(url, cachePath, url.toString(QUrl::RemoveQuery));
    }
    if (!download)
        return false;
    qCDebug(lcPlayback) << "预先下载下一首:" << url.toString(QUrl::RemoveQuery);
    m_prefetched = download;
    m_prefetchedCached = !download->cachePath().isEmpty();
    m_newest = download;
    giveBandwidthToNewest();
    connect(download, &AudioCacheDownload::progressed, this, [this, download, progressed] {
        if (download == m_current && !m_engine.hasSource() && isPlayable(download) && m_takenOverReady)
            m_takenOverReady(download);
        else if (download == m_prefetched)
            progressed();
    });
    connect(download, &AudioCacheDownload::finished, this,
        [this, download, cached = m_prefetchedCached](AudioCacheDownload::Result result) {
            const bool ours = download == m_current;
            // Taken over, it has played (or plays) as it arrived: its time is that of any download.
            const bool played = m_takenOver.remove(download);
            downloadFinished(download, cached, ours ? m_takenOverReady : Ready(), ours ? m_takenOverFailed : Failed(),
                result, played ? AudioCacheLimit::Fetched::ToPlay : AudioCacheLimit::Fetched::Ahead);
        });
    return true;
}

AudioCacheDownload *SongStreamer::leftBehind(const QUrl &url) const
{
    for (AudioCacheDownload *download : findChildren<AudioCacheDownload *>(Qt::FindDirectChildrenOnly)) {
        if (download != m_current && download->isRunning() && download->url() == url)
            return download;
    }
    return nullptr;
}

AudioCacheDownload *SongStreamer::prefetched(const QUrl &url) const
{
    return m_prefetched && m_prefetched->isRunning() && m_prefetched->url() == url ? m_prefetched.data() : nullptr;
}

void SongStreamer::takeOverPrefetched(const QUrl &url)
{
    if (AudioCacheDownload *ahead = prefetched(url))
        takeOver(ahead, Ready(), Failed());
}

void SongStreamer::takeOver(AudioCacheDownload *download, const Ready &ready, const Failed &failed)
{
    if (download == m_prefetched && !m_takenOver.contains(download)) {
        m_takenOver.insert(download);
        connect(download, &QObject::destroyed, this, [this, download] { m_takenOver.remove(download); });
    }
    m_prefetched.clear();
    m_current = download;
    m_takenOverReady = ready;
    m_takenOverFailed = failed;
}

void SongStreamer::downloadFinished(AudioCacheDownload *download, bool cached, const Ready &ready, const Failed &failed,
    AudioCacheDownload::Result result, AudioCacheLimit::Fetched fetched)
{
    const bool ours = download == m_current;
    if (result == AudioCacheDownload::Result::Complete)
        completed(download->cachePath(), fetched);
    if (download == m_newest)
        giveBandwidthToNewest();
    if (result == AudioCacheDownload::Result::Unconfirmed && ours && cached) {
        m_unconfirmed = download; // decided when the song has been heard
    } else {
        download->discardUnconfirmed();
        download->deleteLater();
    }
    if (ours && m_engine.hasSource() && result == AudioCacheDownload::Result::Failed)
        m_failure = download->failure(); // heard up to where it broke off, then a failure
    if (!ours || m_engine.hasSource())
        return;
    if (isPlayable(download)) {
        if (ready)
            ready(download); // the whole song was smaller than the start threshold
    } else if (failed) {
        failed(download->failure());
    }
}

// A hole left behind the play point (a seek past what had arrived) is no part of what is heard next: while the
// newest download runs, the others fill theirs no further, so that its start arrives first.
void SongStreamer::giveBandwidthToNewest()
{
    const bool newestRuns = m_newest && m_newest->isRunning();
    for (AudioCacheDownload *download : findChildren<AudioCacheDownload *>(Qt::FindDirectChildrenOnly))
        download->setBackfillHeld(newestRuns && download != m_newest);
}

// Whoever waits for the file gets it before the size limit may push older songs out.
void SongStreamer::completed(const QString &cachePath, AudioCacheLimit::Fetched fetched)
{
    Q_EMIT audioCached(cachePath);
    m_cache.downloadCompleted(cachePath, fetched);
}

void SongStreamer::leave()
{
    m_current.clear();
    if (m_unconfirmed) {
        m_unconfirmed->discardUnconfirmed();
        m_unconfirmed->deleteLater();
    }
    m_failure.clear();
}

void SongStreamer::rejectCurrent()
{
    if (m_current)
        m_current->reject();
}

QString SongStreamer::breakOff() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    const std::shared_ptr<AudioStream> stream = m_engine.stream();
    if (stream && stream->totalSize() > 0 && stream->hasEnded() && !stream->isWhole())
        return tr("下载不完整");
    return QString();
}

void SongStreamer::keepOrDropUnconfirmed(qint64 knownLengthMs, qint64 heardMs)
{
    if (!m_unconfirmed)
        return;
    const bool clearlyShorter = knownLengthMs > 0 && double(heardMs) < double(knownLengthMs) * unconfirmedKeepRatio;
    if (clearlyShorter) {
        qCWarning(lcPlayback) << "下载不完整，不保留缓存:" << heardMs << "/" << knownLengthMs;
        m_unconfirmed->discardUnconfirmed();
    } else {
        m_unconfirmed->keepUnconfirmed();
        if (m_unconfirmed->result() == AudioCacheDownload::Result::Complete)
            completed(m_unconfirmed->cachePath(), AudioCacheLimit::Fetched::ToPlay);
    }
    m_unconfirmed->deleteLater();
}
