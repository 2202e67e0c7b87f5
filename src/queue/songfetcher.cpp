#include "songfetcher.h"
#include "player/playbacklog.h"
#include "playqueue.h"

#include "net/boundedreply.h"
#include "net/serviceendpoints.h"
#include "net/serviceurl.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "player/wholefilewrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Empty for a song that has no lyric cache file.
QString lyricCachePath(const QString &songhash)
{
    const QString name = CacheFiles::lyricName(songhash);
    return name.isEmpty() ? QString() : CacheFiles::path(name);
}

// The least recently used lyric files beyond the limit go; the lyric configuration shares the prefix and stays.
void trimLyricCache()
{
    QDir directory(Platform::cacheDirectory());
    const QFileInfoList files
        = directory.entryInfoList({ QStringLiteral("lyrics_*.json") }, QDir::Files, QDir::Time); // newest first
    int kept = 0;
    for (const QFileInfo &file : files) {
        if (file.fileName() == QLatin1String(CacheFiles::lyricsConfig) || ++kept <= SongFetcher::lyricCacheLimit)
            continue;
        if (QFile::remove(file.filePath()))
            qCDebug(lcPlayback) << "歌词缓存已满，移除:" << file.fileName();
    }
}

} // namespace

SongFetcher::SongFetcher(QObject *parent)
    : QObject(parent)
{ }

void SongFetcher::requestJsonObject(const QUrl &url, const Net::RequestLimits &limits, const char *transportWarning,
    const char *notObjectWarning, const Completion &completion, const std::function<void(const QJsonObject &)> &use)
{
    // An answer too large, too slow or endless fails like a broken connection.
    Net::RequestLimits bounds = limits;
    if (m_deadlineMs > 0)
        bounds.deadlineMs = m_deadlineMs;
    Net::BoundedReply *reply = Net::get(m_network, QNetworkRequest(url), bounds, this);
    connect(reply, &Net::BoundedReply::finished, this, [reply, transportWarning, notObjectWarning, completion, use] {
        reply->deleteLater();
        if (!reply->succeeded()) {
            qCWarning(lcPlayback) << transportWarning << reply->errorText();
            completion(QString());
            return;
        }
        const QJsonDocument answer = QJsonDocument::fromJson(reply->body());
        if (!answer.isObject()) {
            if (notObjectWarning)
                qCWarning(lcPlayback) << notObjectWarning;
            completion(QString());
            return;
        }
        use(answer.object());
    });
}

void SongFetcher::fetchSongUrl(const QString &songhash, const Completion &completion)
{
    const QUrl url = Net::withQuery(QUrl(ServiceEndpoints::plainHttpServiceBaseUrl() + QStringLiteral("/song/url")),
        { { QStringLiteral("hash"), songhash } });
    requestJsonObject(
        url, Net::smallAnswerLimits, "请求失败:", nullptr, completion, [completion](const QJsonObject &answer) {
            completion(answer.value(QStringLiteral("url")).toArray().at(0).toString());
        });
}

void SongFetcher::fetchLyricData(
    const QString &songhash, const Completion &completion, const std::function<void()> &noLyric)
{
    const QUrl url = Net::withQuery(
        ServiceEndpoints::serviceUrl(QStringLiteral("/search/lyric")), { { QStringLiteral("hash"), songhash } });
    requestJsonObject(url, Net::serviceAnswerLimits, "歌词信息请求失败:", "返回数据不是JSON对象", completion,
        [this, completion, noLyric](const QJsonObject &answer) {
            const QJsonValue first = answer.value(QStringLiteral("candidates")).toArray().at(0);
            if (!first.isObject()) {
                // No lyric for this song: the lookup ends without an answer.
                if (noLyric)
                    noLyric();
                return;
            }
            const QString id = first.toObject().value(QStringLiteral("id")).toString();
            const QString accesskey = first.toObject().value(QStringLiteral("accesskey")).toString();
            if (id.isEmpty() || accesskey.isEmpty()) {
                qCWarning(lcPlayback) << "未找到有效的id或accesskey";
                qCWarning(lcPlayback) << "解析歌词信息失败";
                completion(QString());
                return;
            }
            fetchLyricContent(id, accesskey, completion);
        });
}

