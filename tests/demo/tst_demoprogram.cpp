// The korvel-demo-service program itself: its options, a taken port, and a real start that the player can use.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The tests run the built program as a separate process and judge it from outside by its exit
// code, its output and its answers over HTTP. The exit codes tell the cases apart: 0 for help, 2
// for bad options and 1 for a port that is taken.
class TestDemoProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpListsTheOptions()
    {
        QProcess program;
        program.start(QStringLiteral(KORVEL_DEMO_SERVICE), { QStringLiteral("--help") });
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        const QString help = QString::fromUtf8(program.readAllStandardOutput());
        for (const char *option :
            { "--host", "--port", "--sms-code", "--throttle", "--announce-update", "--delay", "--fail" })
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }

    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList { QStringLiteral("--frobnicate") };
        // Port numbers end at 65535, so 70000 is a number but not a port.
        QTest::newRow("port out of range") << QStringList { QStringLiteral("--port"), QStringLiteral("70000") };
        QTest::newRow("letters in the SMS code")
            << QStringList { QStringLiteral("--sms-code"), QStringLiteral("12ab") };
        QTest::newRow("version with a path")
            << QStringList { QStringLiteral("--announce-update"), QStringLiteral("../1") };
    }

    void badOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess program;
        program.start(QStringLiteral(KORVEL_DEMO_SERVICE), arguments);
        QVERIFY(program.waitForFinished(10000));
        // The program has to end by itself within the time above; had it started serving despite
        // the bad option, waitForFinished would have failed.
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().startsWith("korvel-demo-service: "));
    }

    void aTakenPortIsReported()
    {
        // Listening without naming a port takes a free one, and the occupant keeps it until the
        // test ends, so the program is bound to collide with it.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost));
        QProcess program;
        program.start(
            QStringLiteral(KORVEL_DEMO_SERVICE), { QStringLiteral("--port"), QString::number(occupant.serverPort()) });
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 1);
        const QString error = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(
            error.contains(QStringLiteral("cannot listen")) && error.contains(QString::number(occupant.serverPort())),
            qPrintable(error));
    }

    void startsAndAnswersWhereItSaysItListens()
    {
        QTemporaryDir state;
        QProcess program;
        // With both channels merged, the announcement is found whether the program writes it to
        // standard output or standard error.
        program.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose, so parallel runs do not collide, and the real port can be
        // learnt from the announcement alone. The temporary state directory keeps the run away
        // from the user's own files.
        program.start(QStringLiteral(KORVEL_DEMO_SERVICE),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state-dir"), state.path() });
        QString output;
        static const QRegularExpression announced(
            QStringLiteral("KORVEL_SERVICE_URL=(\\S+) KORVEL_ROOM_SERVER=(\\S+)"));
        QRegularExpressionMatch match;
        QVERIFY(QTest::qWaitFor(
            [&]() {
                // Output arrives in pieces of any size, so it is collected and the whole of it is
                // matched again each time.
                output += QString::fromUtf8(program.readAll());
                match = announced.match(output);
                return match.hasMatch();
            },
            10000));
        QNetworkAccessManager manager;
        // The announced address is used as it stands, which is how a player started with it would
        // reach the service.
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(match.captured(1) + QStringLiteral("/search/hot"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(match.captured(2).startsWith(QStringLiteral("ws://127.0.0.1:")));
        delete reply;
        // Sessions survive a restart: the signing key was kept in the state directory.
        QVERIFY(QFile::exists(state.filePath(QStringLiteral("token-signing.key"))));
        // The mask leaves just the read bits of the group and of others, and both must be unset:
        // the key is for its owner.
        QCOMPARE(QFile(state.filePath(QStringLiteral("token-signing.key"))).permissions()
                & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
        // The program must also stop when it is asked to. The state directory was declared before
        // the process, so it is removed after the process object is gone.
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }
};

QTEST_MAIN(TestDemoProgram)
#include "tst_demoprogram.moc"
