// What a user gets from `cmake --install`: the tree holds the two programs, the desktop entry, the icons, the
// AppStream metainfo and the manual pages, and nothing else; the entry, the metainfo and the window agree on names;
// and the installed player, started from the tree against the installed demo service, shows the home page with its
// covers and finds its English translation.
#include "playerprocess.h"
#include "testenvironment.h"
#include "xdisplay.h"
#include "update/appupdater.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString desktopEntryPath = QStringLiteral("share/applications/korvelmusic.desktop");
const QString metainfoPath = QStringLiteral("share/metainfo/org.korvelmusic.korvelmusic.metainfo.xml");
const QList<int> iconSizes = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

// The keys of the [Desktop Entry] group, as the desktop reads them.
QHash<QString, QString> readDesktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

class TestInstallTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(KORVEL_CMAKE),
            { QStringLiteral("--install"), QStringLiteral(KORVEL_BUILD_DIR), QStringLiteral("--prefix"),
                m_prefix.path() });
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
            install.readAll().constData());
    }

    void treeHoldsTheInstalledFiles()
    {
        QStringList expected = { QStringLiteral("bin/korvelmusic"), QStringLiteral("bin/korvel-demo-service"),
            desktopEntryPath, metainfoPath, QStringLiteral("share/icons/hicolor/scalable/apps/korvelmusic.svg"),
            QStringLiteral("share/man/man1/korvelmusic.1.gz"), QStringLiteral("share/man/man1/korvel-demo-service.1.gz"),
            QStringLiteral("share/doc/korvelmusic/copyright"), QStringLiteral("share/doc/korvelmusic/changelog.gz") };
        for (int size : iconSizes)
            expected.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/korvelmusic.png").arg(size));
        expected.sort();

        QStringList found;
        QDirIterator it(m_prefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(m_prefix.path()).relativeFilePath(it.next()));
        found.sort();
        // Neither more (tests, benchmarks, libraries, the build's own program names) nor less.
        QCOMPARE(found, expected);

        for (const QString &program : { QStringLiteral("bin/korvelmusic"), QStringLiteral("bin/korvel-demo-service") })
            QVERIFY2(QFileInfo(installed(program)).isExecutable(), qPrintable(program));
    }

    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : iconSizes)
            QTest::addRow("%dx%d", size, size) << size;
    }

    void iconsHaveTheirSizes()
    {
        QFETCH(int, size);
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/korvelmusic.png").arg(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not blank: the centre of the logo is opaque.
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    void desktopEntryNamesTheInstalledProgramAndIcon()
    {
        const QHash<QString, QString> entry = readDesktopEntry(installed(desktopEntryPath));
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Korvel音乐"));
        QCOMPARE(entry.value(QStringLiteral("Name[en]")), QStringLiteral("Korvel Music"));
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("AudioVideo;Audio;Player;"));
        QVERIFY(!entry.contains(QStringLiteral("MimeType")));
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("bin/") + entry.value(QStringLiteral("Exec")))));
        QVERIFY(QFileInfo::exists(installed(
            QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(entry.value(QStringLiteral("Icon"))))));
        // The window's class and the media controls' DesktopEntry are this name.
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("korvelmusic"));
    }

    void metainfoPointsAtTheDesktopEntryAndThisVersion()
    {
        QFile file(installed(metainfoPath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first text of each element, and the first release's version.
        QHash<QString, QString> first;
        QString newestRelease;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            if (name == QStringLiteral("release") && newestRelease.isEmpty())
                newestRelease = xml.attributes().value(QStringLiteral("version")).toString();
            if (name == QStringLiteral("component") || name == QStringLiteral("description")
                || name == QStringLiteral("screenshots") || name == QStringLiteral("screenshot")
                || name == QStringLiteral("releases") || name == QStringLiteral("release")
                || name == QStringLiteral("provides") || name == QStringLiteral("categories")
                || name == QStringLiteral("supports") || name == QStringLiteral("content_rating"))
                first.insert(name, QString());
            else if (!first.contains(name))
                first.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
            else
                xml.skipCurrentElement();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(first.value(QStringLiteral("id")) + QStringLiteral(".metainfo.xml"), QFileInfo(metainfoPath).fileName());
        QCOMPARE(first.value(QStringLiteral("launchable")), QFileInfo(desktopEntryPath).fileName());
        QCOMPARE(first.value(QStringLiteral("icon")), QStringLiteral("korvelmusic"));
        QCOMPARE(newestRelease, QStringLiteral(KORVEL_VERSION));
        // The package's version is the one the player reports to the update check.
        QCOMPARE(AppUpdater().currentVersion(), QStringLiteral(KORVEL_VERSION));
        QVERIFY(first.contains(QStringLiteral("content_rating")));
        QVERIFY(first.value(QStringLiteral("image")).endsWith(QStringLiteral(".png")));
    }

    void installedPlayerShowsTheHomePageInEnglish()
    {
        TestEnvironment environment;
        PlayerProcess service(installed(QStringLiteral("bin/korvel-demo-service")),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--verbose") });
        QVERIFY(service.start());
        QVERIFY2(service.waitForOutput("KORVEL_ROOM_SERVER=", 15000), service.output().constData());
        const QRegularExpressionMatch settings
            = QRegularExpression(QStringLiteral("KORVEL_SERVICE_URL=(\\S+) KORVEL_ROOM_SERVER=(\\S+)"))
                  .match(QString::fromUtf8(service.output()));
        QVERIFY(settings.hasMatch());

        PlayerProcess player(installed(QStringLiteral("bin/korvelmusic")));
        player.setEnvironmentValue(QStringLiteral("KORVEL_SERVICE_URL"), settings.captured(1));
        player.setEnvironmentValue(QStringLiteral("KORVEL_ROOM_SERVER"), settings.captured(2));
        player.setEnvironmentValue(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        player.setEnvironmentValue(QStringLiteral("LANG"), QStringLiteral("en_GB.UTF-8"));
        QVERIFY(player.start());
        QVERIFY2(player.waitForOutput("interface language: en", 20000), player.output().constData());
        // The home page asked for its lists and drew the covers of what came back.
        QVERIFY2(service.waitForOutput("GET /api/top/song 200", 20000), service.output().constData());
        QVERIFY2(service.waitForOutput("GET /media/cover/", 20000), service.output().constData());
        QVERIFY(player.isRunning());
        QCOMPARE(player.warningsAfter("interface language: en"), QStringList());
    }

    // Under a real X server the desktop groups windows by their class: it must be the entry's StartupWMClass.
    void windowClassIsTheDesktopEntrys()
    {
        const QStringList missing = XDisplay::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/deps.sh --headless)").arg(missing.join(", "))));
        TestEnvironment environment;
        XDisplay x;
        QVERIFY(x.start(QSize(1280, 1024)));

        PlayerProcess player(installed(QStringLiteral("bin/korvelmusic")));
        player.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        player.setEnvironmentValue(QStringLiteral("DISPLAY"), x.display());
        QVERIFY(player.start());
        QStringList windows;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         windows = x.visibleWindowsOf(player.process().processId());
                         return windows.size() >= 2;
                     },
                     20000),
            player.output().constData());
        const QString startupWMClass
            = readDesktopEntry(installed(desktopEntryPath)).value(QStringLiteral("StartupWMClass"));
        // The main window and the desktop lyrics window.
        for (const QString &window : std::as_const(windows)) {
            const QString wmClass
                = x.run(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("WM_CLASS") });
            QCOMPARE(wmClass.trimmed(),
                QStringLiteral("WM_CLASS(STRING) = \"%1\", \"%1\"").arg(startupWMClass));
        }
        player.process().kill();
        player.waitForExit(5000);
    }

private:
    QString installed(const QString &relative) const { return m_prefix.path() + QLatin1Char('/') + relative; }

    QTemporaryDir m_prefix;
};

QTEST_GUILESS_MAIN(TestInstallTree)
#include "tst_installtree.moc"
