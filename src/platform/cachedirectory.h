#pragma once

#include <QString>

namespace Platform {

// The one directory holding audio, lyric, queue, desktop-lyrics and account caches.
// KORVEL_CACHE_DIR overrides it (tests, portable use).
QString cacheDirectory();

// Creates the cache directory when missing; logs "无法创建缓存目录:" when that fails.
bool ensureCacheDirectory();

// A name that stays a single entry of the cache directory: path separators become '_'.
QString cacheFileName(QString name);

// True when the text can be used inside a cache file name without leaving the directory.
bool isSafeCacheKey(const QString &key);

} // namespace Platform
