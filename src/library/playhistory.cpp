/*
 * Hands the base SongList its history file name and capacity.
 */
#include "playhistory.h"

#include "platform/cachefilenames.h"

PlayHistory::PlayHistory(QObject *parent)
    : SongList(QString::fromLatin1(CacheFiles::playHistoryFile), capacity, parent)
{ }
