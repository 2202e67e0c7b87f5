// What a queue song needs from the music service: its play URL and its lyric, the lyric by way of the lyric cache
// files. Answers that arrive after the listener has moved on to another song still fill their queue entry and the
// lyric cache, but never reach the player or the lyric display.
#pragma once

#include "net/requestlimits.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

class PlayQueue;
class QJsonObject;
class QUrl;

class SongFetcher : public QObject
{
    Q_OBJECT

public:
    // Called once with the result, or with an empty text when there is none.
    using Completion = std::function<void(const QString &)>;
    // Who asked decides where a found text is kept and whether a failure is logged. Prefetch: the song to be heard
    // next, asked for ahead while another plays.
    enum class Requester { Play, LoadPaused, Restore, Prefetch };
    // Taken for every song the player is given; answers asked for under an older ticket are late.
    using Ticket = quint64;
    // Runs once the play URL of the song given to the player last is known, with the song's place in its queue.
    using UrlUse = std::function<void(int index, const QString &url)>;

    explicit SongFetcher(QObject *parent = nullptr);

    void fetchSongUrl(const QString &songhash, const Completion &completion);
    // The completion is not called when the service knows no lyric for the song; `noLyric` is, where given.
    void fetchLyricData(
        const QString &songhash, const Completion &completion, const std::function<void()> &noLyric = {});
    void fetchLyricContent(const QString &id, const QString &accesskey, const Completion &completion);
    // The lyric cache keeps at most lyricCacheLimit files ("lyrics_<hash>.json", a few kB each): a save past it
    // removes the ones read or saved least recently. Reading one counts as using it.
    static constexpr int lyricCacheLimit = 1000;
    static QString loadLyricFromCache(const QString &songhash);
    static void saveLyricToCache(const QString &songhash, const QString &lyric);

    // Another song is given to the player: from now on the answers for songs asked for before are late.
    Ticket beginSong() { return ++m_ticket; }
    Ticket currentTicket() const { return m_ticket; }

    // Ends each request after this long in all instead of after its limits' deadline (0: the limits' own).
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }
    bool isCurrent(Ticket ticket) const { return ticket == m_ticket; }

    // Asks for the play URL of the queue's song with that hash. Except for a restore, the URL is kept in the song's
    // entry wherever the song stands by then; `use` runs only while the ticket is current, `noUrl` (where given)
    // when no URL came or the song has left the queue.
    void lookUpSongUrl(PlayQueue *queue, const QString &songhash, Requester requester, Ticket ticket,
        const UrlUse &use, const std::function<void()> &noUrl = {});

    // Looks for the lyric of the queue's song at index: in its entry, then its lyric cache file, then at the service.
    // While the ticket is current, currentLyricChanged reports it, or an empty text at once when the service has to
    // be asked.
    void lookUpLyric(PlayQueue *queue, int index, Requester requester, Ticket ticket);
    // The lyric of the queue's song at index, to be heard next, made ready ahead in its entry (from its lyric cache
    // file, else from the service, then kept in the cache file too), so that lookUpLyric finds it there when the song
    // starts. Nothing is shown now. A lookUpLyric of that song while the answer is on its way waits for it instead of
    // asking again, and one just after the service knew no lyric for it does not ask again either.
    void lookUpLyricAhead(PlayQueue *queue, int index);

Q_SIGNALS:
    // The lyric of the song given to the player last: its KRC text, or empty while it has none.
    void currentLyricChanged(const QString &krc);

private:
    // GETs the URL within the limits and hands the answer's JSON object to `use`; a failed request or an answer that
    // is not an object is logged with the given warning (none when null) and completes with an empty text.
    void requestJsonObject(const QUrl &url, const Net::RequestLimits &limits, const char *transportWarning,
        const char *notObjectWarning, const Completion &completion,
        const std::function<void(const QJsonObject &)> &use);
    void keepFetchedLyric(
        PlayQueue *queue, const QString &songhash, Requester requester, Ticket ticket, const QString &lyric);
    void publishLyric(Ticket ticket, const QString &krc);
    bool joinLyricAhead(const QString &songhash, Requester requester, Ticket ticket);
    void lyricAheadArrived(PlayQueue *queue, const QString &songhash, const QString &lyric, bool noLyric);

    // A lyric asked for ahead, by song hash: on its way, or come without a lyric (`failed`: the answer was a failure,
    // not "none"), until the song is looked up or the next lyric is asked for ahead.
    struct LyricAhead
    {
        bool onItsWay = true;
        bool failed = false;
        // The song's lookup that waits for the answer: who asked, under which ticket (0: none waits).
        Requester waiting = Requester::Play;
        Ticket waitingTicket = 0;
    };
    QHash<QString, LyricAhead> m_lyricsAhead;

    QNetworkAccessManager m_network;
    Ticket m_ticket = 0;
    int m_deadlineMs = 0;
};
