// How closely two members of one room of the demo service sound together: a late joiner comes in 5 s into a song;
// then steady play with one pause and resume and one song change. Run against rooms that send their play clock, over
// a direct link and with added delay on the late member's downlink, and against rooms without the clock (the 3 s rule
// alone) as the baseline. The service plays its tone-per-second test songs; each member plays into a sink of its own,
// both sinks being the two channels of one null sink, whose monitor one parec records, so that the two members'
// sound lies side by side, sample for sample: the offset between the recordings is the offset of the tones' onsets.
// Prints, per run: the time until the joiner is within 40 ms of the first member, the offset of the recordings (p50,
// p95, max) over steady play, beside the offset of the reported positions, the time until within 40 ms after the
// resume and after the song change, the seeks made to follow the room in steady play and the speeds played at.
// Needs a PulseAudio server (on a headless machine: source <(scripts/pulse-null.sh start) first), pactl and parec.
#include "testenvironment.h"
#include "togetherbench.h"
#include "tonerecording.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QHash>
#include <QFile>
#include <QProcess>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

using namespace TogetherBench;

namespace {

constexpr qint64 closeMs = 40;
const QString mixSink = QStringLiteral("korvel_sync_mix");
const QString firstSink = QStringLiteral("korvel_sync_first");
const QString lateSink = QStringLiteral("korvel_sync_late");

// The two members' sinks: the left and the right channel of one null sink, unloaded again at the end.
class TwoSinks
{
public:
    bool load()
    {
        return loadModule({ QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + mixSink,
                   QStringLiteral("channels=2"), QStringLiteral("channel_map=front-left,front-right") })
            && loadModule({ QStringLiteral("module-remap-sink"), QStringLiteral("sink_name=") + firstSink,
                QStringLiteral("master=") + mixSink, QStringLiteral("channels=1"),
                QStringLiteral("master_channel_map=front-left"), QStringLiteral("channel_map=mono"),
                QStringLiteral("remix=no") })
            && loadModule({ QStringLiteral("module-remap-sink"), QStringLiteral("sink_name=") + lateSink,
                QStringLiteral("master=") + mixSink, QStringLiteral("channels=1"),
                QStringLiteral("master_channel_map=front-right"), QStringLiteral("channel_map=mono"),
                QStringLiteral("remix=no") });
    }
    ~TwoSinks()
    {
        for (auto it = m_modules.crbegin(); it != m_modules.crend(); ++it)
            QProcess::execute(QStringLiteral("pactl"), { QStringLiteral("unload-module"), *it });
    }

private:
    bool loadModule(const QStringList &arguments)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), QStringList { QStringLiteral("load-module") } + arguments);
        pactl.waitForFinished(5000);
        const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        if (pactl.exitCode() != 0 || module.isEmpty()) {
            std::fprintf(stderr, "pactl load-module %s: %s\n", qPrintable(arguments.first()),
                pactl.readAllStandardError().constData());
            return false;
        }
        m_modules.append(module);
        return true;
    }
    QStringList m_modules;
};

// Onsets of the tones in one channel of an interleaved stereo recording, in milliseconds from its start: the first
// sample past a third of the tones' level at least 300 ms after the last one.
std::vector<double> onsets(const QByteArray &stereo, int channel)
{
    const auto *samples = reinterpret_cast<const qint16 *>(stereo.constData());
    const qsizetype frames = stereo.size() / 4;
    constexpr double level = 8000;
    constexpr qsizetype apart = ToneRecording::sampleRate * 3 / 10;
    std::vector<double> found;
    qsizetype lastLoud = -apart;
    for (qsizetype i = 0; i < frames; ++i) {
        if (std::abs(double(samples[2 * i + channel])) <= level)
            continue;
        if (i - lastLoud >= apart)
            found.push_back(double(i) * 1000.0 / ToneRecording::sampleRate);
        lastLoud = i;
    }
    return found;
}

