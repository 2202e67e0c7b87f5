/*
 * Merges a request's URL query and form body into one set of items, then hands them out with
 * checks on presence, length and range. A failed check adds a message to m_problems and yields an
 * empty text or the minimum, so a caller reads what it needs first, then tests ok() and returns
 * problemResponse() if it is false. The ServiceReply functions wrap data or an error in the
 * service's JSON envelope.
 */
#include "requestparams.h"

#include <QJsonObject>

RequestParams::RequestParams(const HttpRequest &request)
    : m_items(request.url)
{
    const bool formBody = request.header("content-type").toLower().startsWith("application/x-www-form-urlencoded");
    if (!formBody || request.body.isEmpty())
        return;
    // Form bodies write spaces as "+". Items of the URL come first, so they take precedence over the body's.
    QByteArray form = request.body;
    // Done before parsing, as QUrlQuery leaves "+" alone. A literal plus arrives as "%2B" and
    // survives: "a+b%2Bc" becomes "a%20b%2Bc" and decodes to "a b+c".
    form.replace('+', "%20");
    m_items.setQuery(request.url.query(QUrl::FullyEncoded) + QLatin1Char('&') + QString::fromUtf8(form));
}

QString RequestParams::text(const QString &name, int maxLength)
{
    if (!has(name)) {
        m_problems.append(QStringLiteral("missing query item \"%1\"").arg(name));
        return QString();
    }
    const QString value = optionalText(name, maxLength);
    // optionalText returns an empty text for one that is too long, so the size test keeps that
    // case from being reported a second time as empty.
    if (value.trimmed().isEmpty() && raw(name).size() <= maxLength)
        m_problems.append(QStringLiteral("empty query item \"%1\"").arg(name));
    return value;
}

QString RequestParams::optionalText(const QString &name, int maxLength)
{
    const QString value = raw(name);
    if (value.size() > maxLength) {
        m_problems.append(QStringLiteral("query item \"%1\" is longer than %2 characters").arg(name).arg(maxLength));
        return QString();
    }
    return value;
}

int RequestParams::integer(const QString &name, int fallback, int min, int max)
{
    // The cast loses nothing: even on failure the result is min, which is an int. The fallback
    // itself is not checked against the range.
    return has(name) ? int(requiredInteger(name, min, max)) : fallback;
}

qint64 RequestParams::requiredInteger(const QString &name, qint64 min, qint64 max)
{
    if (!has(name)) {
        m_problems.append(QStringLiteral("missing query item \"%1\"").arg(name));
        return min;
    }
    bool isNumber = false;
    const qint64 value = raw(name).toLongLong(&isNumber);
    if (!isNumber || value < min || value > max) {
        m_problems.append(
            QStringLiteral("query item \"%1\" must be an integer from %2 to %3").arg(name).arg(min).arg(max));
        return min;
    }
    return value;
}

HttpResponse RequestParams::problemResponse() const
{
    return ServiceReply::refused(ServiceReply::badParameter, m_problems.join(QStringLiteral("; ")), 400);
}

namespace ServiceReply {

HttpResponse ok(const QJsonValue &data)
{
    return HttpResponse::json(QJsonDocument(QJsonObject {
        { QStringLiteral("status"), 1 },
        { QStringLiteral("errcode"), 0 },
        { QStringLiteral("error_code"), 0 },
        { QStringLiteral("data"), data },
    }));
}

HttpResponse refused(Code code, const QString &message, int httpStatus)
{
    return HttpResponse::json(QJsonDocument(QJsonObject {
                                  { QStringLiteral("status"), 0 },
                                  { QStringLiteral("errcode"), int(code) },
                                  { QStringLiteral("error_code"), int(code) },
                                  { QStringLiteral("message"), message },
                                  { QStringLiteral("error"), message },
                              }),
        httpStatus);
}

} // namespace ServiceReply
