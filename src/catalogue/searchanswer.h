// The checks both search objects make on a reply before they read it.
#pragma once

#include <QJsonObject>

#include <optional>

namespace Net {
class BoundedReply;
}

namespace Catalogue {

// The answer's top-level object when the request succeeded within its limits, parses as JSON and carries
// "errcode" 0 (or none); otherwise nothing, after logging why ("Network error:", "Failed to parse JSON", then
// errcodeLabel with the code). Valid JSON that is not an object reads as an empty object: an answer with no data.
std::optional<QJsonObject> searchAnswer(const Net::BoundedReply &reply, const char *errcodeLabel);

} // namespace Catalogue
