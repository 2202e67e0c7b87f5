// A program that plays a moment of a song and then returns the status given as its argument, having written a line
// that is still in the output buffer when main returns.
#include "player/playbackengine.h"
#include "testaudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int status = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("歌曲.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(TestAudio::melodyWav(2000)) <= 0)
        return 100;
    file.close();
    {
        PlaybackEngine engine;
        engine.playFile(path, true);
        if (!QTest::qWaitFor([&engine] { return engine.isPlaying() && engine.position() > 0; }, 10000))
            return 101;
    }
    std::printf("played, leaving with %d", status);
    return status;
}
