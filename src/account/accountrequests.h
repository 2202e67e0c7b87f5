// The account's requests to the music service, each a POST whose values travel fully percent-encoded in the query.
// The query never reaches a log or an error text: it carries the password, the SMS code and the token. Session
// requests (login, code, refresh) go out at once; the user's data waits for a free turn, so that slow profile or
// playlist answers never hold up a login or a token refresh.
#pragma once

#include "net/serviceurl.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

namespace Net {
class BoundedReply;
class RequestQueue;
} // namespace Net

class AccountRequests : public QObject
{
    Q_OBJECT

public:
    enum class Lane { Session, UserData };
    // Runs with the finished reply.
    using Handler = std::function<void(Net::BoundedReply *reply)>;

    // A finished reply as the handlers see it: either a transport failure or the parsed body.
    struct Answer
    {
        bool networkError = false;
        QString errorText; // the reply's error text without the request's query, which carries credentials
        QJsonDocument document;
    };

    explicit AccountRequests(QObject *parent = nullptr);

    void post(const QString &path, const Net::QueryItems &params, Lane lane, const Handler &handler);
    // The reply's answer; the reply goes.
    static Answer takeAnswer(Net::BoundedReply *reply);

private:
    QNetworkAccessManager m_network;
    Net::RequestQueue *m_userDataRequests;
};
