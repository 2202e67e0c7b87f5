#include "audiocachedownload.h"
#include "playbacklog.h"

#include "platform/cachefilenames.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Bounded work per event-loop turn keeps the window responsive while a fast answer arrives.
constexpr qint64 readChunkBytes = 256 * 1024;
constexpr qint64 replyBufferBytes = 1024 * 1024;
// A read this close ahead of the download waits for it; further ahead it gets a request of its own.
constexpr qint64 waitAheadBytes = 128 * 1024;
// A request made at a guessed offset (a seek's target worked out from the time) serves a read that waits at most this
// far beyond the guess; a read further on asks from where it is, as the bytes in between would only hold up its sound.
constexpr qint64 guessSlackBytes = 8 * 1024;
// An answer cut off in the middle is continued with a ranged request, this many times in a row without progress,
// waiting longer before each.
constexpr int cutRetries = 3;
constexpr int firstRetryDelayMs = 500;

// Several downloads of the same song may run at once; each gets its own temporary file. A download kept in memory
// has none.
// A service that has lost a song may answer its audio URL with a web page (a login wall, an error page), as a 200 and
// sometimes labelled as audio. The decoder would take it as a song that ends at once, and the cache would keep it.
bool isWebPage(const QString &contentType, const QByteArray &firstBytes)
{
    if (contentType.startsWith(QLatin1String("text/html"), Qt::CaseInsensitive))
        return true;
    const QByteArray start = firstBytes.left(64).trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

QString partialPathFor(const QString &cachePath)
{
    return cachePath.isEmpty() ? QString() : CacheFiles::partialDownloadPath(cachePath);
}

struct ContentRange
{
    qint64 first = -1;
    qint64 total = -1;
};

// "bytes 100-199/1000"; total stays -1 for "*".
ContentRange parseContentRange(const QByteArray &header)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch())
        return {};
    const QString total = match.captured(3);
    return { match.captured(1).toLongLong(), total == QLatin1String("*") ? -1 : total.toLongLong() };
}

} // namespace

AudioCacheDownload::AudioCacheDownload(const QString &cachePath, const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_cachePath(cachePath)
    , m_partialPath(partialPathFor(cachePath))
    , m_url(url)
{ }

AudioCacheDownload::~AudioCacheDownload()
{
    if (m_worker) {
        QMetaObject::invokeMethod(m_worker, &AudioFetchWorker::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    if (m_stream)
        m_stream->endOfData();
    if (m_result != Result::Complete && !m_partialPath.isEmpty())
        QFile::remove(m_partialPath);
}

bool AudioCacheDownload::start()
{
    std::unique_ptr<QIODevice> store;
    if (m_cachePath.isEmpty()) {
        store = std::make_unique<QBuffer>();
        store->open(QIODevice::ReadWrite);
    } else {
        auto file = std::make_unique<QFile>(m_partialPath);
        if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            qCCritical(lcPlayback) << "Cannot open cache file:" << m_partialPath;
            return false;
        }
        store = std::move(file);
    }
    m_stream = std::make_shared<AudioStream>(std::move(store));
    m_running = true;
    m_worker = new AudioFetchWorker(m_url, m_stream, m_sizeCap, m_seekStrategy);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &AudioFetchWorker::progressed, this, &AudioCacheDownload::progressed);
    connect(m_worker, &AudioFetchWorker::finished, this, &AudioCacheDownload::onWorkerFinished);
    m_thread.setObjectName(QStringLiteral("AudioDownload"));
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &AudioFetchWorker::start, Qt::QueuedConnection);
    if (m_backfillHeld)
        setBackfillHeld(true);
    return true;
}

void AudioCacheDownload::setBackfillHeld(bool held)
{
    m_backfillHeld = held;
    if (!m_worker || !m_running)
        return;
    AudioFetchWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, held] { worker->setBackfillHeld(held); }, Qt::QueuedConnection);
}

