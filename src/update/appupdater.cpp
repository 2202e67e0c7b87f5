#include "appupdater.h"

#include "net/boundedreply.h"
#include "net/serviceendpoints.h"
#include "net/serviceurl.h"
#include "platform/installerlauncher.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <limits>

Q_LOGGING_CATEGORY(lcUpdate, "korvel.update")

namespace {

// The service base URL is a setting read at run time, so the check URL is built on use rather than at start-up
// of the process.
QString CHECK_UPDATE_URL()
{
    return ServiceEndpoints::serviceBaseUrl() + QStringLiteral("/app/checkupdate");
}

// The version is part of the installer's file name; it must not turn that name into a path elsewhere.
bool isPlainFileNamePart(const QString &version)
{
    return !version.contains(QLatin1Char('/')) && !version.contains(QLatin1Char('\\'))
        && !version.contains(QLatin1String(".."));
}

int versionPart(const QStringList &parts, int index)
{
    bool isNumber = false;
    const int value = parts.value(index).toInt(&isNumber, 10);
    return isNumber ? value : 0;
}

// "data" when the answer wraps its fields in it, else the answer itself.
QJsonObject updateFields(const QJsonObject &answer)
{
    const QJsonValue data = answer.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : answer;
}

const QStringList installerSwitches = { QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
    QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NORESTART") };

constexpr int quitDelayAfterInstallStartMs = 500;

QString cannotWriteText(const QString &error)
{
    return QStringLiteral("Cannot write to temp file: %1").arg(error);
}

} // namespace

AppUpdater::AppUpdater(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_currentVersion(QStringLiteral("0.5.1"))
    , m_checkUrl(CHECK_UPDATE_URL())
{ }

AppUpdater::~AppUpdater()
{
    // A transfer still running at exit must not leave a partial installer behind.
    cancelDownload();
}

QByteArray AppUpdater::userAgent() const
{
    return "KorvelMusic/" + m_currentVersion.toUtf8();
}

void AppUpdater::checkForUpdate()
{
    const QUrl url = Net::withQuery(QUrl(m_checkUrl),
        { { QStringLiteral("platform"), Platform::updatePlatform() },
            { QStringLiteral("current_version"), m_currentVersion } });
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    Net::BoundedReply *reply = Net::get(*m_manager, request, Net::smallAnswerLimits, this);
    connect(reply, &Net::BoundedReply::finished, this, &AppUpdater::onCheckReplyFinished);
}

void AppUpdater::onCheckReplyFinished()
{
    auto *reply = qobject_cast<Net::BoundedReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (!reply->succeeded()) {
        Q_EMIT checkFailed(reply->errorText());
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->body());
    if (!document.isObject()) {
        Q_EMIT checkFailed(QStringLiteral("Invalid response format"));
        return;
    }
    const QJsonObject fields = updateFields(document.object());
    m_latestVersion = fields.value(QLatin1String("latest_version")).toString();
    m_downloadUrl = fields.value(QLatin1String("download_url")).toString();
    m_releaseNotes = fields.value(QLatin1String("release_notes")).toString();
    m_expectedMd5 = fields.value(QLatin1String("md5")).toString();
    m_updateAvailable = compareVersions(m_latestVersion, m_currentVersion) > 0;
    Q_EMIT updateInfoChanged();
    Q_EMIT checkFinished(m_updateAvailable);
}

int AppUpdater::compareVersions(const QString &a, const QString &b)
{
    const QStringList partsA = a.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList partsB = b.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const int count = int(qMax(partsA.size(), partsB.size()));
    for (int i = 0; i < count; ++i) {
        const qint64 difference = qint64(versionPart(partsA, i)) - versionPart(partsB, i);
        if (difference != 0)
            return int(
                qBound(qint64(std::numeric_limits<int>::min()), difference, qint64(std::numeric_limits<int>::max())));
    }
    return 0;
}

// Every start that does not happen says why, so the dialog never shows a download that is not running; a second
// start while one runs is left to the running download to report.
void AppUpdater::downloadUpdate()
{
    if (m_downloadReply)
        return;
    if (m_downloadUrl.isEmpty()) {
        Q_EMIT downloadFailed(QStringLiteral("No download URL"));
        return;
    }
    if (!isPlainFileNamePart(m_latestVersion)) {
        qCWarning(lcUpdate) << "Refusing an installer name built from the version" << m_latestVersion;
        Q_EMIT downloadFailed(QStringLiteral("Invalid installer name"));
        return;
    }
    // A new download replaces whatever was verified before; until it is verified there is nothing to install.
    m_installerPath.clear();
    if (!openInstallerFile())
        return;
    setDownloadState(true, 0);

    QNetworkRequest request { QUrl(m_downloadUrl) };
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    m_downloadReply = Net::get(*m_manager, request, Net::installerLimits, this, Net::BoundedReply::Body::Stream);
    connect(m_downloadReply, &Net::BoundedReply::progress, this, &AppUpdater::onDownloadProgress);
    connect(m_downloadReply, &Net::BoundedReply::finished, this, &AppUpdater::onDownloadFinished);
    connect(m_downloadReply, &Net::BoundedReply::received, this, &AppUpdater::writeReceivedData);
}

// Created afresh in the user's private directory: a file someone else placed at this name is never written through
// or started. Unbuffered, so that a full disk shows at the write that fails.
bool AppUpdater::openInstallerFile()
{
    QString error;
    const QString directory = Platform::installerDirectory(&error);
    if (directory.isEmpty()) {
        Q_EMIT downloadFailed(cannotWriteText(error));
        return false;
    }
    const QString path = QDir(directory).filePath(Platform::installerFileName(m_latestVersion));
    QFile::remove(path);
    m_downloadFile = new QFile(path, this);
    if (!m_downloadFile->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = m_downloadFile->errorString();
        delete m_downloadFile;
        m_downloadFile = nullptr;
        Q_EMIT downloadFailed(cannotWriteText(error));
        return false;
    }
    return true;
}

void AppUpdater::writeReceivedData(const QByteArray &piece)
{
    if (!m_downloadFile || m_downloadFile->write(piece) == piece.size())
        return;
    const QString error = cannotWriteText(m_downloadFile->errorString());
    m_downloadReply->cancel();
    endDownload(error);
}

void AppUpdater::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (bytesTotal <= 0)
        return;
    m_downloadProgress = double(bytesReceived) / double(bytesTotal);
    Q_EMIT downloadProgressChanged();
}

void AppUpdater::onDownloadFinished()
{
    if (m_downloadReply)
        endDownload(m_downloadReply->errorText());
}

void AppUpdater::endDownload(QString error)
{
    const QString path = releaseDownloadFile();
    if (error.isEmpty() && !verifyInstaller(path))
        error = QStringLiteral("MD5 checksum mismatch");
    if (error.isEmpty())
        m_installerPath = path;
    else
        QFile::remove(path);
    m_downloadReply->deleteLater();
    m_downloadReply = nullptr;

    const bool succeeded = error.isEmpty();
    setDownloadState(false, succeeded ? 1.0 : 0.0);
    if (succeeded)
        Q_EMIT downloadFinished();
    else
        Q_EMIT downloadFailed(error);
}

bool AppUpdater::verifyInstaller(const QString &path) const
{
    if (m_expectedMd5.isEmpty())
        return false;
    QFile installer(path);
    if (!installer.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&installer))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == m_expectedMd5.toLower();
}

