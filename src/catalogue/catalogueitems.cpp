#include "catalogueitems.h"


Q_LOGGING_CATEGORY(lcCatalogue, "korvel.catalogue")

namespace Catalogue {

QString text(const QJsonObject &object, const char *member)
{
    return object.value(QLatin1String(member)).toString();
}

QJsonObject objectMember(const QJsonObject &object, const char *member)
{
    return object.value(QLatin1String(member)).toObject();
}

QJsonArray arrayMember(const QJsonObject &object, const char *member)
{
    return object.value(QLatin1String(member)).toArray();
}

QString withCoverSize(QString url, const QString &size)
{
    return url.replace(QStringLiteral("{size}"), size, Qt::CaseSensitive);
}

QString joinMembers(const QJsonArray &array, const QString &member, const QString &separator)
{
    QStringList parts;
    parts.reserve(array.size());
    for (const QJsonValue &element : array)
        parts << element.toObject().value(member).toString();
    return parts.join(separator);
}

QVariantList mapEach(const QJsonArray &array, QVariantMap (*toMap)(const QJsonObject &))
{
    QVariantList maps;
    maps.reserve(array.size());
    for (const QJsonValue &element : array)
        maps << toMap(element.toObject());
    return maps;
}

} // namespace Catalogue
