// What the catalogue objects share when they turn service answers into the maps QML shows.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)

namespace Catalogue {

// Members as the answers are read: missing or of another type, they read as empty.
QString text(const QJsonObject &object, const char *member);
QJsonObject objectMember(const QJsonObject &object, const char *member);
QJsonArray arrayMember(const QJsonObject &object, const char *member);

// A cover URL with every "{size}" placeholder filled in.
QString withCoverSize(QString url, const QString &size);

// The text member `member` of every object in `array`, joined with `separator`.
QString joinMembers(const QJsonArray &array, const QString &member, const QString &separator);

// One map per element of `array`, in order; elements that are not objects read as empty objects.
QVariantList mapEach(const QJsonArray &array, QVariantMap (*toMap)(const QJsonObject &));

} // namespace Catalogue
