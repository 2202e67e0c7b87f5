#include "interfacelanguage.h"

#include "app/applog.h"
#include "net/serviceendpoints.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace App {

namespace {

const QString chinese = QStringLiteral("zh");
const QString english = QStringLiteral("en");

} // namespace

QString chooseInterfaceLanguage(const QString &setting, const QStringList &systemLanguages)
{
    const QString chosen = setting.trimmed().toLower();
    if (chosen == chinese || chosen == english)
        return chosen;
    for (const QString &name : systemLanguages) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Chinese)
            return chinese;
        if (language != QLocale::C && language != QLocale::AnyLanguage)
            return english;
    }
    return chinese;
}

QString installInterfaceLanguage(QCoreApplication &application)
{
    const QSettings settings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
    const QString language = chooseInterfaceLanguage(
        settings.value(QStringLiteral("language")).toString(), QLocale::system().uiLanguages());
    if (language != chinese) {
        auto *translator = new QTranslator(&application);
        if (translator->load(QStringLiteral(":/i18n/korvelmusic_%1.qm").arg(language))) {
            QCoreApplication::installTranslator(translator);
        } else {
            qCWarning(lcApp) << "no translation for the interface language" << language;
            delete translator;
            return chinese;
        }
    }
    qCInfo(lcApp).noquote() << "interface language:" << language;
    return language;
}

} // namespace App
