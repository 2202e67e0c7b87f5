// Query strings and error texts of service requests: every value fully percent-encoded, and no query in a text that
// may be logged or shown (the account requests carry passwords, codes and tokens in it).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace Net {

using QueryItems = QList<QPair<QString, QString>>;

// "key=value&..." in the given order, every character outside the unreserved set percent-encoded: Qt's own query
// encoding leaves "+" and "&" as they are, which a service reads as a space or the start of another item.
QString encodedQuery(const QueryItems &items);

// The URL with its query replaced by the encoded items.
QUrl withQuery(QUrl url, const QueryItems &items);

// The text when it is an http or https URL with a host, else an empty text: for URLs that come from other people
// (room members), which must never name a local file or another scheme.
QString webUrlOrEmpty(const QString &text);

// The reply's error text with the request's query taken out of every URL it quotes.
QString errorTextWithoutQuery(const QNetworkReply &reply);

} // namespace Net
