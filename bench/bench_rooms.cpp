// Load on the demo room server: many members in many rooms chatting and acting at once. Starts korvel-demo-service,
// connects the members, runs for a while and prints throughput, chat broadcast latency, the server's peak memory and
// whether every chat message reached every member of its room. Then 5 members join that ping and never read what
// they are sent: prints the server's memory with them and how many of them it dropped.
#include "benchservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Settings
{
    int clients = 200;
    int rooms = 20;
    int seconds = 60;
    int intervalMs = 3000;
};

struct Member
{
    int id = 0;
    int room = 0;
    std::unique_ptr<QWebSocket> socket;
    int chatsSent = 0;
    int actionsSent = 0;
    QHash<int, int> chatsReceivedFrom; // sender id -> count
};

class LoadRun : public QObject
{
public:
    LoadRun(Settings settings, QString service)
        : m_settings(settings)
        , m_servicePath(std::move(service))
    { }

    int run()
    {
        if (!startService() || !fetchSongs() || !connectMembers())
            return 1;
        std::printf("%d members in %d rooms connected; running %d s, a chat message and an action every %d ms each\n",
            m_settings.clients, m_settings.rooms, m_settings.seconds, m_settings.intervalMs);
        std::fflush(stdout);
        m_clock.start();
        std::vector<std::unique_ptr<QTimer>> timers;
        for (Member &member : m_members) {
            auto timer = std::make_unique<QTimer>();
            timer->setInterval(m_settings.intervalMs);
            connect(timer.get(), &QTimer::timeout, this, [this, &member]() { act(member); });
            // Spread the members over the interval so that the load is even.
            QTimer::singleShot(QRandomGenerator::global()->bounded(m_settings.intervalMs), timer.get(),
                [t = timer.get()]() { t->start(); });
            timers.push_back(std::move(timer));
        }
        wait(m_settings.seconds * 1000);
        const double elapsedSeconds = m_clock.elapsed() / 1000.0;
        timers.clear();
        const quint64 framesAtStop = m_framesReceived;
        wait(3000); // let the last broadcasts arrive
        report(elapsedSeconds, framesAtStop);
        measureMembersThatNeverRead();
        m_members.clear();
        return 0;
    }

private:
    static void wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    bool startService() { return m_service.start(m_servicePath, { QStringLiteral("--state-dir"), stateDirectory() }); }

    QString stateDirectory() const { return QDir::tempPath() + QStringLiteral("/korvel-bench-rooms"); }

    bool fetchSongs()
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply
            = manager.get(QNetworkRequest(QUrl(m_service.apiBase + QStringLiteral("/top/song?pagesize=100"))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        for (const QJsonValue &song :
            QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toArray())
            m_songs.append(song.toObject());
        reply->deleteLater();
        return !m_songs.isEmpty();
    }

    bool connectMembers()
    {
        m_members.resize(size_t(m_settings.clients));
        int connected = 0;
        for (int i = 0; i < m_settings.clients; ++i) {
            Member &member = m_members[size_t(i)];
            member.id = i;
            member.room = i % m_settings.rooms;
            member.socket = std::make_unique<QWebSocket>();
            connect(member.socket.get(), &QWebSocket::connected, this, [&connected]() { ++connected; });
            connect(member.socket.get(), &QWebSocket::textMessageReceived, this,
                [this, &member](const QString &text) { receive(member, text); });
            QUrl url(m_service.roomServer + QStringLiteral("/ws"));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("userid"), QStringLiteral("bench-%1").arg(i));
            query.addQueryItem(QStringLiteral("roomid"), QStringLiteral("load-%1").arg(member.room));
            query.addQueryItem(QStringLiteral("nickname"), QStringLiteral("Member %1").arg(i));
            url.setQuery(query);
            member.socket->open(url);
        }
        QElapsedTimer waited;
        waited.start();
        while (connected < m_settings.clients && waited.elapsed() < 30000)
            wait(50);
        if (connected < m_settings.clients) {
            std::fprintf(stderr, "only %d of %d members connected\n", connected, m_settings.clients);
            return false;
        }
        wait(500);
        return true;
    }

    void send(Member &member, const QJsonObject &message)
    {
        member.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        ++m_messagesSent;
    }

    void act(Member &member)
    {
        ++member.chatsSent;
        send(member,
            { { QStringLiteral("action"), 300 },
                { QStringLiteral("params"),
                    QJsonObject { { QStringLiteral("message"),
                        QStringLiteral("%1 %2").arg(member.id).arg(m_clock.nsecsElapsed()) } } } });
        const int kind = member.actionsSent++ % 4;
        if (kind == 0) {
            const QJsonObject song = m_songs.at(QRandomGenerator::global()->bounded(int(m_songs.size())));
            send(member,
                { { QStringLiteral("action"), 205 },
                    { QStringLiteral("params"),
                        QJsonObject { { QStringLiteral("songname"), song.value(QStringLiteral("songname")) },
                            { QStringLiteral("songhash"), song.value(QStringLiteral("hash")) } } } });
        } else {
            static const int others[] = { 208, 212, 203, 204 };
            const int action = kind == 3 ? others[2 + (member.actionsSent / 4) % 2] : others[kind - 1];
            send(member, { { QStringLiteral("action"), action } });
        }
    }

