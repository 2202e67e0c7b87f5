// How long the playing page takes to appear: the main window of the player over the demo service, a demo song
// playing with its cover and its word-timed lyric, then the page opened as the player bar's cover opens it. Printed:
// the time the request to open takes (the page is made within it), the time until the first frame that shows the page,
// and until its blurred cover shows; the first open of a run (nothing of the page made before) in fresh processes,
// then opens after it was closed again in one of them.
//
//   build/bench/bench_playingpage [--runs N]   (a PulseAudio server for the song: scripts/pulse-null.sh start)
#include "../tests/demo/backgrounddemoservice.h"
#include "../tests/qml/playerdocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Opening
{
    double requestMs = 0; // the assignment that opens the page, which makes it
    double firstFrameMs = 0; // until the first frame with the page is on the screen
    double coverMs = 0; // until its blurred cover is drawn
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QQuickItem *playingPage(QQuickWindow *window)
{
    auto *loader = window->property("playingPageLoader").value<QQuickItem *>();
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

Opening openPage(QQuickWindow *window)
{
    Opening opening;
    QElapsedTimer clock;
    qint64 firstFrameNs = -1;
    const QMetaObject::Connection swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (firstFrameNs < 0)
                firstFrameNs = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    clock.start();
    window->setProperty("lyricsOpened", true);
    opening.requestMs = double(clock.nsecsElapsed()) / 1e6;
    firstFrameNs = -1; // a frame swapped while the request ran still showed the window without the page
    if (!waitFor([&] { return firstFrameNs >= 0; }, 10000))
        qFatal("no frame after the page opened");
    opening.firstFrameMs = double(firstFrameNs) / 1e6;
    QObject *cover = nullptr;
    if (!waitFor(
            [&] {
                QQuickItem *page = playingPage(window);
                cover = page ? page->findChild<QObject *>(QStringLiteral("blurredCover")) : nullptr;
                return cover && cover->property("status").toInt() == 1; // Image.Ready
            },
            10000))
        qFatal("the page's cover did not show");
    opening.coverMs = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(swapped);
    return opening;
}

void closePage(QQuickWindow *window)
{
    window->setProperty("lyricsOpened", false);
    if (!waitFor([&] { return playingPage(window) == nullptr; }, 10000))
        qFatal("the page did not go");
    QTest::qWait(300); // its leftovers are released on a later turn
}

// One run: the player's window and a playing demo song, the page opened `opens` times.
int measure(int opens)
{
    BackgroundDemoService service;
    PlayerDocuments documents(service.apiBaseUrl());
    QQmlApplicationEngine engine;
    documents.publish(engine);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        qFatal("the main document did not load");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->show();
    App::PlayerObjects &objects = *documents.objects();
    if (!waitFor([&] { return !objects.recommendation->topSongsQml().isEmpty(); }, 20000))
        qFatal("no top songs from the demo service");
    const QVariantMap song = objects.recommendation->topSongsQml().constFirst().toMap();
    objects.playlistManager->addSong(song.value(QStringLiteral("songname")).toString(),
        song.value(QStringLiteral("songhash")).toString(), song.value(QStringLiteral("singername")).toString(),
        song.value(QStringLiteral("union_cover")).toString(), song.value(QStringLiteral("album_name")).toString(),
        song.value(QStringLiteral("duration")).toString());
    objects.playlistManager->playSongbyindex(0);
    PlaylistManager &player = *objects.playlistManager;
    if (!waitFor([&] { return !player.isPaused() && player.LyricLine_get().size() > 3; }, 20000))
        qFatal("the demo song did not play with its lyric");
    // The home page's covers and the bar have settled.
    QTest::qWait(1500);
    for (int i = 0; i < opens; ++i) {
        const Opening opening = openPage(window);
        std::printf("%d %.1f %.1f %.1f\n", i, opening.requestMs, opening.firstFrameMs, opening.coverMs);
        std::fflush(stdout);
        closePage(window);
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void printFigures(const char *what, const std::vector<Opening> &openings)
{
    std::vector<double> request, frame, cover;
    for (const Opening &opening : openings) {
        request.push_back(opening.requestMs);
        frame.push_back(opening.firstFrameMs);
        cover.push_back(opening.coverMs);
    }
    std::printf("%-28s n=%zu  request %6.1f ms (max %6.1f)  first frame %6.1f ms (max %6.1f)  cover %6.1f ms (max %6.1f)\n",
        what, openings.size(), median(request), *std::max_element(request.begin(), request.end()), median(frame),
        *std::max_element(frame.begin(), frame.end()), median(cover), *std::max_element(cover.begin(), cover.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (arguments.value(0) == QLatin1String("--child")) {
        QGuiApplication app(argc, argv);
        registerPlayerTypes();
        return measure(arguments.value(1).toInt());
    }
    QCoreApplication app(argc, argv);
    const int runs = arguments.value(0) == QLatin1String("--runs") ? std::max(1, arguments.value(1).toInt()) : 5;
    constexpr int opensInLastRun = 6;
    std::vector<Opening> first, again;
    QString platform;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--child"), QString::number(run == runs - 1 ? opensInLastRun : 1) });
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run);
            return 1;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            int index = 0;
            Opening opening;
            if (std::sscanf(line.constData(), "%d %lf %lf %lf", &index, &opening.requestMs, &opening.firstFrameMs,
                    &opening.coverMs)
                != 4)
                continue;
            (index == 0 ? first : again).push_back(opening);
        }
    }
    std::printf("playing page, %s platform, QT_QUICK_BACKEND=%s, window 1057x752, medians\n",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData(),
        qgetenv("QT_QUICK_BACKEND").isEmpty() ? "(default)" : qgetenv("QT_QUICK_BACKEND").constData());
    printFigures("first open of a run", first);
    if (!again.empty())
        printFigures("opened again after closing", again);
    return 0;
}
