// The song record as the outside spells it, and back: the one home of the field names of every song shape the
// player reads or writes. Its own files store the record's text fields by their own names (lyric and room fields are
// never stored); list pages get the same names; the catalogue's maps call the title "songname"; the room server's
// list entries call it "songname" and the cover "cover_url", and add who put the song in.
#pragma once

#include "songinfo.h"

#include <QJsonObject>
#include <QVariantMap>

QJsonObject songToJson(const SongInfo &song);
// Missing members read as empty texts.
SongInfo songFromJson(const QJsonObject &object);

// As list pages show a stored song: the stored fields without the play URL.
QVariantMap songToShownMap(const SongInfo &song);

// A song map as the catalogue hands it to QML ("songname", "songhash", "singername", "union_cover", "album_name",
// "duration"); no URL or lyric yet.
SongInfo songFromCatalogueMap(const QVariantMap &map);

// An entry of the room server's song list. Only web addresses are taken for the cover and the avatar; a member that
// is missing or not a text reads as empty.
SongInfo songFromRoomEntry(const QJsonObject &entry);
