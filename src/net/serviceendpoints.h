// Where the outside music service and room server are, and what every request to them shares.
#pragma once

#include <QString>
#include <QUrl>

namespace ServiceEndpoints {

// Organisation and application of the settings store that holds these settings and the session.
inline constexpr char settingsOrganisation[] = "KorvelMusic";
inline constexpr char settingsApplication[] = "UserConfig";

inline constexpr char defaultServiceBaseUrl[] = "http://127.0.0.1:3950/api";
inline constexpr char defaultRoomServerHost[] = "ws://127.0.0.1:3950";

// The User-Agent that the catalogue and account requests send.
inline constexpr char userAgent[] = "MyApp/1.0";

// The service base URL (path "/api", no trailing slash): KORVEL_SERVICE_URL, else the setting "serviceBaseUrl",
// else the loopback default. A stored value that is not an http or https URL with a host reads as the default.
QString serviceBaseUrl();

// Whether a text may serve as the service base URL: an http or https URL with a host, no query or fragment.
bool isServiceBaseUrl(const QString &text);
// Whether a text may serve as the room server: host[:port], optionally after "ws://" or "wss://", nothing else.
bool isRoomServerHost(const QString &text);

// The base URL with a secure scheme turned into plain http; the song-URL request is sent that way.
QString plainHttpServiceBaseUrl();

// Base URL followed by a path and query that begins with "/".
QUrl serviceUrl(const QString &pathAndQuery);

// The room server as host[:port], optionally with an explicit "ws://" or "wss://" scheme:
// KORVEL_ROOM_SERVER, else the setting "roomServerHost", else the loopback default (also for a stored value that
// isRoomServerHost refuses).
QString roomServerHost();

// "wss://host/ws" (or "ws://host/ws" for a host given with "ws://").
QString roomWebSocketUrl();

// "https://host/rooms" (or "http://host/rooms" for a host given with "ws://").
QString roomListUrl();
// The same for a room server given here rather than configured.
QString roomListUrlFor(const QString &roomServerHost);

} // namespace ServiceEndpoints
