#include "windowmemory.h"

#include "net/serviceendpoints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVariantMap>

#include <memory>

namespace Ui {

namespace {

std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

const QString widthKey = QStringLiteral("windowWidth");
const QString heightKey = QStringLiteral("windowHeight");
const QString maximisedKey = QStringLiteral("windowMaximized");

} // namespace

QSize WindowMemory::normalSize(const QSize &minimum) const
{
    const std::unique_ptr<QSettings> settings = openStore();
    bool widthRead = false;
    bool heightRead = false;
    const int width = settings->value(widthKey).toInt(&widthRead);
    const int height = settings->value(heightKey).toInt(&heightRead);
    if (!widthRead || !heightRead)
        return minimum;
    return QSize(width, height).expandedTo(minimum);
}

bool WindowMemory::maximised() const
{
    const std::unique_ptr<QSettings> settings = openStore();
    return settings->value(maximisedKey, false).toBool();
}

void WindowMemory::rememberNormalSize(const QSize &size)
{
    if (size.isEmpty())
        return;
    const std::unique_ptr<QSettings> settings = openStore();
    settings->setValue(widthKey, size.width());
    settings->setValue(heightKey, size.height());
}

void WindowMemory::rememberMaximised(bool maximised)
{
    const std::unique_ptr<QSettings> settings = openStore();
    settings->setValue(maximisedKey, maximised);
}

QVariantList WindowMemory::screenRectangles() const
{
    QVariantList rectangles;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect place = screen->geometry();
        rectangles.append(QVariantMap{{QStringLiteral("x"), place.x()}, {QStringLiteral("y"), place.y()},
            {QStringLiteral("width"), place.width()}, {QStringLiteral("height"), place.height()}});
    }
    return rectangles;
}

} // namespace Ui
