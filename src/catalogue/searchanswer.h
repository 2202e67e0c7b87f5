// The checks both search objects make on a reply before they read it.
#pragma once

#include <QJsonObject>

#include <optional>

class QNetworkReply;

namespace Catalogue {

// The answer's top-level object when the reply is error-free and within the size cap, parses as JSON and carries
// "errcode" 0 (or none); otherwise nothing, after logging why ("Network error:", "Failed to parse JSON", then
// errcodeLabel with the code). Valid JSON that is not an object reads as an empty object: an answer with no data.
std::optional<QJsonObject> searchAnswer(QNetworkReply *reply, const char *errcodeLabel);

} // namespace Catalogue
