#include "aboutinfo.h"

#include "app/logfile.h"
#include "platform/tokenprotection.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

AboutInfo::AboutInfo(const QString &version, QObject *parent)
    : QObject(parent)
    , m_version(version)
{ }

QString AboutInfo::qtVersion()
{
    const QString running = QString::fromLatin1(qVersion());
    const QString built = QStringLiteral(QT_VERSION_STR);
    return running == built ? running : running + QStringLiteral("（构建于 ") + built + QStringLiteral("）");
}

QString AboutInfo::mpvVersion()
{
    return QString();
}

QString AboutInfo::protectionLibrary()
{
    return Platform::secretProtectionLibrary();
}

QString AboutInfo::logFolder()
{
    return QDir::toNativeSeparators(LogFile::directory());
}

bool AboutInfo::openLogFolder() const
{
    QDir().mkpath(LogFile::directory());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(LogFile::directory()));
}
