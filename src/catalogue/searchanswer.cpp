#include "searchanswer.h"

#include "catalogueitems.h"
#include "net/replysizelimit.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace Catalogue {

std::optional<QJsonObject> searchAnswer(QNetworkReply *reply, const char *errcodeLabel)
{
    const QString error = Net::answerError(reply);
    if (!error.isEmpty()) {
        qCWarning(lcCatalogue).noquote() << "Network error:" << error;
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isNull()) {
        qCDebug(lcCatalogue) << "Failed to parse JSON";
        return std::nullopt;
    }
    const QJsonObject answer = document.object();
    const int errcode = answer.value(QStringLiteral("errcode")).toInt();
    if (errcode != 0) {
        qCWarning(lcCatalogue) << errcodeLabel << errcode;
        return std::nullopt;
    }
    return answer;
}

} // namespace Catalogue