// The late member's tone minus the first member's nearest one, per tone of the first (within half a second).
struct Heard
{
    double atMs; // into the recording
    double offsetMs;
};
std::vector<Heard> offsetsHeard(const QByteArray &stereo)
{
    const std::vector<double> first = onsets(stereo, 0);
    const std::vector<double> late = onsets(stereo, 1);
    std::vector<Heard> heard;
    for (double at : first) {
        const auto nearest = std::min_element(
            late.begin(), late.end(), [at](double a, double b) { return std::abs(a - at) < std::abs(b - at); });
        if (nearest != late.end() && std::abs(*nearest - at) < 500)
            heard.push_back({ at, *nearest - at });
    }
    return heard;
}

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

// With --trace: what each member does around the join, the resume and the change, as it happens (ms since the
// event): the room's messages as they arrive, and the player's state whenever it changes.
class Trace
{
public:
    static bool &enabled()
    {
        static bool on = false;
        return on;
    }
    void begin(const char *event)
    {
        m_clock.start();
        m_last.clear();
        if (enabled())
            std::printf("  -- %s\n", event);
    }
    void note(const char *who, const QString &what)
    {
        if (enabled() && m_clock.isValid())
            std::printf("  %6lld %-5s %s\n", static_cast<long long>(m_clock.elapsed()), who, qPrintable(what));
    }
    // Printed when it differs from the last state printed for this member.
    void state(const char *who, const QString &state)
    {
        if (m_last.value(QLatin1String(who)) == state)
            return;
        m_last.insert(QLatin1String(who), state);
        note(who, state);
    }

private:
    QElapsedTimer m_clock;
    QHash<QString, QString> m_last;
};

Trace &trace()
{
    static Trace instance;
    return instance;
}

// A member: its player plays into a sink of its own.
struct Listener
{
    Member member;
    const char *name = "";
    // Where the player said it was, while it played, on the clock the recording's samples are placed on.
    struct Sample
    {
        qint64 atMs;
        qint64 positionMs;
    };
    std::vector<Sample> samples;
    const QElapsedTimer *clock = nullptr;
    void sample()
    {
        if (clock && member.playing() && !member.player()->isBuffering())
            samples.push_back({ clock->elapsed(), member.player()->position() });
    }
    // The position it reported at atMs, from the samples either side (at most 150 ms apart); nothing between them.
    std::optional<double> positionAt(double atMs) const
    {
        const auto after = std::lower_bound(samples.begin(), samples.end(), atMs,
            [](const Sample &sample, double at) { return double(sample.atMs) < at; });
        if (after == samples.begin() || after == samples.end())
            return std::nullopt;
        const Sample &before = *(after - 1);
        if (after->atMs - before.atMs > 150 || after->positionMs < before.positionMs)
            return std::nullopt;
        const double share = (atMs - double(before.atMs)) / double(std::max<qint64>(1, after->atMs - before.atMs));
        return double(before.positionMs) + share * double(after->positionMs - before.positionMs);
    }