void AudioCacheDownload::onWorkerFinished(Result result, const QString &failure)
{
    m_running = false;
    m_failure = m_rejected ? tr("播放器无法解码") : failure;
    m_result = m_rejected ? Result::Failed : result;
    if (m_result == Result::Complete && !m_cachePath.isEmpty() && !publishCompleteFile())
        m_result = Result::Failed;
    if (m_result == Result::Failed && !m_partialPath.isEmpty())
        QFile::remove(m_partialPath);
    if (m_result == Result::Failed)
        qCWarning(lcPlayback) << "下载失败:" << m_failure;
    if (m_result == Result::Complete)
        qCDebug(lcPlayback) << "下载完成:" << (m_cachePath.isEmpty() ? m_url.toString(QUrl::RemoveQuery) : m_cachePath);
    Q_EMIT finished(m_result);
}

void AudioCacheDownload::keepUnconfirmed()
{
    if (m_result != Result::Unconfirmed)
        return;
    m_result = m_cachePath.isEmpty() || publishCompleteFile() ? Result::Complete : Result::Failed;
    if (m_result == Result::Complete)
        qCDebug(lcPlayback) << "下载完成:" << m_cachePath;
}

void AudioCacheDownload::discardUnconfirmed()
{
    if (m_result != Result::Unconfirmed)
        return;
    m_result = Result::Failed;
    if (!m_partialPath.isEmpty())
        QFile::remove(m_partialPath);
}

void AudioCacheDownload::reject()
{
    m_rejected = true;
    if (m_result == Result::Complete && !m_cachePath.isEmpty())
        QFile::remove(m_cachePath);
    discardUnconfirmed();
    if (!m_running)
        m_result = Result::Failed;
}

bool AudioCacheDownload::publishCompleteFile()
{
    QFile::remove(m_cachePath);
    if (QFile::rename(m_partialPath, m_cachePath))
        return true;
    // Where the player still holds the temporary file open, a rename can be refused; a copy still gives the cache
    // its complete file.
    if (QFile::copy(m_partialPath, m_cachePath)) {
        QFile::remove(m_partialPath);
        return true;
    }
    qCWarning(lcPlayback) << "无法保存缓存文件:" << m_cachePath;
    return false;
}

AudioFetchWorker::AudioFetchWorker(
    const QUrl &url, std::shared_ptr<AudioStream> stream, qint64 sizeCap, AudioCacheDownload::SeekStrategy seekStrategy)
    : m_url(url)
    , m_stream(std::move(stream))
    , m_sizeCap(sizeCap)
    , m_seekStrategy(seekStrategy)
{ }

void AudioFetchWorker::start()
{
    m_network = new QNetworkAccessManager(this);
    connect(
        m_stream.get(), &AudioStream::readerWaiting, this,
        [this](qint64 offset) { fetchFrom(offset, false); }, Qt::QueuedConnection);
    connect(
        m_stream.get(), &AudioStream::bytesWanted, this, [this](qint64 offset) { fetchFrom(offset, true); },
        Qt::QueuedConnection);
    m_running = true;
    request(0, -1);
}

void AudioFetchWorker::stop()
{
    m_running = false;
    abortReply();
}

void AudioFetchWorker::setBackfillHeld(bool held)
{
    m_backfillHeld = held;
    if (!m_running)
        return;
    if (held && m_reply && m_requestFillsHole) {
        abortReply();
        m_reply.clear();
        m_backfillWaiting = true;
    } else if (!held && m_backfillWaiting && !m_reply) {
        fillHole();
    }
}

void AudioFetchWorker::abortReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
}

void AudioFetchWorker::request(qint64 from, qint64 to)
{
    abortReply();
    QNetworkRequest request(m_url);
    // The bytes must be the file's own: a compressed answer would not match its declared length.
    request.setRawHeader("Accept-Encoding", "identity");
    if (from > 0 || to >= 0) {
        request.setRawHeader(
            "Range", "bytes=" + QByteArray::number(from) + '-' + (to >= 0 ? QByteArray::number(to - 1) : QByteArray()));
    }
    m_writeOffset = from;
    m_requestEnd = to;
    m_requestGuessed = false;
    m_requestFillsHole = false;
    m_headersTaken = false;
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(replyBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &AudioFetchWorker::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &AudioFetchWorker::onReplyFinished);
}

