// What the listen-together benchmarks share: waiting on the event loop, the demo service as a child process, two
// members in one room, its catalogue's songs and percentiles.
#pragma once

#include "benchservice.h"
#include "playback/playlistmanager.h"
#include "playback/roomlink.h"
#include "together/websocketclient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "player/playbackengine.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace TogetherBench {

using BenchService::Service;

inline void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Condition> bool waitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        wait(10);
    }
    return true;
}

struct Member
{
    PlaylistManager manager;
    WebSocketClient client { nullptr };
    Member() { RoomLink::attach(manager, client); }
    PlaybackEngine *player() { return manager.engine(); }
    RoomPlayback *playback() { return manager.roomPlayback(); }
    bool playing() { return player()->isPlaying(); }
};

// The catalogue's songs, longest first: the room plays them one after another through the run.
inline QList<QJsonObject> songsLongestFirst(const QString &apiBase)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(apiBase + QStringLiteral("/top/song?pagesize=100"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QList<QJsonObject> songs;
    for (const QJsonValue &song :
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toArray())
        songs.append(song.toObject());
    reply->deleteLater();
    std::sort(songs.begin(), songs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("timelength_128")).toDouble()
            > b.value(QStringLiteral("timelength_128")).toDouble();
    });
    return songs;
}

inline double percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[size_t(p * double(values.size() - 1))]);
}

} // namespace TogetherBench
