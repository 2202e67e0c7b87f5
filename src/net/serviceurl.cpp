#include "serviceurl.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringList>

namespace Net {

namespace {

// Removes the URL's query in each of the forms Qt may quote it in.
void removeQuery(QString &text, const QUrl &url)
{
    if (!url.hasQuery())
        return;
    const QUrl bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    for (const QUrl::ComponentFormattingOptions form : { QUrl::ComponentFormattingOptions(QUrl::PrettyDecoded),
             QUrl::ComponentFormattingOptions(QUrl::FullyEncoded) }) {
        text.replace(url.toString(form), bare.toString(form));
        text.replace(url.toString(form | QUrl::RemoveFragment), bare.toString(form));
    }
}

} // namespace

QString webUrlOrEmpty(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    return web ? text : QString();
}

QString encodedQuery(const QueryItems &items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const auto &[key, value] : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return parts.join(QLatin1Char('&'));
}

QUrl withQuery(QUrl url, const QueryItems &items)
{
    url.setQuery(encodedQuery(items), QUrl::StrictMode);
    return url;
}

QString errorTextWithoutQuery(const QNetworkReply &reply)
{
    QString text = reply.errorString();
    removeQuery(text, reply.request().url());
    removeQuery(text, reply.url());
    // Whatever form is left: a fully encoded query has no spaces, so a query runs to the next white space.
    static const QRegularExpression anyQuery(QStringLiteral("\\?\\S*"));
    return text.remove(anyQuery);
}

} // namespace Net
