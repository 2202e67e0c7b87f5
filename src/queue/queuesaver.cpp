/*
 * Moves a queue to and from its cache file. Saving takes the row from the queue but the played
 * fraction from the caller; loading leaves the queue untouched unless the file was read.
 */
#include "queuesaver.h"

#include "playqueue.h"

#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "player/playbacklog.h"

QString QueueSaver::path()
{
    return CacheFiles::path(QString::fromLatin1(CacheFiles::queueCache));
}

bool QueueSaver::save(const PlayQueue &queue, double fraction)
{
    Platform::ensureCacheDirectory();
    const QString file = path();
    if (!queue.save(file, queue.currentRow(), fraction)) {
        qCWarning(lcPlayback) << "无法写入播放列表缓存:" << file;
        return false;
    }
    qCDebug(lcPlayback) << "播放列表已缓存，共" << queue.count() << "首歌曲";
    return true;
}

QueueSaver::Loaded QueueSaver::load(PlayQueue &queue)
{
    PlayQueue::Stored stored;
    switch (PlayQueue::load(path(), stored)) {
    case PlayQueue::LoadResult::Missing:
        qCDebug(lcPlayback) << "无播放列表缓存文件，跳过加载";
        return {};
    case PlayQueue::LoadResult::Garbled:
        qCWarning(lcPlayback) << "播放列表缓存格式错误";
        return {};
    case PlayQueue::LoadResult::Loaded:
        break;
    }
    queue.replace(stored.songs);
    // Has to follow replace(): the shuffled hashes are restored against those of the songs now
    // queued.
    queue.restoreOrder(stored.shuffled, stored.heard);
    Loaded loaded;
    loaded.songs = true;
    // With three songs, a stored row of 5 fails here, leaving row -1 and fraction 0.
    if (queue.isRow(stored.currentRow)) {
        loaded.currentRow = stored.currentRow;
        loaded.fraction = stored.fraction;
    }
    // Set even when -1, since replace() can keep an earlier row.
    queue.setCurrentRow(loaded.currentRow);
    return loaded;
}
