// Finds out whether a newer release exists, downloads and verifies its installer, and starts it.
#pragma once

#include <QObject>
#include <QString>

class QFile;
class QNetworkAccessManager;

namespace Net {
class BoundedReply;
}

class AppUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY updateInfoChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY updateInfoChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateInfoChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    // A package being handed to the system's installer (not on Windows, where the installer takes over).
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)

public:
    explicit AppUpdater(QObject *parent = nullptr);
    ~AppUpdater() override;

    QString currentVersion() const { return m_currentVersion; }
    QString latestVersion() const { return m_latestVersion; }
    QString releaseNotes() const { return m_releaseNotes; }
    bool updateAvailable() const { return m_updateAvailable; }
    double downloadProgress() const { return m_downloadProgress; }
    bool downloading() const { return m_downloading; }
    bool installing() const { return m_installing; }

    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE void downloadUpdate();
    Q_INVOKABLE void installUpdate();
    Q_INVOKABLE void cancelDownload();
    // Shows the folder of the downloaded release in the desktop's file manager.
    Q_INVOKABLE void openInstallerFolder();

    // Positive when a is newer than b, 0 when equal; parts that are missing or not numbers count as 0.
    static int compareVersions(const QString &a, const QString &b);

Q_SIGNALS:
    void updateInfoChanged();
    void downloadProgressChanged();
    void downloadingChanged();
    void checkFinished(bool hasUpdate);
    void checkFailed(const QString &error);
    void downloadFinished();
    void downloadFailed(const QString &error);
    void installStarted();
    void installingChanged();
    // The package left the system's installer: installed, or not, with what happened in words for the user.
    void packageInstallEnded(bool installed, const QString &message);

private Q_SLOTS:
    void onCheckReplyFinished();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinished();

private:
    QByteArray userAgent() const;
    bool verifyInstaller(const QString &path) const;
    bool openInstallerFile();
    void writeReceivedData(const QByteArray &piece);
    // Ends the running download: a transfer without error is verified, anything else leaves no file.
    void endDownload(QString error);
    // Both are reported together, downloading first, as the dialog expects.
    void setDownloadState(bool downloading, double progress);
    // Closes and deletes the file object of the download; returns the path it was writing.
    QString releaseDownloadFile();
    void installPackage();
    void setInstalling(bool installing);

    QNetworkAccessManager *m_manager;
    const QString m_currentVersion;
    const QString m_checkUrl;
    QString m_latestVersion;
    QString m_releaseNotes;
    QString m_downloadUrl;
    QString m_expectedMd5;
    bool m_updateAvailable = false;
    Net::BoundedReply *m_downloadReply = nullptr;
    QFile *m_downloadFile = nullptr;
    // Set only once the installer has been verified, so nothing else can ever be started.
    QString m_installerPath;
    double m_downloadProgress = 0;
    bool m_downloading = false;
    bool m_installing = false;
};
