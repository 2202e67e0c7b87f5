// A song as the player's own files store it: one JSON object with the song's text fields (lyric and room fields are
// never stored).
#pragma once

#include "songinfo.h"

#include <QJsonObject>

QJsonObject songToJson(const SongInfo &song);
// Missing members read as empty texts.
SongInfo songFromJson(const QJsonObject &object);