// The answer decides where its bytes go and how long the song is; only a 2xx answer feeds the player.
void AudioFetchWorker::takeHeaders()
{
    m_headersTaken = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        fail(QStringLiteral("HTTP %1").arg(status));
        return;
    }
    m_rangesAccepted = m_rangesAccepted || m_reply->rawHeader("Accept-Ranges").trimmed() == "bytes";
    m_chunked = m_reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    qint64 total = -1;
    if (status == 206) {
        const ContentRange range = parseContentRange(m_reply->rawHeader("Content-Range"));
        m_writeOffset = qMax<qint64>(0, range.first);
        m_rangesAccepted = true;
        total = range.total;
    } else {
        m_writeOffset = 0; // the whole answer, whatever range was asked for
        m_requestEnd = -1;
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        total = known ? length : -1;
    }
    if (total > m_sizeCap) {
        fail(tr("声明的长度过大: %1").arg(total));
        return;
    }
    if (total >= 0 && m_stream->totalSize() < 0)
        m_stream->setTotalSize(total);
}

void AudioFetchWorker::readSome()
{
    m_readScheduled = false;
    if (!m_reply || !m_running)
        return;
    if (!m_headersTaken) {
        takeHeaders();
        if (!m_running)
            return;
    }
    const QByteArray data = m_reply->read(readChunkBytes);
    if (m_writeOffset == 0 && !data.isEmpty()
        && isWebPage(m_reply->header(QNetworkRequest::ContentTypeHeader).toString(), data)) {
        fail(tr("回应的是网页，不是音频"));
        return;
    }
    if (!data.isEmpty() && !writeChunk(data))
        return;
    if (m_reply && m_reply->bytesAvailable() > 0 && !m_readScheduled) {
        m_readScheduled = true;
        QTimer::singleShot(0, this, &AudioFetchWorker::readSome);
    }
    if (!data.isEmpty())
        Q_EMIT progressed();
}

bool AudioFetchWorker::writeChunk(const QByteArray &data)
{
    const qint64 total = m_stream->totalSize();
    const qint64 limit = total >= 0 ? total : m_sizeCap;
    const QByteArray kept = data.left(qMax<qint64>(0, limit - m_writeOffset));
    if (kept.size() < data.size() && total < 0) {
        fail(tr("超过大小上限: %1").arg(m_sizeCap));
        return false;
    }
    // A chunk that does not reach the store whole (a full disk) makes the file unusable as the cached copy.
    if (!m_stream->writeAt(m_writeOffset, kept)) {
        fail(tr("写入缓存失败"));
        return false;
    }
    m_writeOffset += kept.size();
    if (!kept.isEmpty())
        m_cutRetries = 0;
    if (kept.size() < data.size())
        continueOrFinish(); // more than the declared length: the rest is not the song's
    return m_running;
}

void AudioFetchWorker::onReplyFinished()
{
    if (!m_running)
        return;
    readSome();
    while (m_running && m_reply && m_reply->bytesAvailable() > 0)
        readSome();
    if (!m_running)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        if (!retryAfterCut())
            fail(m_reply->errorString());
        return;
    }
    if (!m_headersTaken)
        takeHeaders();
    if (m_running)
        continueOrFinish();
}

// The current answer is done: fill what is still missing, or end.
void AudioFetchWorker::continueOrFinish()
{
    const qint64 total = m_stream->totalSize();
    if (total < 0) {
        finishUndeclared();
        return;
    }
    const qint64 gap = m_stream->firstGap();
    if (gap >= total) {
        end(AudioCacheDownload::Result::Complete);
        return;
    }
    const bool requestCoveredTheGap = m_writeOffset <= gap && (m_requestEnd < 0 || m_requestEnd > gap);
    if (!m_rangesAccepted || requestCoveredTheGap) {
        fail(tr("下载不完整: %1/%2").arg(m_stream->arrivedBytes()).arg(total));
        return;
    }
    fillHole();
}

