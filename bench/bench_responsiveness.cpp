// Prints how long the GUI thread's event loop goes without turning while large answers arrive as fast as loopback
// carries them: a 48 MiB song downloaded into the cache, and an endless answer streamed through the request helper
// to its 64 MiB cap with a consumer that takes half a millisecond a piece. The tests only check that the loop is
// never held for the whole transfer; these are the figures to aim at (a frame or two, well under 250 ms).
#include "backgroundhttpserver.h"
#include "eventloopwatch.h"
#include "net/boundedreply.h"
#include "player/audiocachedownload.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int runsPerCase = 5;

struct Figures
{
    std::vector<qint64> longestGapsMs;
    std::vector<qint64> totalsMs;
};

void print(const char *what, Figures figures)
{
    std::sort(figures.longestGapsMs.begin(), figures.longestGapsMs.end());
    std::sort(figures.totalsMs.begin(), figures.totalsMs.end());
    std::printf("%-52s longest loop gap: median %4lld ms, worst %4lld ms (transfer median %5lld ms)\n", what,
        static_cast<long long>(figures.longestGapsMs.at(figures.longestGapsMs.size() / 2)),
        static_cast<long long>(figures.longestGapsMs.back()),
        static_cast<long long>(figures.totalsMs.at(figures.totalsMs.size() / 2)));
    std::fflush(stdout);
}

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

void benchmarkCachedDownload(const TestEnvironment &environment)
{
    BackgroundHttpServer server;
    TestHttpResponse large;
    large.body = patterned(48 * 1024 * 1024);
    large.contentType = "audio/mpeg";
    server.withServer([&](TestHttpServer &http) { http.setResponse(QStringLiteral("/song"), large); });
    Figures figures;
    for (int run = 0; run < runsPerCase; ++run) {
        const QString path = environment.cacheDir() + QStringLiteral("/bench-%1.mp3").arg(run);
        AudioCacheDownload download(path, QUrl(server.url(QStringLiteral("/song"))));
        QEventLoop loop;
        QObject::connect(&download, &AudioCacheDownload::finished, &loop, &QEventLoop::quit);
        const EventLoopWatch watch(10);
        QElapsedTimer clock;
        clock.start();
        if (!download.start())
            return;
        loop.exec();
        if (download.result() != AudioCacheDownload::Result::Complete) {
            std::printf("the download failed: %s\n", qPrintable(download.failure()));
            return;
        }
        figures.longestGapsMs.push_back(watch.longestGapMs());
        figures.totalsMs.push_back(clock.elapsed());
        QFile::remove(path);
    }
    print("48 MiB song into the cache", figures);
}

void benchmarkStreamedAnswer()
{
    TestHttpServer server;
    if (!server.listen())
        return;
    TestHttpResponse endless;
    endless.endless = true;
    server.setResponse(QStringLiteral("/endless"), endless);
    const Net::RequestLimits limits { 64 * 1024 * 1024, 60000, 10000 };
    QNetworkAccessManager manager;
    Figures figures;
    for (int run = 0; run < runsPerCase; ++run) {
        std::unique_ptr<Net::BoundedReply> reply(Net::get(
            manager, QNetworkRequest(QUrl(server.url("/endless"))), limits, nullptr, Net::BoundedReply::Body::Stream));
        QObject::connect(reply.get(), &Net::BoundedReply::received, [](const QByteArray &) { QThread::usleep(500); });
        QEventLoop loop;
        QObject::connect(reply.get(), &Net::BoundedReply::finished, &loop, &QEventLoop::quit);
        const EventLoopWatch watch(10);
        QElapsedTimer clock;
        clock.start();
        loop.exec();
        figures.longestGapsMs.push_back(watch.longestGapMs());
        figures.totalsMs.push_back(clock.elapsed());
    }
    print("endless answer streamed to its 64 MiB cap", figures);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    QLoggingCategory::setFilterRules(QStringLiteral("*=false")); // only the figures
    benchmarkCachedDownload(environment);
    benchmarkStreamedAnswer();
    return 0;
}
