/*
 * Picks Chinese or English from the stored setting and the system's language list, and installs a
 * translator when the pick is not Chinese. The start-up path and the settings object share one
 * chooser and one settings key, so next() predicts what a start with the same inputs would pick.
 * Storing a choice changes only the settings store; the translator installed in this run stays in
 * place.
 */
#include "interfacelanguage.h"

#include "applog.h"
#include "net/serviceendpoints.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <memory>

namespace App {

namespace {

const QString chinese = QStringLiteral("zh");
const QString english = QStringLiteral("en");
const QString languageKey = QStringLiteral("language");

std::unique_ptr<QSettings> settingsStore()
{
    return std::make_unique<QSettings>(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

} // namespace

QString chooseInterfaceLanguage(const QString &setting, const QStringList &systemLanguages)
{
    const QString chosen = setting.trimmed().toLower();
    if (chosen == chinese || chosen == english)
        return chosen;
    // The first entry with a real language ends the loop: with no setting, "fr_FR" before "zh_CN"
    // gives "en", and the Chinese entry is not reached.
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
    const QString language
        = chooseInterfaceLanguage(settingsStore()->value(languageKey).toString(), QLocale::system().uiLanguages());
    if (language != chinese) {
        // The application owns the translator, which must outlive this function;
        // installTranslator() takes no ownership.
        auto *translator = new QTranslator(&application);
        if (translator->load(QStringLiteral(":/i18n/korvelmusic_%1.qm").arg(language))) {
            QCoreApplication::installTranslator(translator);
        } else {
            qCWarning(lcApp) << "no translation for the interface language" << language;
            delete translator;
            // Without a translator the source texts are shown, so Chinese is the language to
            // report.
            return chinese;
        }
    }
    qCInfo(lcApp).noquote() << "interface language:" << language;
    return language;
}

InterfaceLanguageSetting::InterfaceLanguageSetting(const QString &current, QObject *parent)
    : QObject(parent)
    , m_current(current)
{ }

QString InterfaceLanguageSetting::stored() const
{
    const QString value = settingsStore()->value(languageKey).toString().trimmed().toLower();
    return value == chinese || value == english ? value : QString();
}

QString InterfaceLanguageSetting::next() const
{
    return chooseInterfaceLanguage(stored(), QLocale::system().uiLanguages());
}

void InterfaceLanguageSetting::store(const QString &language)
{
    if (!language.isEmpty() && language != chinese && language != english)
        return;
    // An unchanged choice is neither written nor announced.
    if (language == stored())
        return;
    const std::unique_ptr<QSettings> settings = settingsStore();
    if (language.isEmpty())
        settings->remove(languageKey);
    else
        settings->setValue(languageKey, language);
    // Listeners read through a new QSettings; objects for the same organisation and application
    // share their changes within the process, so they see the new value at once.
    Q_EMIT storedChanged();
}

} // namespace App
