// Puts the player into a listen-together room session, the one place where the two meet: what the session hears of
// the room reaches the room playback, joining and leaving switch the player between the user's queue and the room's,
// what the room playback wants of the room goes out through the session, and the transport's play, pause and next
// become requests to it.
#pragma once

class PlaylistManager;
class WebSocketClient;

namespace RoomLink {

// For as long as both live.
void attach(PlaylistManager &player, WebSocketClient &session);

} // namespace RoomLink
