#pragma once

#include <QString>

namespace Platform {

// The one directory holding audio, lyric, queue, desktop-lyrics and account caches.
// KORVEL_CACHE_DIR overrides it (tests, portable use).
QString cacheDirectory();

// Creates the cache directory when missing; logs "无法创建缓存目录:" when that fails.
bool ensureCacheDirectory();

} // namespace Platform
