#include "gethostsearch.h"

#include "catalogueitems.h"
#include "net/boundedreply.h"
#include "searchanswer.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QVariantMap keywordMap(const QJsonObject &entry)
{
    return { { QStringLiteral("keyword"), Catalogue::text(entry, "keyword") } };
}

} // namespace

GetHostSearch::GetHostSearch(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{ }

void GetHostSearch::fetchhostserachData(const QString &url)
{
    if (url.isEmpty()) {
        qCWarning(lcCatalogue) << "Empty URL provided";
        return;
    }
    Net::BoundedReply *reply
        = Net::get(*m_manager, QNetworkRequest(QUrl(url, QUrl::TolerantMode)), Net::smallAnswerLimits, this);
    connect(reply, &Net::BoundedReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void GetHostSearch::onReplyFinished(Net::BoundedReply *reply)
{
    reply->deleteLater();
    const std::optional<QJsonObject> answer = Catalogue::searchAnswer(*reply, "errorCode:");
    if (!answer)
        return;
    // Only the first entry of "list" holds the keywords shown; later entries are other groupings.
    const QJsonObject firstGroup
        = Catalogue::arrayMember(Catalogue::objectMember(*answer, "data"), "list").at(0).toObject();
    m_items = Catalogue::mapEach(Catalogue::arrayMember(firstGroup, "keywords"), &keywordMap);
    Q_EMIT hostsearchitemsChanged();
}