void SongFetcher::fetchLyricContent(const QString &id, const QString &accesskey, const Completion &completion)
{
    const QUrl url = Net::withQuery(ServiceEndpoints::serviceUrl(QStringLiteral("/lyric")),
        { { QStringLiteral("id"), id }, { QStringLiteral("accesskey"), accesskey },
            { QStringLiteral("fmt"), QStringLiteral("krc") }, { QStringLiteral("decode"), QStringLiteral("true") } });
    requestJsonObject(url, Net::serviceAnswerLimits, "歌词内容请求失败:", "歌词内容返回数据不是JSON对象", completion,
        [completion](
            const QJsonObject &answer) { completion(answer.value(QStringLiteral("decodeContent")).toString()); });
}

QString SongFetcher::loadLyricFromCache(const QString &songhash)
{
    const QString path = lyricCachePath(songhash);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime); // used: kept longer
    const QJsonDocument content = QJsonDocument::fromJson(file.readAll());
    return content.isObject() ? content.object().value(QStringLiteral("lyric")).toString() : QString();
}

void SongFetcher::saveLyricToCache(const QString &songhash, const QString &lyric)
{
    const QString path = lyricCachePath(songhash);
    if (lyric.isEmpty() || path.isEmpty())
        return;
    Platform::ensureCacheDirectory();
    // Replaced whole via a temporary file, so an interrupted save keeps the previous lyric.
    const QJsonObject content { { QStringLiteral("songhash"), songhash }, { QStringLiteral("lyric"), lyric } };
    if (Playback::writeWholeFile(path, QJsonDocument(content).toJson(QJsonDocument::Compact))
        == Playback::WholeFileWrite::Written) {
        qCDebug(lcPlayback) << "歌词已缓存:" << songhash;
        trimLyricCache();
    }
}

void SongFetcher::lookUpSongUrl(PlayQueue *queue, const QString &songhash, Requester requester, Ticket ticket,
    const UrlUse &use, const std::function<void()> &noUrl)
{
    fetchSongUrl(songhash, [this, queue, songhash, requester, ticket, use, noUrl](const QString &url) {
        if (url.isEmpty()) {
            if (requester == Requester::Play)
                qCWarning(lcPlayback) << "获取播放 URL 失败";
            if (noUrl)
                noUrl();
            return;
        }
        // The queue may have changed while the request ran: the song is looked for where it stands now.
        const int index = queue->rowOf(songhash);
        if (index < 0) {
            if (noUrl)
                noUrl();
            return;
        }
        if (requester != Requester::Restore)
            queue->setUrl(songhash, url);
        if (isCurrent(ticket))
            use(index, url);
    });
}

void SongFetcher::lookUpLyric(PlayQueue *queue, int index, Requester requester, Ticket ticket)
{
    const bool playing = requester == Requester::Play;
    const SongInfo song = queue->at(index);
    if (!song.lyric.isEmpty()) {
        if (playing)
            qCDebug(lcPlayback) << "已有歌词";
        publishLyric(ticket, song.lyric);
        return;
    }
    const QString cached = loadLyricFromCache(song.songhash);
    if (!cached.isEmpty()) {
        if (playing)
            qCDebug(lcPlayback) << "从本地缓存加载歌词";
        queue->setLyric(song.songhash, cached);
        publishLyric(ticket, cached);
        return;
    }
    // The previous song's lines must not stand for this one while its lyric is asked for, nor when it has none.
    publishLyric(ticket, QString());
    if (joinLyricAhead(song.songhash, requester, ticket))
        return;
    fetchLyricData(song.songhash, [this, queue, requester, ticket, hash = song.songhash](const QString &lyric) {
        keepFetchedLyric(queue, hash, requester, ticket, lyric);
    });
}

