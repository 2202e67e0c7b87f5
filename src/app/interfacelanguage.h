// Which language the interface speaks, and the translator that makes the documents speak it. The documents' source
// texts are Chinese; every other language the player has a translation for is compiled in under ":/i18n/".
#pragma once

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

} // namespace App
