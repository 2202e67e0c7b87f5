#include "audiocachedownload.h"
#include "playbacklog.h"

#include "platform/cachefilenames.h"

#include <QNetworkReply>
#include <QNetworkRequest>

AudioCacheDownload::AudioCacheDownload(const QString &cachePath, const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_cachePath(cachePath)
    // Several downloads of the same song may run at once; each gets its own temporary file.
    , m_partialPath(CacheFiles::partialDownloadPath(cachePath))
    , m_url(url)
    , m_file(m_partialPath)
{ }

bool AudioCacheDownload::start()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCCritical(lcPlayback) << "Cannot open cache file:" << m_partialPath;
        return false;
    }
    m_running = true;
    m_reply = m_network.get(QNetworkRequest(m_url));
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::readyRead, this, &AudioCacheDownload::writeAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &AudioCacheDownload::finish);
    return true;
}

void AudioCacheDownload::writeAvailable()
{
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    // The player reads the same file while it grows, so every chunk goes to disk at once. A chunk that does not
    // reach the disk whole (a full disk) makes the file unusable as the cached copy.
    if (m_file.write(data) != data.size() || !m_file.flush())
        m_writeFailed = true;
    m_bytesWritten = m_file.size();
    Q_EMIT progressed();
}

void AudioCacheDownload::finish()
{
    writeAvailable();
    const bool transferOk = m_reply->error() == QNetworkReply::NoError && !m_writeFailed;
    if (!transferOk)
        qCWarning(lcPlayback) << "下载失败:" << (m_writeFailed ? m_file.errorString() : m_reply->errorString());
    m_reply->deleteLater();
    m_file.flush();
    m_file.close();
    m_running = false;
    m_complete = transferOk && publishCompleteFile();
    if (!m_complete)
        QFile::remove(m_partialPath);
    else
        qCDebug(lcPlayback) << "下载完成:" << m_cachePath;
    Q_EMIT finished(m_complete);
}

bool AudioCacheDownload::publishCompleteFile()
{
    QFile::remove(m_cachePath);
    if (QFile::rename(m_partialPath, m_cachePath))
        return true;
    // Where the player still holds the temporary file open, a rename can be refused; a copy still gives the cache
    // its complete file.
    if (QFile::copy(m_partialPath, m_cachePath)) {
        QFile::remove(m_partialPath);
        return true;
    }
    qCWarning(lcPlayback) << "无法保存缓存文件:" << m_cachePath;
    return false;
}
