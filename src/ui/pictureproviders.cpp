#include "pictureproviders.h"

#include "pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace Ui {

namespace {

constexpr int glowSide = 500;
constexpr qreal pageCornerRadius = 20;
// The largest cover accepted, and the size it is decoded at: the background is a blur of it.
constexpr qint64 maxCoverBytes = 16 * 1024 * 1024;
constexpr int coverDecodeSide = 600;

QColor colourFromHex(const QString &hex)
{
    const QColor colour = QColor::fromString(QLatin1Char('#') + hex);
    return colour.isValid() ? colour : QColor();
}

// Only pictures compiled into the program are tinted.
QString resourcePath(const QString &url)
{
    if (url.startsWith(QLatin1String("qrc:/")))
        return url.mid(3);
    return url.startsWith(QLatin1String(":/")) ? url : QString();
}

QSize orDefault(const QSize &requested, const QSize &fallback)
{
    return requested.isValid() && !requested.isEmpty() ? requested : fallback;
}

QImage decodeCover(QIODevice *device)
{
    QImageReader reader(device);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > coverDecodeSide)
        reader.setScaledSize(size.scaled(coverDecodeSide, coverDecodeSide, Qt::KeepAspectRatio));
    return reader.read();
}

class TintedGlyphProvider : public QQuickImageProvider
{
public:
    TintedGlyphProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    { }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const qsizetype slash = id.indexOf(QLatin1Char('/'));
        const QColor colour = colourFromHex(id.left(slash));
        const QString path = slash < 0 ? QString() : resourcePath(id.mid(slash + 1));
        QImage glyph = path.isEmpty() || !colour.isValid() ? QImage() : QImage(path);
        if (size)
            *size = glyph.size();
        if (glyph.isNull())
            return glyph;
        const QSize wanted = orDefault(requestedSize, glyph.size());
        if (wanted != glyph.size())
            glyph = glyph.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return tintedGlyph(glyph, colour);
    }
};

class DiscGlowProvider : public QQuickImageProvider
{
public:
    DiscGlowProvider()
        : QQuickImageProvider(QQuickImageProvider::Image, ForceAsynchronousImageLoading)
    { }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const QColor accent = colourFromHex(id);
        const int side = orDefault(requestedSize, QSize(glowSide, glowSide)).width();
        if (size)
            *size = QSize(side, side);
        return accent.isValid() ? discGlow(accent, side) : QImage();
    }
};

using CoverPicture = std::function<QImage(const QImage &cover)>;

// One network access for all the covers fetched on a thread (the image loading thread). Each network access runs a
// thread of its own for its connections, and each thread keeps a heap of its own: one per cover put a thread and a heap
// into the process for every cover of a page at once (30 on the home page), and opened a connection for each.
QNetworkAccessManager *coverNetwork()
{
    static QThreadStorage<QNetworkAccessManager *> networks; // each deleted as its thread ends
    if (!networks.hasLocalData())
        networks.setLocalData(new QNetworkAccessManager);
    return networks.localData();
}

// Fetches a cover (from the network, or from the program's resources or a local file) and makes a picture of it. Lives
// in the image loading thread, whose event loop delivers the reply.
class CoverResponse : public QQuickImageResponse
{
public:
    CoverResponse(const QUrl &cover, CoverPicture picture)
        : m_picture(std::move(picture))
    {
        if (cover.scheme() == QLatin1String("http") || cover.scheme() == QLatin1String("https")) {
            fetch(cover);
            return;
        }
        const QString path = cover.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + cover.path()
            : cover.isLocalFile()                                   ? cover.toLocalFile()
                                                                    : QString();
        // Finished only once the provider's caller listens: after this constructor has returned.
        QTimer::singleShot(0, this, [this, path] {
            QFile file(path);
            finish(!path.isEmpty() && file.open(QIODevice::ReadOnly) ? decodeCover(&file) : QImage());
        });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_result);
    }

    ~CoverResponse() override
    {
        // The reply belongs to the thread's network access, which outlives this answer.
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void cancel() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    void fetch(const QUrl &cover)
    {
        QNetworkRequest request(cover);
        request.setTransferTimeout(30000);
        m_reply = coverNetwork()->get(request);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (received > maxCoverBytes || total > maxCoverBytes)
                m_reply->abort();
        });
        connect(m_reply, &QNetworkReply::finished, this, [this] {
            QImage picture;
            if (m_reply->error() == QNetworkReply::NoError) {
                QBuffer body;
                body.setData(m_reply->readAll());
                picture = decodeCover(&body);
            }
            std::exchange(m_reply, nullptr)->deleteLater();
            finish(picture);
        });
    }

    // A cover that cannot be had still gives a picture (the darkened page, an empty circle).
    void finish(const QImage &cover)
    {
        m_result = m_picture(cover);
        Q_EMIT finished();
    }

    CoverPicture m_picture;
    QImage m_result;
    QPointer<QNetworkReply> m_reply;
};

QUrl coverUrl(const QString &id)
{
    return QUrl(QUrl::fromPercentEncoding(id.toUtf8()));
}

class BackdropProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override
    {
        const QSize page = orDefault(requestedSize, QSize(1057, 752));
        return new CoverResponse(
            coverUrl(id), [page](const QImage &cover) { return coverBackdrop(cover, page, pageCornerRadius); });
    }
};

// The id is "<radius in pixels>/<percent-encoded cover url>".
class RoundCoverProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override
    {
        const QSize size = orDefault(requestedSize, QSize(100, 100));
        const qsizetype slash = id.indexOf(QLatin1Char('/'));
        const qreal radius = std::clamp(id.left(slash).toDouble(), 0.0, std::min(size.width(), size.height()) / 2.0);
        return new CoverResponse(coverUrl(id.mid(slash + 1)),
            [size, radius](const QImage &cover) { return roundCover(cover, size, radius); });
    }
};

} // namespace

void installPictureProviders(QQmlEngine &engine)
{
    engine.addImageProvider(QStringLiteral("tinted"), new TintedGlyphProvider);
    engine.addImageProvider(QStringLiteral("discglow"), new DiscGlowProvider);
    engine.addImageProvider(QStringLiteral("backdrop"), new BackdropProvider);
    engine.addImageProvider(QStringLiteral("roundcover"), new RoundCoverProvider);
}

} // namespace Ui