// Asks for the first hole, unless another download has the bandwidth for now.
void AudioFetchWorker::fillHole()
{
    if (m_backfillHeld) {
        m_backfillWaiting = true;
        return;
    }
    m_backfillWaiting = false;
    const qint64 total = m_stream->totalSize();
    const qint64 gap = m_stream->firstGap();
    if (gap >= total) {
        end(AudioCacheDownload::Result::Complete);
        return;
    }
    // The hole ends where the next arrived part begins.
    const qint64 gapEnd = m_stream->nextArrivedAfter(gap);
    request(gap, gapEnd >= 0 ? gapEnd : total);
    m_requestFillsHole = true;
}

// The transfer broke off (the connection closed, a timeout) before the declared length had arrived: where the server
// serves ranges, the rest is asked for again after a pause, a few times; without progress the download fails.
bool AudioFetchWorker::retryAfterCut()
{
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool transportError = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
        && error != QNetworkReply::OperationCanceledError;
    const qint64 total = m_stream->totalSize();
    if (!transportError || total < 0 || !m_rangesAccepted || m_cutRetries >= cutRetries)
        return false;
    const qint64 gap = m_stream->firstGap();
    if (gap >= total)
        return false;
    const int delayMs = firstRetryDelayMs << m_cutRetries;
    ++m_cutRetries;
    qCWarning(lcPlayback) << "下载中断，按范围重试:" << m_reply->errorString() << gap << "/" << total << "第"
                          << m_cutRetries << "次";
    abortReply();
    const bool fillingHole = m_requestFillsHole;
    QTimer::singleShot(delayMs, this, [this, total, fillingHole] {
        if (!m_running || m_reply)
            return; // a read that waits has asked for its bytes meanwhile; the rest follows that answer
        if (fillingHole) {
            fillHole();
            return;
        }
        const qint64 from = m_stream->firstGap();
        const qint64 gapEnd = m_stream->nextArrivedAfter(from);
        request(from, gapEnd >= 0 ? gapEnd : total);
    });
    return true;
}

// An answer without a declared length: a chunked one that ended without an error has sent its last chunk, which
// confirms its length (a cut one fails in the transfer); one that the server simply closed may be cut short.
void AudioFetchWorker::finishUndeclared()
{
    if (!m_chunked) {
        end(AudioCacheDownload::Result::Unconfirmed);
        return;
    }
    m_stream->setTotalSize(m_stream->firstGap());
    end(AudioCacheDownload::Result::Complete);
}

// The player reads far ahead of what has arrived (a seek), or is about to: fetch from there at once instead of
// waiting for the download to get there.
void AudioFetchWorker::fetchFrom(qint64 offset, bool guessed)
{
    if (!m_running || !m_rangesAccepted || m_seekStrategy != AudioCacheDownload::SeekStrategy::RangedRequest)
        return;
    const qint64 total = m_stream->totalSize();
    if (total < 0 || offset >= total || m_stream->runFrom(offset) > 0)
        return;
    const qint64 slack = m_requestGuessed && !guessed ? guessSlackBytes : waitAheadBytes;
    const bool currentAnswerComesSoon = m_writeOffset <= offset && offset - m_writeOffset < slack
        && (m_requestEnd < 0 || offset < m_requestEnd);
    if (currentAnswerComesSoon) {
        if (!guessed) {
            // The answer serves a read that waits: no guess any more, nor a hole nobody reads from.
            m_requestGuessed = false;
            m_requestFillsHole = false;
        }
        return;
    }
    const qint64 gapEnd = m_stream->nextArrivedAfter(offset);
    qCDebug(lcPlayback) << "跳转到未下载部分，按范围请求:" << offset << (guessed ? "(预计)" : "");
    request(offset, gapEnd >= 0 ? gapEnd : -1);
    m_requestGuessed = guessed;
}

void AudioFetchWorker::fail(const QString &reason)
{
    end(AudioCacheDownload::Result::Failed, reason);
}

void AudioFetchWorker::end(AudioCacheDownload::Result result, const QString &failure)
{
    m_running = false;
    abortReply();
    m_stream->endOfData();
    Q_EMIT finished(result, failure);
}
