#include "searchanswer.h"

#include "catalogueitems.h"
#include "net/boundedreply.h"

#include <QJsonDocument>

namespace Catalogue {

std::optional<QJsonObject> searchAnswer(const Net::BoundedReply &reply, const char *errcodeLabel)
{
    if (!reply.succeeded()) {
        qCWarning(lcCatalogue).noquote() << "Network error:" << reply.errorText();
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply.body());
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
