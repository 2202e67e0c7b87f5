#include "searchcomplex.h"

#include "catalogueitems.h"
#include "net/boundedreply.h"
#include "net/serviceendpoints.h"
#include "net/serviceurl.h"
#include "text/songtime.h"
#include "searchanswer.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QVariantMap searchItemMap(const QJsonObject &song)
{
    using namespace Catalogue;
    return {
        { QStringLiteral("songname"), text(song, "songname") },
        { QStringLiteral("singername"), text(song, "singername") },
        { QStringLiteral("duration"), SongTime::fromSeconds(song.value(QLatin1String("duration")).toInt()) },
        { QStringLiteral("album_name"), text(song, "album_name") },
        { QStringLiteral("songhash"), text(song, "hash") },
        { QStringLiteral("union_cover"),
            withCoverSize(text(objectMember(song, "trans_param"), "union_cover"), QStringLiteral("300")) },
    };
}

// The keyword travels as one fully percent-encoded value, so "&", "#", "+" or spaces in it stay part of it.
QUrl searchUrl(const QString &keyword)
{
    return Net::withQuery(ServiceEndpoints::serviceUrl(QStringLiteral("/search")),
        { { QStringLiteral("keywords"), keyword }, { QStringLiteral("page"), QStringLiteral("1") } });
}

} // namespace

SearchComplex::SearchComplex(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{ }

void SearchComplex::fetchComplexData(const QString &url)
{
    if (url.isEmpty()) {
        qCWarning(lcCatalogue) << "Empty URL provided";
        return;
    }
    Net::BoundedReply *reply = Net::get(*m_manager, QNetworkRequest(searchUrl(url)), Net::serviceAnswerLimits, this);
    m_latestSearch = reply;
    connect(reply, &Net::BoundedReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

QString SearchComplex::secondsToMinutesSeconds(int seconds) const
{
    return SongTime::fromSeconds(seconds);
}

void SearchComplex::onReplyFinished(Net::BoundedReply *reply)
{
    reply->deleteLater();
    if (reply != m_latestSearch)
        return;
    Q_EMIT loadFinished();
    const std::optional<QJsonObject> answer = Catalogue::searchAnswer(*reply, "errcode:");
    if (!answer)
        return;
    const QJsonObject data = Catalogue::objectMember(*answer, "data");
    m_total = data.value(QLatin1String("total")).toInt();
    m_items = Catalogue::mapEach(Catalogue::arrayMember(data, "info"), &searchItemMap);
    Q_EMIT complexsearchitemsChanged();
    Q_EMIT totalChanged();
}
