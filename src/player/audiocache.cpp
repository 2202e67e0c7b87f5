#include "audiocache.h"

#include "playbackengine.h"

#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"

QString AudioCache::fileFor(const QString &title, const QString &singername)
{
    return CacheFiles::path(CacheFiles::audioName(title, singername));
}

bool AudioCache::ensureDirectory()
{
    return Platform::ensureCacheDirectory();
}

AudioCache::AudioCache(const PlaybackEngine &engine, std::function<QString()> currentFile)
    : m_engine(engine)
    , m_currentFile(std::move(currentFile))
{ }

// The song playing may have left the queue and still play on: its file is the engine's source.
QStringList AudioCache::filesInUse() const
{
    QStringList files { m_engine.source().toLocalFile() };
    const QString current = m_currentFile();
    if (!current.isEmpty())
        files.append(current);
    return files;
}
