#include "aboutinfo.h"

#include "platform/libmpv.h"
#include "platform/logfile.h"
#include "platform/tokenprotection.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>


#include <clocale>
#include <utility>

AboutInfo::AboutInfo(const QString &version, QObject *parent)
    : QObject(parent)
    , m_version(version)
{ }

QString AboutInfo::qtVersion()
{
    const QString running = QString::fromLatin1(qVersion());
    const QString built = QStringLiteral(QT_VERSION_STR);
    return running == built ? running : tr("%1（构建于 %2）").arg(running, built);
}

QString AboutInfo::mpvVersion()
{
    const Platform::LibMpv *lib = Platform::libMpv();
    if (!lib)
        return QString();
    const unsigned long api = lib->mpv_client_api_version();
    const QString apiText = QStringLiteral("client API %1.%2").arg(api >> 16).arg(api & 0xffff);
    // The library's own version is a property of a player: a short-lived one without any output.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = lib->mpv_create();
    if (!mpv)
        return apiText;
    for (const auto &[name, value] : { std::pair { "config", "no" }, std::pair { "terminal", "no" },
             std::pair { "ao", "null" }, std::pair { "vid", "no" } })
        lib->mpv_set_option_string(mpv, name, value);
    QString version;
    if (lib->mpv_initialize(mpv) >= 0) {
        if (char *text = lib->mpv_get_property_string(mpv, "mpv-version")) {
            version = QString::fromUtf8(text);
            lib->mpv_free(text);
        }
    }
    lib->mpv_terminate_destroy(mpv);
    return version.isEmpty() ? apiText : version + QStringLiteral("（") + apiText + QStringLiteral("）");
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
