// The start-up as a user meets it: the real player starts and keeps running; a main document that cannot be
// created ends the program with -1.
#include "testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brokenMainDocumentExitsWithMinusOne()
    {
        const QString document = m_environment.root() + QStringLiteral("/broken.qml");
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nThisTypeDoesNotExist {}\n");
        file.close();

        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(KORVEL_STARTUP_PROBE), {document});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qint8(probe.exitCode()), qint8(-1));
    }

    void realPlayerRuns()
    {
        QProcess player;
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(KORVEL_PLAYER_BINARY), {});
        QVERIFY(player.waitForStarted(10000));
        // Still running after the start-up has had time to load the documents and fail if it were going to.
        QVERIFY2(!player.waitForFinished(3000), player.readAll().constData());
        player.kill();
        player.waitForFinished(5000);
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
