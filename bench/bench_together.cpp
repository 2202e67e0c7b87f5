// Two players listening together in one room of the demo service, the way the room protocol alone keeps them in
// step: a late joiner comes in 5 s into a song; prints the time until its position is within 200 ms of the first
// member's (first touch, and held for 2 s), and the offset between the two positions (p50, p95, max) over 60 s of
// steady play. Starts korvel-demo-service; needs an audio device (on a headless machine:
// source <(scripts/pulse-null.sh start) first).
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "together/websocketclient.h"
#include "togetherbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace TogetherBench;

namespace {

QString moment(qint64 ms)
{
    return ms < 0 ? QStringLiteral("- (never in 20 s)") : QStringLiteral("%1 ms").arg(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Two players in one room of the demo service: how close they are."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Steady play measured (default 60)."),
        QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("The korvel-demo-service program."),
        QStringLiteral("PATH"), QStringLiteral(KORVEL_DEMO_SERVICE));
    parser.addOptions({ seconds, service });
    parser.process(app);
    const int steadySeconds = std::max(5, parser.value(seconds).toInt());
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=false\nkorvel.*.info=false\nqt.multimedia*=false"));

    Service demo;
    // The baseline: rooms as older servers keep them, without the play clock.
    if (!demo.start(parser.value(service), { QStringLiteral("--rooms-without-clock") }))
        return 1;
    TestEnvironment environment(demo.apiBase);
    qputenv("KORVEL_ROOM_SERVER", demo.roomServer.toUtf8());
    const QList<QJsonObject> songs = songsLongestFirst(demo.apiBase);
    if (songs.size() < 4) {
        std::fprintf(stderr, "the catalogue has too few songs\n");
        return 1;
    }

    Member first;
    Member late;
    first.client.setUrl(QStringLiteral("bench"), QStringLiteral("first"));
    if (!waitFor([&] { return first.client.isConnected(); }, 5000))
        return 1;
    // Enough songs for the whole run; the room moves on to the next at the end of each.
    qint64 queuedMs = 0;
    for (const QJsonObject &song : songs) {
        if (queuedMs > qint64(steadySeconds + 30) * 1000)
            break;
        first.client.addSongToTogether(song.value(QStringLiteral("songname")).toString(),
            song.value(QStringLiteral("hash")).toString(), QString(), QString(), QString(), QString());
        queuedMs += qint64(song.value(QStringLiteral("timelength_128")).toDouble());
        wait(150);
    }
    if (!waitFor([&] { return first.playing() && first.player()->position() >= 5000; }, 20000)) {
        std::fprintf(stderr, "the first member did not play\n");
        return 1;
    }

    QElapsedTimer sinceJoin;
    sinceJoin.start();
    late.client.setUrl(QStringLiteral("bench"), QStringLiteral("late"));
    auto offset = [&] { return late.player()->position() - first.player()->position(); };
    // The first moment within 200 ms may be the two positions crossing; holding there for 2 s is being in step.
    qint64 firstWithinMs = -1;
    qint64 heldFromMs = -1;
    qint64 inStepMs = -1;
    while (inStepMs < 0 && sinceJoin.elapsed() < 20000) {
        wait(20);
        const bool within = late.playing() && first.playing() && std::abs(offset()) <= 200;
        if (!within) {
            heldFromMs = -1;
            continue;
        }
        if (firstWithinMs < 0)
            firstWithinMs = sinceJoin.elapsed();
        if (heldFromMs < 0)
            heldFromMs = sinceJoin.elapsed();
        if (sinceJoin.elapsed() - heldFromMs >= 2000)
            inStepMs = heldFromMs;
    }
    // How far apart the two are once the joiner plays, before any later correction.
    waitFor([&] { return late.playing(); }, 10000);
    wait(1000);
    const qint64 settledOffset = offset();

    std::vector<qint64> offsets;
    QElapsedTimer steady;
    steady.start();
    while (steady.elapsed() < qint64(steadySeconds) * 1000) {
        wait(100);
        // Only while both play the same song: a song change reaches the two at slightly different moments.
        if (first.playing() && late.playing() && first.manager.currentSongHash() == late.manager.currentSongHash())
            offsets.push_back(std::abs(offset()));
    }

    std::printf("late joiner 5 s into the song: first within 200 ms of the first member after %s; within 200 ms "
                "for 2 s on end from %s",
        qPrintable(moment(firstWithinMs)), qPrintable(moment(inStepMs)));
    std::printf("; 1 s after it started playing it was %lld ms off\n", static_cast<long long>(settledOffset));
    std::printf(
        "offset over %d s of steady play, song changes included (%zu samples): p50 %.0f ms, p95 %.0f ms, max %.0f ms\n",
        steadySeconds, offsets.size(), percentile(offsets, 0.5), percentile(offsets, 0.95), percentile(offsets, 1.0));
    first.client.disconnectFromServer();
    late.client.disconnectFromServer();
    return 0;
}
