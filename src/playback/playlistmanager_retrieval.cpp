// Song URL and lyric requests to the music service, the lyric cache files, and the lyric values that follow the play
// position.
#include "playlistmanager.h"
#include "playbacklog.h"

#include "net/serviceendpoints.h"
#include "platform/cachedirectory.h"
#include "wholefilewrite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>

namespace {

// Query values are sent as the service gave them; only characters that would end or split the query are escaped.
QString queryValue(const QString &text)
{
    // Percent-encoding gives plain ASCII, so Latin-1 loses nothing. For example, "a&b=c" becomes
    // "a%26b%3Dc" and stays one value.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Shared GET for the three service requests below. A transport error or an answer that is not a
// JSON object calls `completion` with an empty string; otherwise `use` gets the object and decides
// itself whether to call `completion`. The warning texts are kept as bare pointers until the reply
// ends, so pass string literals; a null `notObjectWarning` keeps that case silent.
void PlaylistManager::requestJsonObject(const QUrl &url, const char *transportWarning, const char *notObjectWarning,
    const Completion &completion, const std::function<void(const QJsonObject &)> &use)
{
    QNetworkReply *reply = m_networkManager.get(QNetworkRequest(url));
    // With `this` as the context object, the handler is not run once the manager has been
    // destroyed.
    connect(reply, &QNetworkReply::finished, this, [reply, transportWarning, notObjectWarning, completion, use] {
        // Scheduled first so that each return below is covered. The reply is still emitting its
        // signal here, so it must not be deleted directly.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcPlayback) << transportWarning << reply->errorString();
            completion(QString());
            return;
        }
        const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
        if (!answer.isObject()) {
            if (notObjectWarning)
                qCWarning(lcPlayback) << notObjectWarning;
            completion(QString());
            return;
        }
        use(answer.object());
    });
}

void PlaylistManager::fetchSongUrl(const QString &songhash, Completion completion)
{
    const QUrl url(
        ServiceEndpoints::plainHttpServiceBaseUrl() + QStringLiteral("/song/url?hash=") + queryValue(songhash));
    requestJsonObject(url, "请求失败:", nullptr, completion, [completion](const QJsonObject &answer) {
        // Takes the first entry of the "url" array. A missing key, another type or an empty array
        // all fall through to an empty string, which is also what a failed request gives.
        completion(answer.value(QStringLiteral("url")).toArray().at(0).toString());
    });
}

// Lyrics take two requests: this one finds the first candidate's id and access key, and
// fetchLyricContent() uses them to get the text. The same `completion` is passed along to the
// second.
void PlaylistManager::fetchLyricData(const QString &songhash, Completion completion)
{
    const QUrl url = ServiceEndpoints::serviceUrl(QStringLiteral("/search/lyric?hash=") + queryValue(songhash));
    requestJsonObject(
        url, "歌词信息请求失败:", "返回数据不是JSON对象", completion, [this, completion](const QJsonObject &answer) {
            // at(0) on an empty array gives an undefined value, not a crash, and the object test
            // below catches it.
            const QJsonValue first = answer.value(QStringLiteral("candidates")).toArray().at(0);
            if (!first.isObject())
                return; // no lyric for this song: the lookup ends without an answer
            const QString id = first.toObject().value(QStringLiteral("id")).toString();
            const QString accesskey = first.toObject().value(QStringLiteral("accesskey")).toString();
            // toString() gives an empty string for a JSON number, so an id sent as a number also
            // ends here.
            if (id.isEmpty() || accesskey.isEmpty()) {
                qCWarning(lcPlayback) << "未找到有效的id或accesskey";
                qCWarning(lcPlayback) << "解析歌词信息失败";
                completion(QString());
                return;
            }
            fetchLyricContent(id, accesskey, completion);
        });
}

void PlaylistManager::fetchLyricContent(const QString &id, const QString &accesskey, Completion completion)
{
    // The two-argument arg() fills both places in one pass. Chained calls could take part of an
    // encoded value for a placeholder: "/" becomes "%2F", whose "%2" would then be replaced.
    const QUrl url = ServiceEndpoints::serviceUrl(
        QStringLiteral("/lyric?id=%1&accesskey=%2&fmt=krc&decode=true").arg(queryValue(id), queryValue(accesskey)));
    requestJsonObject(
        url, "歌词内容请求失败:", "歌词内容返回数据不是JSON对象", completion, [completion](const QJsonObject &answer) {
            completion(answer.value(QStringLiteral("decodeContent")).toString());
        });
}

// The hash becomes part of a file name, so callers check it with isSafeCacheKey() first.
QString PlaylistManager::lyricCachePath(const QString &songhash) const
{
    return Platform::cacheDirectory() + QStringLiteral("/lyrics_") + songhash + QStringLiteral(".json");
}

QString PlaylistManager::loadLyricFromCache(const QString &songhash) const
{
    if (!Platform::isSafeCacheKey(songhash))
        return QString();
    QFile file(lyricCachePath(songhash));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // An unreadable or damaged file gives an empty string, the same as no file, so lookupLyric()
    // goes on to ask the service.
    const QJsonDocument content = QJsonDocument::fromJson(file.readAll());
    return content.isObject() ? content.object().value(QStringLiteral("lyric")).toString() : QString();
}

void PlaylistManager::saveLyricToCache(const QString &songhash, const QString &lyric) const
{
    // An empty lyric is not stored, as it would read back like a missing one.
    if (lyric.isEmpty() || !Platform::isSafeCacheKey(songhash))
        return;
    ensureCacheDir();
    // Replaced whole via a temporary file, so an interrupted save keeps the previous lyric.
    const QJsonObject content { { QStringLiteral("songhash"), songhash }, { QStringLiteral("lyric"), lyric } };
    if (Playback::writeWholeFile(lyricCachePath(songhash), QJsonDocument(content).toJson(QJsonDocument::Compact))
        == Playback::WholeFileWrite::Written) {
        qCDebug(lcPlayback) << "歌词已缓存:" << songhash;
    }
}

// Tells whether the row still holds the song it held when a request began. If row 0 is removed
// while a lyric for row 2 is being fetched, row 2 now has another song and the hash no longer
// matches.
bool PlaylistManager::isCurrentEntry(const QList<SongInfo> &queue, int index, const QString &songhash)
{
    return index >= 0 && index < queue.size() && queue.at(index).songhash == songhash;
}

// Tries the lyric held in the queue, then the cache file, then the service, and parses the first
// one found. `index` must be a valid row, as it is used unchecked. Only the two play lookups write
// log lines.
void PlaylistManager::lookupLyric(QList<SongInfo> &queue, int index, LyricLookup lookup, const QString &requestedHash)
{
    const bool playing = lookup == LyricLookup::PlayByIndex || lookup == LyricLookup::PlayByHash;
    SongInfo &song = queue[index];
    if (!song.lyric.isEmpty()) {
        if (playing)
            qCDebug(lcPlayback) << "已有歌词";
        m_lyricParser.parseKRCLyrics(song.lyric);
        return;
    }
    const QString cached = loadLyricFromCache(song.songhash);
    if (!cached.isEmpty()) {
        if (playing)
            qCDebug(lcPlayback) << "从本地缓存加载歌词";
        // Kept in the entry, so the next lookup for it needs no file.
        song.lyric = cached;
        m_lyricParser.parseKRCLyrics(cached);
        return;
    }
    QList<SongInfo> *queuePointer = &queue;
    // The row and a copy of the hash are captured, not the `song` reference, which would dangle if
    // the list moved its entries. The list object itself has to outlive the request.
    fetchLyricData(
        song.songhash, [this, queuePointer, index, lookup, requestedHash, hash = song.songhash](const QString &lyric) {
            applyFetchedLyric(queuePointer, index, hash, lookup, requestedHash, lyric);
        });
}

void PlaylistManager::applyFetchedLyric(QList<SongInfo> *queue, int index, const QString &entryHash, LyricLookup lookup,
    const QString &requestedHash, const QString &lyric)
{
    if (lyric.isEmpty()) {
        if (lookup == LyricLookup::PlayByIndex || lookup == LyricLookup::PlayByHash)
            qCWarning(lcPlayback) << "获取lyric失败";
        return;
    }
    // A restore only shows the lyric; it writes neither the queue entry nor the cache file.
    if (lookup != LyricLookup::Restore) {
        // The queue may have changed while the request ran; only the entry that still holds the song is written.
        if (isCurrentEntry(*queue, index, entryHash))
            (*queue)[index].lyric = lyric;
        // Saved even if the entry has moved, since the file is keyed by hash and not by row. A
        // lookup by hash files it under the hash that was asked for.
        saveLyricToCache(lookup == LyricLookup::PlayByHash ? requestedHash : entryHash, lyric);
    }
    m_lyricParser.parseKRCLyrics(lyric);
}

// Brings the lyric values in line with the play position, given in the parser's time unit, and
// signals only when something visible changed.
void PlaylistManager::updateLyricPosition(qint64 position)
{
    const QString text = m_lyricParser.getLyricAtTime(position);
    const int index = m_lyricParser.getCharIndexAtTime(position);
    const float progress = m_lyricParser.getCharProgressAtTime(position);
    const float oldProgress = m_lyricCharProgress;
    m_lyricCharProgress = progress;
    // On the same text and character only the progress within the character can differ. A step
    // from 0.500 to 0.520 is signalled; one from 0.5000 to 0.5004 is below the threshold and is
    // not.
    if (text == m_currlyric && index == m_lyricCharIndex) {
        if (std::fabs(progress - oldProgress) > 0.001f)
            Q_EMIT currlyricChanged();
        return;
    }
    m_currlyric = text;
    m_lyricCharIndex = index;
    // The character list is fetched again only when the text or character index changes, and
    // before the signal, so that slots read values that belong together.
    m_lyricChars = m_lyricParser.getCurrentChars(position);
    m_lyricCharCount = int(m_lyricChars.size());
    Q_EMIT currlyricChanged();
}
