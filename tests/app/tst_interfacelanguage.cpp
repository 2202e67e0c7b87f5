// Which language the interface speaks: the "language" setting decides when it names one the player has, otherwise
// the system's preferred languages in order; and the compiled-in English translation turns the side bar English.
#include "app/interfacelanguage.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The texts of every Text item in the visual tree under `item` (Repeater delegates included).
void collectTexts(const QQuickItem *item, QStringList &texts)
{
    if (item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

} // namespace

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

    // The settings page's choice is kept for the next start; this run keeps its language.
    void settingKeepsTheChoiceForTheNextStart()
    {
        TestEnvironment environment;
        App::InterfaceLanguageSetting setting(QStringLiteral("zh"));
        QSignalSpy changed(&setting, &App::InterfaceLanguageSetting::storedChanged);
        QCOMPARE(setting.stored(), QString());

        setting.store(QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(setting.stored(), QStringLiteral("en"));
        QCOMPARE(setting.next(), QStringLiteral("en"));
        QCOMPARE(setting.current(), QStringLiteral("zh"));
        QCOMPARE(QSettings(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig")).value(QStringLiteral("language")),
            QVariant(QStringLiteral("en")));

        setting.store(QStringLiteral("fr"));
        QCOMPARE(setting.stored(), QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);

        setting.store(QString());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!QSettings(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig")).contains(QStringLiteral("language")));
    }

    // The side bar as the English interface shows it: every label in English, no Chinese left.
    void englishSideBar()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/korvelmusic_en.qm")));
        QCoreApplication::installTranslator(&translator);
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Src/Leftpage/Leftpage.qml")));
        const std::unique_ptr<QObject> sideBar(component.create());
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(sideBar, qPrintable(component.errorString()));

        QStringList shown;
        collectTexts(qobject_cast<QQuickItem *>(sideBar.get()), shown);
        for (const QString &label : { QStringLiteral("Korvel Music"), QStringLiteral("Vela Picks"),
                 QStringLiteral("Listen Together"), QStringLiteral("Local Favourites"), QStringLiteral("My Playlists"),
                 QStringLiteral("Play Queue"), QStringLiteral("Recently Played"), QStringLiteral("Check for updates") })
            QVERIFY2(shown.contains(label), qPrintable(label + QStringLiteral(" in ") + shown.join(u'|')));
        const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        QVERIFY2(!shown.join(u'|').contains(chinese), qPrintable(shown.join(u'|')));
    }
};

QTEST_MAIN(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
