// The songs the user loves, newest first: the heart on the playing page and on song rows.
#pragma once

#include "queue/songlist.h"

class Favourites : public SongList
{
    Q_OBJECT

public:
    explicit Favourites(QObject *parent = nullptr);

    // Adds the song at the top, or removes it when it is loved already; returns whether it is loved now.
    Q_INVOKABLE bool toggle(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);
    // A song loved already keeps its place.
    void add(const SongInfo &song);
};
