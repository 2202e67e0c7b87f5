// One song's audio download into the cache directory, written under a temporary name and given the cache file's
// name only once the whole answer has arrived.
#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

class AudioCacheDownload : public QObject
{
    Q_OBJECT

public:
    AudioCacheDownload(const QString &cachePath, const QUrl &url, QObject *parent = nullptr);

    // Creates the temporary file and sends the request; false (with "Cannot open cache file:" logged) when the file
    // cannot be created.
    bool start();

    bool isRunning() const { return m_running; }
    // The file the bytes are in: the temporary file while running, the cache file after a complete download.
    QString filePath() const { return m_complete ? m_cachePath : m_partialPath; }
    qint64 bytesWritten() const { return m_bytesWritten; }

Q_SIGNALS:
    void progressed();
    // complete is false when the transfer failed or was cut off; the partial file is gone by then.
    void finished(bool complete);

private:
    void writeAvailable();
    void finish();
    bool publishCompleteFile();

    QString m_cachePath;
    QString m_partialPath;
    QUrl m_url;
    QFile m_file;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    qint64 m_bytesWritten = 0;
    bool m_running = false;
    bool m_writeFailed = false;
    bool m_complete = false;
};