    void traceRoom()
    {
        QObject::connect(&member.client, &WebSocketClient::songAnnounced, &member.client,
            [this](const RoomProtocol::SongInfo &song) {
                trace().note(name,
                    QStringLiteral("song info %1 seq %2 playing %3 pos %4 play_at in %5")
                        .arg(song.songhash.left(6))
                        .arg(song.timing.seq)
                        .arg(song.isPlaying)
                        .arg(song.timing.positionMs)
                        .arg(song.timing.playAtMs < 0 ? -1
                                                      : song.timing.playAtMs - QDateTime::currentMSecsSinceEpoch()));
            });
        QObject::connect(&member.client, &WebSocketClient::progressReported, &member.client,
            [this](const RoomProtocol::PlayProgress &progress) {
                trace().note(name,
                    QStringLiteral("progress seq %1 playing %2 pos %3 play_at in %4")
                        .arg(progress.timing.seq)
                        .arg(progress.isPlaying)
                        .arg(progress.timing.positionMs)
                        .arg(progress.timing.playAtMs < 0
                                ? -1
                                : progress.timing.playAtMs - QDateTime::currentMSecsSinceEpoch()));
            });
    }
    void traceState()
    {
        PlaybackEngine *engine = member.player();
        // Positions in tens of milliseconds, so that a standing and a moving player read apart.
        trace().state(name,
            QStringLiteral("%1 status %2 wants %3 playing %4 buffering %5 seeking %6 at %7 room %8 off %9 rate %10")
                .arg(member.manager.currentSongHash().left(6))
                .arg(int(engine->mediaStatus()))
                .arg(engine->wantsToPlay())
                .arg(engine->isPlaying())
                .arg(engine->isBuffering())
                .arg(engine->isSeeking())
                .arg(engine->position() / 100 * 100)
                .arg(member.playback()->expectedRoomPositionMs() / 100 * 100)
                .arg(member.playback()->playerOffsetMs() / 10 * 10)
                .arg(member.playback()->correctionRate(), 0, 'f', 3));
    }

    bool useSink(const QString &sink)
    {
        const QString name = QStringLiteral("pulse/") + sink;
        PlaybackEngine *engine = member.player();
        // mpv, and with it the output list, starts on first use.
        engine->wantOutputs();
        const bool listed = waitFor(
            [&] {
                const QList<PlaybackEngine::Output> outputs = engine->outputs();
                return std::any_of(outputs.begin(), outputs.end(),
                    [&](const PlaybackEngine::Output &output) { return output.name == name; });
            },
            5000);
        engine->setOutput(name);
        return listed;
    }
    qint64 position() { return member.player()->position(); }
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
    std::vector<qint64> positionOffsets;
    std::vector<qint64> heardOffsets; // between the recordings, steady play
    double heardAfterResumeMs = -1; // the first tones heard after the resume and after the change
    double heardAfterChangeMs = -1;
    int steadySeeks = 0;
    double slowest = 1.0;
    double fastest = 1.0;
    // How much later than in steady play the first tone after a start was heard, against the position the player
    // reported for that moment: a sound that stands still while the position runs shows here. Join (late member),
    // resume and change (first / late member); -1: not measured.
    double joinLagMs = -1;
    double resumeLagMs[2] = { -1, -1 };
    double changeLagMs[2] = { -1, -1 };
};

