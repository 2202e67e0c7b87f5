// A program that has had a player ends with the status its main returned, and what it wrote reaches its output.
#include <QProcess>
#include <QTest>

class TestPlayerExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWithItsStatusAndOutput_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 0;
        QTest::newRow("failure") << 3;
    }

    void endsWithItsStatusAndOutput()
    {
        QFETCH(int, status);
        QProcess program;
        program.start(QStringLiteral(KORVEL_PLAYER_EXIT_PROBE), { QString::number(status) });
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
            QStringLiteral("played, leaving with %1").arg(status));
    }
};

QTEST_GUILESS_MAIN(TestPlayerExit)
#include "tst_playerexit.moc"