void AppUpdater::cancelDownload()
{
    if (m_downloadReply) {
        // Detached first, so that aborting does not run the end-of-download handling.
        disconnect(m_downloadReply, nullptr, this, nullptr);
        m_downloadReply->cancel();
        m_downloadReply->deleteLater();
        m_downloadReply = nullptr;
    }
    if (m_downloadFile)
        QFile::remove(releaseDownloadFile());
    if (m_downloading)
        setDownloadState(false, 0);
}

// Checked once more right before it starts: the file may have changed on disk since the download verified it.
void AppUpdater::installUpdate()
{
    if (m_downloadReply)
        return; // the running download reports its own outcome
    if (m_installerPath.isEmpty() || !QFileInfo::exists(m_installerPath)) {
        Q_EMIT downloadFailed(QStringLiteral("Installer file not found"));
        return;
    }
    if (!verifyInstaller(m_installerPath)) {
        QFile::remove(m_installerPath);
        m_installerPath.clear();
        Q_EMIT downloadFailed(QStringLiteral("MD5 checksum mismatch"));
        return;
    }
    if (Platform::updatesArePackages()) {
        installPackage();
        return;
    }
    if (!Platform::startInstaller(m_installerPath, installerSwitches)) {
        Q_EMIT downloadFailed(QStringLiteral("Failed to start installer"));
        return;
    }
    Q_EMIT installStarted();
    // The installer closes and restarts the program itself; the delay lets the dialog show that it started.
    QTimer::singleShot(quitDelayAfterInstallStartMs, QCoreApplication::instance(), &QCoreApplication::quit);
}

void AppUpdater::installPackage()
{
    if (m_installing)
        return;
    setInstalling(true);
    Platform::installPackage(m_installerPath, this, [this](Platform::PackageInstall outcome, int exitCode) {
        setInstalling(false);
        switch (outcome) {
        case Platform::PackageInstall::Installed:
            Q_EMIT packageInstallEnded(true, tr("新版本已安装，重新启动Korvel音乐后生效"));
            break;
        case Platform::PackageInstall::Opened:
            Q_EMIT packageInstallEnded(true, tr("已用系统的软件安装程序打开安装包，请在其中完成安装"));
            break;
        case Platform::PackageInstall::Refused:
            Q_EMIT packageInstallEnded(false, tr("安装已取消：没有得到系统的授权"));
            break;
        case Platform::PackageInstall::Failed:
            Q_EMIT packageInstallEnded(false,
                tr("安装没有完成（apt-get 退出码 %1），可以打开所在文件夹手动安装").arg(exitCode));
            break;
        case Platform::PackageInstall::NotOpened:
            Q_EMIT packageInstallEnded(false, tr("没有找到能安装它的程序，请打开所在文件夹手动安装"));
            break;
        }
    });
}

void AppUpdater::setInstalling(bool installing)
{
    if (m_installing == installing)
        return;
    m_installing = installing;
    Q_EMIT installingChanged();
}

void AppUpdater::openInstallerFolder()
{
    if (!m_installerPath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_installerPath).absolutePath()));
}

void AppUpdater::setDownloadState(bool downloading, double progress)
{
    m_downloading = downloading;
    m_downloadProgress = progress;
    Q_EMIT downloadingChanged();
    Q_EMIT downloadProgressChanged();
}

QString AppUpdater::releaseDownloadFile()
{
    const QString path = m_downloadFile->fileName();
    m_downloadFile->close();
    delete m_downloadFile;
    m_downloadFile = nullptr;
    return path;
}
