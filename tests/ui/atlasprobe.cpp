// Shows one picture of the size and colour it is given in a window of the main window's size on OpenGL, the texture
// atlas limited as the start-up limits it, and prints where the scene graph put the picture ("atlas WxH" or "own
// texture") and the colour the window shows at the picture's middle ("colour #rrggbb").
//   korvel_atlas_probe SIDE RRGGBB
#include "ui/textureatlas.h"

#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

int main(int argc, char *argv[])
{
    Ui::limitTextureAtlas();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const int side = QByteArray(argv[1]).toInt();
    const QColor colour(QStringLiteral("#") + QString::fromLatin1(argv[2]));

    const QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("picture.png"));
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(colour);
    if (!picture.save(file))
        return 2;

    QQuickWindow window;
    window.resize(1057, 752);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nImage { }"), QUrl());
    auto *image = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        { { QStringLiteral("source"), QUrl::fromLocalFile(file) }, { QStringLiteral("width"), side },
            { QStringLiteral("height"), side } }));
    if (!image)
        return 2;
    image->setParentItem(window.contentItem());

    // The texture is the render thread's to read.
    QMutex mutex;
    QString placement;
    QObject::connect(
        &window, &QQuickWindow::afterRendering, &window,
        [&] {
            QSGTextureProvider *provider = image->textureProvider();
            QSGTexture *texture = provider ? provider->texture() : nullptr;
            if (!texture)
                return;
            const QRectF part = texture->normalizedTextureSubRect();
            const QMutexLocker locker(&mutex);
            placement = texture->isAtlasTexture()
                ? QStringLiteral("atlas %1x%2")
                      .arg(std::lround(side / part.width()))
                      .arg(std::lround(side / part.height()))
                : QStringLiteral("own texture");
        },
        Qt::DirectConnection);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        QString seen;
        {
            const QMutexLocker locker(&mutex);
            seen = placement;
        }
        if (seen.isEmpty()) {
            window.update();
            return;
        }
        poll.stop();
        // Renders a frame of its own: the render thread then takes the mutex again.
        const QImage shown = window.grabWindow();
        std::printf("%s\ncolour %s\n", qPrintable(seen),
            qPrintable(shown.pixelColor(side / 2, side / 2).name()));
        QCoreApplication::quit();
    });
    poll.start(50);
    window.show();
    return application.exec();
}