void SongFetcher::lookUpLyricAhead(PlayQueue *queue, int index)
{
    const SongInfo song = queue->at(index);
    if (!song.lyric.isEmpty() || song.songhash.isEmpty())
        return;
    const QString cached = loadLyricFromCache(song.songhash);
    if (!cached.isEmpty()) {
        queue->setLyric(song.songhash, cached);
        return;
    }
    // What earlier songs' lookups did not come to take is forgotten.
    m_lyricsAhead.removeIf([](const auto &entry) { return !entry.value().onItsWay; });
    if (m_lyricsAhead.contains(song.songhash))
        return;
    m_lyricsAhead.insert(song.songhash, LyricAhead());
    const QString hash = song.songhash;
    fetchLyricData(
        hash, [this, queue, hash](const QString &lyric) { lyricAheadArrived(queue, hash, lyric, false); },
        [this, queue, hash] { lyricAheadArrived(queue, hash, QString(), true); });
}

void SongFetcher::lyricAheadArrived(PlayQueue *queue, const QString &songhash, const QString &lyric, bool noLyric)
{
    keepFetchedLyric(queue, songhash, Requester::Prefetch, m_ticket, lyric);
    const auto ahead = m_lyricsAhead.find(songhash);
    if (ahead == m_lyricsAhead.end())
        return;
    // An answer without a lyric is a failure the song's own lookup would have logged; no candidate is none.
    const bool failed = lyric.isEmpty() && !noLyric;
    if (ahead->waitingTicket != 0) {
        // The song has started meanwhile: its lookup ends with this answer.
        const LyricAhead waited = *ahead;
        m_lyricsAhead.erase(ahead);
        if (!lyric.isEmpty())
            publishLyric(waited.waitingTicket, lyric);
        else if (failed && waited.waiting == Requester::Play)
            qCWarning(lcPlayback) << "获取lyric失败";
    } else if (!lyric.isEmpty()) {
        m_lyricsAhead.erase(ahead); // kept in the song's entry
    } else {
        // Nothing to keep in the entry: the song's lookup learns it from here.
        ahead->onItsWay = false;
        ahead->failed = failed;
    }
}

// The song's lyric was asked for ahead: its lookup takes that answer, on its way or just come, instead of asking again.
bool SongFetcher::joinLyricAhead(const QString &songhash, Requester requester, Ticket ticket)
{
    const auto ahead = m_lyricsAhead.find(songhash);
    if (ahead == m_lyricsAhead.end())
        return false;
    if (ahead->onItsWay) {
        ahead->waiting = requester;
        ahead->waitingTicket = ticket;
        return true;
    }
    const bool failed = ahead->failed;
    m_lyricsAhead.erase(ahead);
    if (failed && requester == Requester::Play)
        qCWarning(lcPlayback) << "获取lyric失败";
    return true;
}

void SongFetcher::keepFetchedLyric(
    PlayQueue *queue, const QString &songhash, Requester requester, Ticket ticket, const QString &lyric)
{
    if (lyric.isEmpty()) {
        if (requester == Requester::Play)
            qCWarning(lcPlayback) << "获取lyric失败";
        return;
    }
    // A restore only shows the lyric; the others keep it for the next play and the next run. One fetched ahead is
    // for a song still to come.
    if (requester != Requester::Restore) {
        queue->setLyric(songhash, lyric);
        saveLyricToCache(songhash, lyric);
    }
    if (requester != Requester::Prefetch)
        publishLyric(ticket, lyric);
}

void SongFetcher::publishLyric(Ticket ticket, const QString &krc)
{
    if (isCurrent(ticket))
        Q_EMIT currentLyricChanged(krc);
}
