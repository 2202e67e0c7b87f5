// The songs played lately, the last one first; a song played again moves up.
#pragma once

#include "queue/songlist.h"

class PlayHistory : public SongList
{
    Q_OBJECT

public:
    static constexpr int capacity = 200;

    explicit PlayHistory(QObject *parent = nullptr);

    void record(const SongInfo &song) { putFirst(song); }
};