// Per tone heard on a member's channel: how far the member's reported position was past that tone's second when
// the tone reached the recording (onsetsAtMs on the member's sample clock).
std::vector<std::pair<double, double>> positionPastTones(
    const Listener &listener, const std::vector<double> &onsetsAtMs)
{
    std::vector<std::pair<double, double>> past;
    for (const double at : onsetsAtMs) {
        const std::optional<double> position = listener.positionAt(at);
        if (position)
            past.push_back({ at, *position - std::round(*position / 1000.0) * 1000.0 });
    }
    return past;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Room
{
public:
    Room(Listener &first, Listener &late)
        : m_first(first)
        , m_late(late)
    { }

    bool together()
    {
        return m_first.member.playing() && m_late.member.playing()
            && m_first.member.manager.currentSongHash() == m_late.member.manager.currentSongHash();
    }

    qint64 offset() { return std::abs(m_late.position() - m_first.position()); }

    // Time until both play the same song within closeMs of each other; -1 if not within the limit.
    qint64 timeUntilClose(int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Held for a moment, so that one lucky sample does not count.
        int closeSamples = 0;
        while (clock.elapsed() < limitMs) {
            wait(20);
            m_first.sample();
            m_late.sample();
            if (Trace::enabled()) {
                m_first.traceState();
                m_late.traceState();
            }
            closeSamples = together() && offset() <= closeMs ? closeSamples + 1 : 0;
            if (closeSamples >= 5)
                return clock.elapsed() - 80;
        }
        return -1;
    }

private:
    Listener &m_first;
    Listener &m_late;
};

Figures measure(const Run &run, const QString &program, int steadySeconds)
{
    Figures figures;
    TwoSinks sinks;
    if (!sinks.load())
        return figures;
    Service demo;
    QStringList options { QStringLiteral("--tone-songs") };
    if (!run.roomClock)
        options.append(QStringLiteral("--rooms-without-clock"));
    if (!demo.start(program, options))
        return figures;
    TestEnvironment environment(demo.apiBase);
    qputenv("KORVEL_ROOM_SERVER", demo.roomServer.toUtf8());
    const QList<QJsonObject> songs = songsLongestFirst(demo.apiBase);
    Listener first;
    Listener late;
    first.name = "first";
    late.name = "late";
    first.traceRoom();
    late.traceRoom();
    if (!first.useSink(firstSink) || !late.useSink(lateSink)) {
        std::fprintf(stderr, "the members' sinks are not among the player's outputs\n");
        return figures;
    }
    ToneRecording::Recorder recorder(mixSink + QStringLiteral(".monitor"), 2);
    first.member.client.setUrl(QStringLiteral("bench"), QStringLiteral("first"));
    if (songs.size() < 4 || !waitFor([&] { return first.member.client.isConnected(); }, 5000))
        return figures;
    // The two tone songs first: they are the longest.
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
    QElapsedTimer sampleClock;
    sampleClock.start();
    first.clock = &sampleClock;
    late.clock = &sampleClock;
    QElapsedTimer recording;
    recorder.start(&sampleClock);
    recording.start();
    const qint64 recordingOnSampleClockMs = sampleClock.elapsed();
    Room room(first, late);
    late.member.client.setUrl(QStringLiteral("bench"), QStringLiteral("late"));
    trace().begin("join");
    figures.joinMs = room.timeUntilClose(20000);
    trace().note("both", QStringLiteral("within %1 ms").arg(figures.joinMs));

    QElapsedTimer steady;
    steady.start();
    const qint64 steadyFromMs = recording.elapsed();
    const qint64 steadyMs = qint64(steadySeconds) * 1000;
    const int seeksBefore = first.member.playback()->driftCorrections() + late.member.playback()->driftCorrections();
    // Stretches of the recording taken by the resume and the change, left out of the steady figures.
    std::vector<std::pair<qint64, qint64>> events;
    bool paused = false;
    bool changed = false;
    while (steady.elapsed() < steadyMs) {
        wait(100);
        first.sample();
        late.sample();
        if (room.together())
            figures.positionOffsets.push_back(room.offset());
        for (Listener *listener : { &first, &late }) {
            figures.slowest = std::min(figures.slowest, listener->member.playback()->correctionRate());
            figures.fastest = std::max(figures.fastest, listener->member.playback()->correctionRate());
        }
        if (!paused && steady.elapsed() >= steadyMs / 3) {
            paused = true;
            first.member.client.pauseTogether();
            wait(2000);
            const qint64 from = recording.elapsed();
            trace().begin("resume");
            first.member.client.resumeTogether();
            figures.resumeMs = room.timeUntilClose(10000);
            trace().note("both", QStringLiteral("within %1 ms").arg(figures.resumeMs));
            events.push_back({ from, recording.elapsed() });
        }
        if (!changed && steady.elapsed() >= 2 * steadyMs / 3) {
            changed = true;
            const qint64 from = recording.elapsed();
            trace().begin("song change");
            first.member.client.playNextTogether();
            // The song the room changes to must be the one both play.
            waitFor([&] { return !room.together(); }, 3000);
            figures.changeMs = room.timeUntilClose(10000);
            trace().note("both", QStringLiteral("within %1 ms").arg(figures.changeMs));
            events.push_back({ from, recording.elapsed() });
        }
    }
    figures.steadySeeks
        = first.member.playback()->driftCorrections() + late.member.playback()->driftCorrections() - seeksBefore;
    const QByteArray sound = recorder.stop();
    // KORVEL_BENCH_RECORDING=FILE keeps the last run's recording (stereo s16le, 44100 Hz) for a closer look.
    if (qEnvironmentVariableIsSet("KORVEL_BENCH_RECORDING")) {
        QFile kept(qEnvironmentVariable("KORVEL_BENCH_RECORDING"));
        if (kept.open(QIODevice::WriteOnly))
            kept.write(sound);
    }
    const std::vector<Heard> heard = offsetsHeard(sound);
    // The start lags: the first tone a member played after each start, against its steady play.
    {
        const double originMs = double(recorder.sampleAtNs(0)) / 1e6;
        const qint64 joinAtMs = recordingOnSampleClockMs;
        std::vector<std::pair<double, double>> past[2];
        double steady[2];
        Listener *listeners[2] = { &first, &late };
        for (int channel = 0; channel < 2; ++channel) {
            std::vector<double> at = onsets(sound, channel);
            for (double &ms : at)
                ms += originMs;
            past[channel] = positionPastTones(*listeners[channel], at);
            std::vector<double> steadyPast;
            for (const auto &[atMs, pastMs] : past[channel]) {
                const double intoRecording = atMs - double(recordingOnSampleClockMs);
                const bool inEvent = std::any_of(events.begin(), events.end(), [&](const auto &event) {
                    return intoRecording >= double(event.first) - 500 && intoRecording <= double(event.second) + 3000;
                });
                if (intoRecording >= double(steadyFromMs) + 3000 && !inEvent)
                    steadyPast.push_back(pastMs);
            }
            steady[channel] = medianOf(steadyPast);
        }
        auto lagAfter = [&](int channel, double fromOnRecordingMs) {
            const double from = fromOnRecordingMs + double(recordingOnSampleClockMs);
            for (const auto &[atMs, pastMs] : past[channel]) {
                if (atMs >= from)
                    return pastMs - steady[channel];
            }
            return -1.0;
        };
        figures.joinLagMs = lagAfter(1, double(joinAtMs - recordingOnSampleClockMs));
        if (events.size() == 2) {
            for (int channel = 0; channel < 2; ++channel) {
                figures.resumeLagMs[channel] = lagAfter(channel, double(events[0].first));
                figures.changeLagMs[channel] = lagAfter(channel, double(events[1].first));
            }
        }
    }
    for (const Heard &tone : heard) {
        const bool inEvent = std::any_of(events.begin(), events.end(),
            [&tone](const auto &event) { return tone.atMs >= event.first && tone.atMs <= event.second; });
        if (tone.atMs >= steadyFromMs && !inEvent)
            figures.heardOffsets.push_back(std::llround(std::abs(tone.offsetMs)));
    }
    auto firstHeardAfter = [&heard](qint64 fromMs) {
        for (const Heard &tone : heard) {
            if (tone.atMs >= fromMs)
                return std::abs(tone.offsetMs);
        }
        return -1.0;
    };
    if (events.size() == 2) {
        figures.heardAfterResumeMs = firstHeardAfter(events[0].first);
        figures.heardAfterChangeMs = firstHeardAfter(events[1].first);
    }
    first.member.client.disconnectFromServer();
    late.member.client.disconnectFromServer();
    return figures;
}

QString shown(qint64 ms)
{
    return ms < 0 ? QStringLiteral("never") : QStringLiteral("%1ms").arg(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Two members in one room: how closely they sound together."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"),
        QStringLiteral("Steady play measured per run (default 300)."), QStringLiteral("S"), QStringLiteral("300"));
    const QCommandLineOption delay(QStringLiteral("delay"),
        QStringLiteral("Delay added on the late member's downlink (default 80)."), QStringLiteral("MS"),
        QStringLiteral("80"));
    const QCommandLineOption repeat(QStringLiteral("runs"), QStringLiteral("Each run this many times (default 1)."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("The korvel-demo-service program."),
        QStringLiteral("PATH"), QStringLiteral(KORVEL_DEMO_SERVICE));
    const QCommandLineOption only(QStringLiteral("only"),
        QStringLiteral("Only the runs whose name holds this text, e.g. \"room clock, direct\"."),
        QStringLiteral("TEXT"));
    const QCommandLineOption traced(QStringLiteral("trace"),
        QStringLiteral("Print what each member does around the join, the resume and the change."));
    parser.addOptions({ seconds, delay, repeat, service, only, traced });
    parser.process(app);
    const int steadySeconds = std::max(15, parser.value(seconds).toInt());
    const int delayMs = std::max(1, parser.value(delay).toInt());
    const int repeats = std::max(1, parser.value(repeat).toInt());
    Trace::enabled() = parser.isSet(traced);
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=false\nkorvel.*.info=false"));

    const QList<Run> runs {
        { QStringLiteral("rooms without the clock (3 s rule), direct"), false, 0 },
        { QStringLiteral("rooms without the clock (3 s rule), +%1 ms down").arg(delayMs), false, delayMs },
        { QStringLiteral("room clock, direct"), true, 0 },
        { QStringLiteral("room clock, +%1 ms down").arg(delayMs), true, delayMs },
    };
    std::printf("%d s of steady play per run, one pause (2 s) and resume and one song change in it; within = %lld ms\n"
                "heard: offset between the two members' recordings (tone onsets, once a second; tones: how many were "
                "matched); reported: of the "
                "players' positions (10/s)\n",
        steadySeconds, static_cast<long long>(closeMs));
    std::printf("%-44s %8s %23s %6s %23s %13s %13s %6s %12s\n", "run", "join", "heard p50/p95/max", "tones",
        "reported p50/p95/max", "after resume", "after change", "seeks", "speeds");
    for (const Run &run : runs) {
        if (parser.isSet(only) && !run.name.contains(parser.value(only)))
            continue;
        for (int i = 0; i < repeats; ++i) {
            const Figures f = measure(run, parser.value(service), steadySeconds);
            auto heardAfter = [](qint64 ms, double heardMs) {
                return QStringLiteral("%1/%2").arg(
                    shown(ms), heardMs < 0 ? QStringLiteral("-") : QString::number(heardMs, 'f', 0));
            };
            std::printf("%-44s %8s %7.0f/%5.0f/%5.0f ms %6zu %7.0f/%5.0f/%5.0f ms %13s %13s %6d %5.3f-%5.3f\n",
                qPrintable(run.name), qPrintable(shown(f.joinMs)), percentile(f.heardOffsets, 0.5),
                percentile(f.heardOffsets, 0.95), percentile(f.heardOffsets, 1.0), f.heardOffsets.size(),
                percentile(f.positionOffsets, 0.5), percentile(f.positionOffsets, 0.95),
                percentile(f.positionOffsets, 1.0), qPrintable(heardAfter(f.resumeMs, f.heardAfterResumeMs)),
                qPrintable(heardAfter(f.changeMs, f.heardAfterChangeMs)), f.steadySeeks, f.slowest, f.fastest);
            std::printf("%-44s start lag: join %.0f, resume %.0f/%.0f, change %.0f/%.0f ms\n", "", f.joinLagMs,
                f.resumeLagMs[0], f.resumeLagMs[1], f.changeLagMs[0], f.changeLagMs[1]);
            std::fflush(stdout);
        }
    }
    std::printf("after resume / after change: time until within %lld ms by the positions / offset of the first tone "
                "heard after it (ms)\n"
                "start lag: how much later than in steady play the first tone after a start reached the recording, "
                "against the position the player reported (late member at the join; first/late at the resume and "
                "the change); a sound that stands still while the position moves shows as a lag\n",
        static_cast<long long>(closeMs));
    return 0;
}
