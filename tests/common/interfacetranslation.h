// The interface language within a test: for "en" the compiled-in English translation is installed on the application
// for as long as the object lives, as the player installs it at start on an English desktop; "zh" keeps the source
// texts. A test that runs for each of `interfaceLanguages` sees the texts the user of either interface sees.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTranslator>

inline const QStringList interfaceLanguages { QStringLiteral("zh"), QStringLiteral("en") };

// The rows "zh" and "en" of a test that differs between the languages in one text the user reads: the columns
// "language" and "shown".
inline void addLanguageRows(const char *chinese, const char *english)
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zh") << "zh" << QString::fromUtf8(chinese);
    QTest::newRow("en") << "en" << QString::fromUtf8(english);
}

// One data row per interface language, named "<name>, <language>": `fill(row, language, shown)` adds the row's
// values, `shown` being `chinese` or `english`, the text the user of that language reads.
template<typename Fill>
void addRowPerLanguage(const char *name, const char *chinese, const char *english, Fill fill)
{
    for (const QString &language : interfaceLanguages) {
        QTestData &row = QTest::addRow("%s, %s", name, qPrintable(language));
        fill(row, language, QString::fromUtf8(language == QLatin1String("en") ? english : chinese));
    }
}

class InterfaceTranslation
{
public:
    explicit InterfaceTranslation(const QString &language)
        : m_english(language == QLatin1String("en"))
        , m_ready(!m_english
              || (m_translator.load(QStringLiteral(":/i18n/korvelmusic_en.qm"))
                  && QCoreApplication::installTranslator(&m_translator)))
    { }
    ~InterfaceTranslation()
    {
        if (m_english && m_ready)
            QCoreApplication::removeTranslator(&m_translator);
    }
    InterfaceTranslation(const InterfaceTranslation &) = delete;
    InterfaceTranslation &operator=(const InterfaceTranslation &) = delete;

    bool ready() const { return m_ready; }

private:
    QTranslator m_translator;
    bool m_english;
    bool m_ready;
};
