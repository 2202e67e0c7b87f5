// Prints what "播放全部" costs on the GUI thread for pages of 30, 200 and 1000 songs: the old way (the queue cleared and
// each song added on its own, as the pages did) beside PlaylistManager::playAll, which replaces the queue at once.
// For each: milliseconds, writes of the queue cache file, log lines (with the queue listing switched on) and model
// changes the queue page's list sees. Both ways then ask for the first song's play URL, of a service that is not
// there: the figures are the queue's part.
#include "playback/playlistmanager.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QVariantMap>

#include <cstdio>
#include <utility>

namespace {

int g_lines = 0;
int g_writes = 0;
QtMessageHandler g_previous = nullptr;

void countMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    ++g_lines;
    if (message.startsWith(QStringLiteral("播放列表已缓存")))
        ++g_writes;
}

QVariantList page(int songs, int round)
{
    QVariantList list;
    for (int i = 0; i < songs; ++i) {
        const QString n = QString::number(round) + QLatin1Char('-') + QString::number(i);
        list << QVariantMap { { "songname", QStringLiteral("歌曲") + n }, { "songhash", QStringLiteral("hash") + n },
            { "singername", "歌手" }, { "union_cover", "http://127.0.0.1/cover.jpg" }, { "album_name", "专辑" },
            { "duration", "03:30" } };
    }
    return list;
}

struct Figures
{
    double ms = 0;
    int writes = 0;
    int lines = 0;
    int modelChanges = 0;
};

template<typename Step>
Figures measure(PlaylistManager &manager, Step step)
{
    int changes = 0;
    PlayQueue *queue = manager.localQueue();
    const auto counted = [&changes] { ++changes; };
    const QMetaObject::Connection c[] = {
        QObject::connect(queue, &QAbstractItemModel::modelReset, counted),
        QObject::connect(queue, &QAbstractItemModel::rowsInserted, counted),
        QObject::connect(queue, &QAbstractItemModel::rowsRemoved, counted),
    };
    g_lines = g_writes = 0;
    QElapsedTimer clock;
    clock.start();
    step();
    Figures figures { double(clock.nsecsElapsed()) / 1e6, g_writes, g_lines, changes };
    for (const auto &connection : c)
        QObject::disconnect(connection);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.playback.queue.debug=true"));
    g_previous = qInstallMessageHandler(countMessage);
    std::printf("%-6s %-11s %9s %8s %10s %8s\n", "songs", "way", "ms", "writes", "log lines", "changes");
    int round = 0;
    for (const int songs : { 30, 200, 1000 }) {
        PlaylistManager manager;
        for (int run = 0; run < 3; ++run) {
            const QVariantList oldPage = page(songs, ++round);
            const Figures before = measure(manager, [&] {
                manager.clearPlaylist();
                for (const QVariant &entry : oldPage) {
                    const QVariantMap song = entry.toMap();
                    manager.addSong(song.value("songname").toString(), song.value("songhash").toString(),
                        song.value("singername").toString(), song.value("union_cover").toString(),
                        song.value("album_name").toString(), song.value("duration").toString());
                }
                manager.playSongbyindex(0);
            });
            QCoreApplication::processEvents();
            const QVariantList newPage = page(songs, ++round);
            const Figures after = measure(manager, [&] { manager.playAll(newPage); });
            QCoreApplication::processEvents();
            for (const auto &[way, figures] : { std::pair { "one by one", before }, std::pair { "playAll", after } })
                std::printf("%-6d %-11s %9.1f %8d %10d %8d\n", songs, way, figures.ms, figures.writes, figures.lines,
                    figures.modelChanges);
            std::fflush(stdout);
        }
    }
    qInstallMessageHandler(g_previous);
    return 0;
}
