// How closely two members of one room of the demo service hear the same moment: a late joiner comes in 5 s into a
// song; then steady play with one pause and resume and one song change. Run against rooms that send their play
// clock, over a direct link and with added delay on the late member's downlink, and against rooms without the
// clock (the 3 s rule alone) as the baseline. Prints, per run: the time until the joiner is within 100 ms of the
// first member, the offset (p50, p95, max) over steady play, and the time until within 100 ms after the resume and
// after the song change, and when into steady play the largest offset came (the pause is a third into it, the song
// change two thirds). Positions are each member's backend position, smoothed the way the room client smooths
// it (the backend reports in steps of a few hundred milliseconds). Needs an audio device (on a headless machine:
// source <(scripts/pulse-null.sh start) first).
#include "testenvironment.h"
#include "together/playerclock.h"
#include "togetherbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace TogetherBench;

namespace {

constexpr qint64 closeMs = 100;

// Relays one member's room link, holding back every message from the server by a fixed delay.
class DelayingProxy : public QObject
{
public:
    DelayingProxy(const QString &upstream, int delayMs)
        : m_upstream(upstream)
        , m_delayMs(delayMs)
        , m_server(QStringLiteral("delaying proxy"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QWebSocketServer::newConnection, this, &DelayingProxy::accept);
    }

    QString host() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void accept()
    {
        QWebSocket *member = m_server.nextPendingConnection();
        auto *server = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, member);
        auto *queued = new QStringList;
        connect(member, &QObject::destroyed, [queued] { delete queued; });
        QUrl url(m_upstream);
        url.setPath(member->requestUrl().path());
        url.setQuery(member->requestUrl().query());
        connect(member, &QWebSocket::textMessageReceived, server, [server, queued](const QString &text) {
            if (server->state() == QAbstractSocket::ConnectedState)
                server->sendTextMessage(text);
            else
                queued->append(text);
        });
        connect(server, &QWebSocket::connected, server, [server, queued] {
            for (const QString &text : std::as_const(*queued))
                server->sendTextMessage(text);
            queued->clear();
        });
        connect(server, &QWebSocket::textMessageReceived, member, [this, member](const QString &text) {
            QTimer::singleShot(m_delayMs, member, [member, text] { member->sendTextMessage(text); });
        });
        connect(member, &QWebSocket::disconnected, member, &QObject::deleteLater);
        server->open(url);
    }

    QString m_upstream;
    int m_delayMs;
    QWebSocketServer m_server;
};

// A member's position between the backend's coarse reports.
struct Listener
{
    Member member;
    PlayerClock clock;
    QElapsedTimer sinceStart;

    Listener() { sinceStart.start(); }
    void sample()
    {
        if (member.playing())
            clock.sample(member.player()->position(), sinceStart.elapsed());
        else
            clock.restart();
    }
};

struct Run
{
    QString name;
    bool roomClock = true;
    int delayMs = 0;
};

struct Figures
{
    qint64 joinMs = -1;
    qint64 resumeMs = -1;
    qint64 changeMs = -1;
    std::vector<qint64> offsets;
    qint64 maxAtMs = 0; // into steady play
};

class Room
{
public:
    Room(Listener &first, Listener &late)
        : m_first(first)
        , m_late(late)
    {
        m_sampler.setInterval(20);
        QObject::connect(&m_sampler, &QTimer::timeout, [this] {
            m_first.sample();
            m_late.sample();
        });
        m_sampler.start();
    }

    bool together()
    {
        return m_first.member.playing() && m_late.member.playing() && m_first.clock.isRunning()
            && m_late.clock.isRunning()
            && m_first.member.manager.currentSongHash() == m_late.member.manager.currentSongHash();
    }

    qint64 offset()
    {
        const qint64 now = m_first.sinceStart.elapsed();
        return std::abs(m_late.clock.positionAt(m_late.sinceStart.elapsed()) - m_first.clock.positionAt(now));
    }

    // Time until both play the same song within 100 ms of each other; -1 if not within the limit.
    qint64 timeUntilClose(int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Held for a moment, so that one lucky sample does not count.
        int closeSamples = 0;
        while (clock.elapsed() < limitMs) {
            wait(20);
            closeSamples = together() && offset() <= closeMs ? closeSamples + 1 : 0;
            if (closeSamples >= 5)
                return clock.elapsed() - 80;
        }
        return -1;
    }

private:
    Listener &m_first;
    Listener &m_late;
    QTimer m_sampler;
};

