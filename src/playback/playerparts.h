// The parts of the player that the queue's playback and the room's share, made once by PlaylistManager.
#pragma once

class NowPlaying;
class PlaybackEngine;
class PlayProgress;
class PlayQueues;
class SongFetcher;
class SongStreamer;

struct PlayerParts
{
    PlaybackEngine &engine;
    PlayQueues &queues;
    SongFetcher &fetcher;
    SongStreamer &streamer;
    PlayProgress &progress;
    NowPlaying &nowPlaying;
};
