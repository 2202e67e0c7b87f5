// Which language the interface speaks: the "language" setting decides when it names one the player has, otherwise
// the system's preferred languages in order; and the compiled-in English translation loads and translates.
#include "app/interfacelanguage.h"

#include <QTest>
#include <QTranslator>

class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Chinese desktop") << QString() << QStringList { QStringLiteral("zh-CN") } << QStringLiteral("zh");
        QTest::newRow("Taiwanese desktop") << QString() << QStringList { QStringLiteral("zh-Hant-TW") }
                                           << QStringLiteral("zh");
        QTest::newRow("English desktop") << QString() << QStringList { QStringLiteral("en-GB") } << QStringLiteral("en");
        QTest::newRow("German desktop gets English")
            << QString() << QStringList { QStringLiteral("de-DE"), QStringLiteral("zh-CN") } << QStringLiteral("en");
        QTest::newRow("first preference wins")
            << QString() << QStringList { QStringLiteral("zh-CN"), QStringLiteral("en-US") } << QStringLiteral("zh");
        QTest::newRow("C locale keeps the source texts") << QString() << QStringList { QStringLiteral("C") }
                                                         << QStringLiteral("zh");
        QTest::newRow("no languages") << QString() << QStringList() << QStringLiteral("zh");
        QTest::newRow("setting forces English")
            << QStringLiteral("en") << QStringList { QStringLiteral("zh-CN") } << QStringLiteral("en");
        QTest::newRow("setting forces Chinese")
            << QStringLiteral(" ZH ") << QStringList { QStringLiteral("en-US") } << QStringLiteral("zh");
        QTest::newRow("unknown setting follows the system")
            << QStringLiteral("fr") << QStringList { QStringLiteral("zh-CN") } << QStringLiteral("zh");
    }

    void choice()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        QCOMPARE(App::chooseInterfaceLanguage(setting, system), expected);
    }

    void englishTranslationIsCompiledIn()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/korvelmusic_en.qm")));
    }
};

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
