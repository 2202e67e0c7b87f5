// The user's queue kept across runs in the queue cache file: its songs, play order, current row and how far that
// song had played.
#pragma once

#include <QString>

class PlayQueue;

class QueueSaver
{
public:
    static QString path();

    // False (logged) when the file could not be written.
    static bool save(const PlayQueue &queue, double fraction);

    // What a load found.
    struct Loaded
    {
        bool songs = false; // the file was read and its songs are in the queue
        int currentRow = -1; // a row of the queue, or -1
        double fraction = 0;
    };
    // Puts the stored songs and order into the queue with the stored current row (-1 when it is no row of them).
    static Loaded load(PlayQueue &queue);
};
