// Which language the interface speaks, and the translator that makes the documents speak it. The documents' source
// texts are Chinese; every other language the player has a translation for is compiled in under ":/i18n/".
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace App {

// "zh" or "en". A setting of "zh" or "en" decides; anything else follows the system's languages in order of
// preference: the first Chinese or English one wins, another named language gets English, and a system without a
// language (the "C" locale) keeps the source texts.
QString chooseInterfaceLanguage(const QString &setting, const QStringList &systemLanguages);

// Reads the "language" setting of the settings store and the system's languages, and installs the translator of the
// chosen language on the application; before any document is loaded. Returns the language.
QString installInterfaceLanguage(QCoreApplication &application);

// The "language" setting as the settings page offers it: the language of this run, the stored choice ("" follows the
// system) and the language the next start will speak.
class InterfaceLanguageSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString current READ current CONSTANT)
    Q_PROPERTY(QString stored READ stored NOTIFY storedChanged)
    Q_PROPERTY(QString next READ next NOTIFY storedChanged)

public:
    explicit InterfaceLanguageSetting(const QString &current, QObject *parent = nullptr);

    QString current() const { return m_current; }
    QString stored() const;
    QString next() const;
    // "", "zh" or "en"; anything else leaves the setting as it is.
    Q_INVOKABLE void store(const QString &language);

Q_SIGNALS:
    void storedChanged();

private:
    QString m_current;
};

} // namespace App