Figures measure(const Run &run, const QString &program, int steadySeconds)
{
    Figures figures;
    Service demo;
    if (!demo.start(program, run.roomClock ? QStringList() : QStringList { QStringLiteral("--rooms-without-clock") }))
        return figures;
    TestEnvironment environment(demo.apiBase);
    qputenv("KORVEL_ROOM_SERVER", demo.roomServer.toUtf8());
    const QList<QJsonObject> songs = songsLongestFirst(demo.apiBase);
    Listener first;
    Listener late;
    first.member.client.setUrl(QStringLiteral("bench"), QStringLiteral("first"));
    if (songs.size() < 4 || !waitFor([&] { return first.member.client.isConnected(); }, 5000))
        return figures;
    for (const QJsonObject &song : songs.mid(0, 4)) {
        first.member.client.addSongToTogether(song.value(QStringLiteral("songname")).toString(),
            song.value(QStringLiteral("hash")).toString(), QString(), QString(), QString(), QString());
        wait(150);
    }
    if (!waitFor([&] { return first.member.playing() && first.member.player()->position() >= 5000; }, 20000))
        return figures;

    std::unique_ptr<DelayingProxy> proxy;
    if (run.delayMs > 0) {
        proxy = std::make_unique<DelayingProxy>(demo.roomServer, run.delayMs);
        qputenv("KORVEL_ROOM_SERVER", proxy->host().toUtf8());
    }
    Room room(first, late);
    late.member.client.setUrl(QStringLiteral("bench"), QStringLiteral("late"));
    figures.joinMs = room.timeUntilClose(20000);

    QElapsedTimer steady;
    steady.start();
    const qint64 steadyMs = qint64(steadySeconds) * 1000;
    bool paused = false;
    bool changed = false;
    while (steady.elapsed() < steadyMs) {
        wait(100);
        if (room.together()) {
            figures.offsets.push_back(room.offset());
            if (figures.offsets.back() >= *std::max_element(figures.offsets.begin(), figures.offsets.end()))
                figures.maxAtMs = steady.elapsed();
        }
        if (!paused && steady.elapsed() >= steadyMs / 3) {
            paused = true;
            first.member.client.pauseTogether();
            wait(2000);
            first.member.client.resumeTogether();
            figures.resumeMs = room.timeUntilClose(10000);
        }
        if (!changed && steady.elapsed() >= 2 * steadyMs / 3) {
            changed = true;
            first.member.client.playNextTogether();
            // The song the room changes to must be the one both play.
            waitFor([&] { return !room.together(); }, 3000);
            figures.changeMs = room.timeUntilClose(10000);
        }
    }
    first.member.client.disconnectFromServer();
    late.member.client.disconnectFromServer();
    return figures;
}

QString shown(qint64 ms)
{
    return ms < 0 ? QStringLiteral("never") : QStringLiteral("%1 ms").arg(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Two members in one room: how closely they hear the same moment."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"),
        QStringLiteral("Steady play measured per run (default 300)."), QStringLiteral("S"), QStringLiteral("300"));
    const QCommandLineOption delay(QStringLiteral("delay"),
        QStringLiteral("Delay added on the late member's downlink (default 80)."), QStringLiteral("MS"),
        QStringLiteral("80"));
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("The korvel-demo-service program."),
        QStringLiteral("PATH"), QStringLiteral(KORVEL_DEMO_SERVICE));
    parser.addOptions({ seconds, delay, service });
    parser.process(app);
    const int steadySeconds = std::max(15, parser.value(seconds).toInt());
    const int delayMs = std::max(1, parser.value(delay).toInt());
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=false\nkorvel.*.info=false\nqt.multimedia*=false"));

    const QList<Run> runs {
        { QStringLiteral("rooms without the clock (3 s rule), direct"), false, 0 },
        { QStringLiteral("rooms without the clock (3 s rule), +%1 ms down").arg(delayMs), false, delayMs },
        { QStringLiteral("room clock, direct"), true, 0 },
        { QStringLiteral("room clock, +%1 ms down").arg(delayMs), true, delayMs },
    };
    std::printf("%d s of steady play per run, one pause (2 s) and resume and one song change in it; within = %lld ms\n",
        steadySeconds, static_cast<long long>(closeMs));
    std::printf("%-46s %10s %8s %8s %8s %8s %12s %12s\n", "run", "join", "p50", "p95", "max", "max at", "after resume",
        "after change");
    for (const Run &run : runs) {
        const Figures f = measure(run, parser.value(service), steadySeconds);
        std::printf("%-46s %10s %5.0f ms %5.0f ms %5.0f ms %6.1f s %12s %12s\n", qPrintable(run.name),
            qPrintable(shown(f.joinMs)), percentile(f.offsets, 0.5), percentile(f.offsets, 0.95),
            percentile(f.offsets, 1.0), double(f.maxAtMs) / 1000.0, qPrintable(shown(f.resumeMs)),
            qPrintable(shown(f.changeMs)));
        std::fflush(stdout);
    }
    return 0;
}