    void receive(Member &member, const QString &text)
    {
        ++m_framesReceived;
        if (!text.startsWith(QStringLiteral("{\"action\":301")))
            return;
        const QString message = QJsonDocument::fromJson(text.toUtf8())
                                    .object()
                                    .value(QStringLiteral("data"))
                                    .toObject()
                                    .value(QStringLiteral("message"))
                                    .toString();
        const int sender = message.section(QLatin1Char(' '), 0, 0).toInt();
        const qint64 sentNs = message.section(QLatin1Char(' '), 1, 1).toLongLong();
        ++member.chatsReceivedFrom[sender];
        m_latenciesUs.push_back((m_clock.nsecsElapsed() - sentNs) / 1000);
    }

    static QString statusValue(qint64 pid, const char *key)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return QStringLiteral("?");
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(key))
                return QString::fromLatin1(line.mid(int(qstrlen(key))).simplified());
        }
        return QStringLiteral("?");
    }

    void report(double seconds, quint64 framesAtStop)
    {
        std::sort(m_latenciesUs.begin(), m_latenciesUs.end());
        auto percentile = [this](double p) {
            return m_latenciesUs.empty() ? 0.0 : m_latenciesUs[size_t(p * double(m_latenciesUs.size() - 1))] / 1000.0;
        };
        qint64 expected = 0;
        qint64 delivered = 0;
        int membersMissingSome = 0;
        for (const Member &receiver : m_members) {
            bool complete = true;
            for (const Member &sender : m_members) {
                if (sender.room != receiver.room)
                    continue;
                expected += sender.chatsSent;
                const int got = receiver.chatsReceivedFrom.value(sender.id);
                delivered += got;
                complete = complete && got == sender.chatsSent;
            }
            membersMissingSome += complete ? 0 : 1;
        }
        std::printf("requests handled:        %.1f per second (%llu in %.1f s)\n", m_messagesSent / seconds,
            static_cast<unsigned long long>(m_messagesSent), seconds);
        std::printf("messages delivered:      %.1f per second to members\n", framesAtStop / seconds);
        std::printf("chat broadcast latency:  median %.2f ms, 99th percentile %.2f ms (%zu deliveries)\n",
            percentile(0.5), percentile(0.99), m_latenciesUs.size());
        std::printf("service peak memory:     %s (resident now %s)\n",
            qPrintable(statusValue(m_service.process.processId(), "VmHWM:")),
            qPrintable(statusValue(m_service.process.processId(), "VmRSS:")));
        std::printf("every chat message reached every member of its room: %s (%lld of %lld deliveries%s)\n",
            expected == delivered && membersMissingSome == 0 ? "yes" : "NO", static_cast<long long>(delivered),
            static_cast<long long>(expected),
            membersMissingSome ? qPrintable(QStringLiteral(", %1 members missed some").arg(membersMissingSome)) : "");
    }

    // Members that send pings as fast as they can and take in nothing of what comes back or is broadcast to them.
    void measureMembersThatNeverRead()
    {
        constexpr int members = 5;
        constexpr int seconds = 10;
        const QString before = statusValue(m_service.process.processId(), "VmRSS:");
        const QUrl server(m_service.roomServer);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < members; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->setReadBufferSize(1024);
            socket->connectToHost(server.host(), quint16(server.port()));
            socket->write(QStringLiteral("GET /ws?userid=mute-%1&roomid=load-0&nickname=M HTTP/1.1\r\nHost: x\r\n"
                                         "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                         "Sec-WebSocket-Version: 13\r\n\r\n")
                              .arg(i)
                              .toLatin1());
            sockets.push_back(std::move(socket));
        }
        wait(500);
        const QByteArray ping = QByteArray::fromHex("89fd00000000") + QByteArray(125, 'p');
        QByteArray burst;
        for (int i = 0; i < 200; ++i)
            burst += ping;
        quint64 pings = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            for (const auto &socket : sockets) {
                if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * 1024 * 1024) {
                    socket->write(burst);
                    pings += 200;
                }
            }
            wait(5);
        }
        const int dropped = int(std::count_if(sockets.begin(), sockets.end(),
            [](const auto &socket) { return socket->state() != QAbstractSocket::ConnectedState; }));
        std::printf("5 members that ping and never read, %d s (%llu pings sent): service memory %s before, %s after, "
                    "peak %s; %d of %d dropped by the server\n",
            seconds, static_cast<unsigned long long>(pings), qPrintable(before),
            qPrintable(statusValue(m_service.process.processId(), "VmRSS:")),
            qPrintable(statusValue(m_service.process.processId(), "VmHWM:")), dropped, members);
    }

    Settings m_settings;
    QString m_servicePath;
    BenchService::Service m_service;
    QList<QJsonObject> m_songs;
    std::vector<Member> m_members;
    QElapsedTimer m_clock;
    quint64 m_messagesSent = 0;
    quint64 m_framesReceived = 0;
    std::vector<qint64> m_latenciesUs;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Load benchmark of the demo room server."));
    parser.addHelpOption();
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Members (default 200)."),
        QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption rooms(
        QStringLiteral("rooms"), QStringLiteral("Rooms (default 20)."), QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of the run (default 60)."),
        QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption interval(QStringLiteral("interval"),
        QStringLiteral("Each member's pace (default 3000 ms)."), QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("The korvel-demo-service program."),
        QStringLiteral("PATH"), QStringLiteral(KORVEL_DEMO_SERVICE));
    parser.addOptions({ clients, rooms, seconds, interval, service });
    parser.process(app);
    Settings settings;
    settings.clients = std::max(1, parser.value(clients).toInt());
    settings.rooms = std::clamp(parser.value(rooms).toInt(), 1, settings.clients);
    settings.seconds = std::max(1, parser.value(seconds).toInt());
    settings.intervalMs = std::max(100, parser.value(interval).toInt());
    LoadRun run(settings, parser.value(service));
    return run.run();
}
