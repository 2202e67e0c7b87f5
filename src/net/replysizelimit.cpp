#include "replysizelimit.h"

#include <QNetworkReply>

namespace Net {

void limitReplySize(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxServiceAnswerBytes || total > maxServiceAnswerBytes)
            reply->abort();
    });
}

QString answerError(const QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    if (reply->bytesAvailable() > maxServiceAnswerBytes)
        return QStringLiteral("Answer too large");
    return QString();
}

} // namespace Net
