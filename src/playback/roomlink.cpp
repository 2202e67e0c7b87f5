/*
 * Makes the connections between a session and the player and keeps no state of its own. Events of
 * the room flow from the session to the player's room playback, its song list goes to the player
 * itself, and the playback's two requests flow back to the session.
 */
#include "roomlink.h"

#include "playlistmanager.h"
#include "together/websocketclient.h"

// Call this once for a pair: the connections are not made unique, so a second call would run each
// handler twice.
void RoomLink::attach(PlaylistManager &player, WebSocketClient &session)
{
    RoomPlayback *playback = player.roomPlayback();
    // The playback is the context object of the lambdas, so its destruction ends these connections
    // and none of them can run with a dangling playback pointer.
    QObject::connect(&session, &WebSocketClient::roomEntered, playback, [&player, playback] {
        playback->roomJoined();
        player.changeplaylisttype(PlaylistManager::TOGETHER);
    });
    // Leaving or losing the room pauses and goes back to the user's own queue.
    QObject::connect(&session, &WebSocketClient::roomLeft, playback, [&player, playback] {
        playback->roomLeft();
        player.setPaused(true);
        player.changeplaylisttype(PlaylistManager::NORMAL);
    });
    // A session that goes away while in a room takes the following with it.
    QObject::connect(&session, &QObject::destroyed, playback, [playback] { playback->roomLeft(); });
    QObject::connect(&session, &WebSocketClient::songAnnounced, playback, &RoomPlayback::followSong);
    QObject::connect(&session, &WebSocketClient::progressReported, playback, &RoomPlayback::followProgress);
    QObject::connect(
        &session, &WebSocketClient::songListReceived, &player, &PlaylistManager::syncTogetherPlaylistFromServer);
    QObject::connect(&session, &WebSocketClient::clockSampled, playback, &RoomPlayback::takeClockSample);
    QObject::connect(playback, &RoomPlayback::currentSongWanted, &session, &WebSocketClient::requestCurrentSong);
    QObject::connect(playback, &RoomPlayback::clockProbeWanted, &session, &WebSocketClient::sendClockProbe);
    player.transport()->setRoom(&session);
}
