// Reads and checks the parameters of a service request (query items, and a form body if one was sent), and builds
// the service's JSON answers.
#pragma once

#include "httpmessage.h"

#include <QJsonValue>
#include <QStringList>
#include <QUrlQuery>

class RequestParams
{
public:
    explicit RequestParams(const HttpRequest &request);

    // A required, non-empty text of at most maxLength characters.
    QString text(const QString &name, int maxLength = 256);
    // An optional text; too long counts as a problem.
    QString optionalText(const QString &name, int maxLength = 256);
    // An optional integer in [min, max]; anything else that is present is a problem.
    int integer(const QString &name, int fallback, int min, int max);
    // A required integer in [min, max].
    qint64 requiredInteger(const QString &name, qint64 min, qint64 max);

    bool ok() const { return m_problems.isEmpty(); }
    // HTTP 400 with a JSON body that names every problem.
    HttpResponse problemResponse() const;

private:
    bool has(const QString &name) const { return m_items.hasQueryItem(name); }
    QString raw(const QString &name) const { return m_items.queryItemValue(name, QUrl::FullyDecoded); }

    QUrlQuery m_items;
    QStringList m_problems;
};

namespace ServiceReply {

// Error codes of the answers with "status" 0.
enum Code {
    badParameter = 20001,
    notFound = 20004,
    wrongCredentials = 20010,
    wrongSmsCode = 20011,
    invalidMobile = 20012,
    tokenExpired = 20018,
    serviceFault = 20050,
};

// {"status": 1, "errcode": 0, "error_code": 0, "data": data}
HttpResponse ok(const QJsonValue &data);
// {"status": 0, "errcode": code, "error_code": code, "message", "error"}, with the given HTTP status.
HttpResponse refused(Code code, const QString &message, int httpStatus = 200);

} // namespace ServiceReply
