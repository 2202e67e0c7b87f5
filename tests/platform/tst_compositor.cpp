// The compositor check on a real X server (Xvfb): without a compositing manager translucent windows are drawn
// opaque, with one (xcompmgr) they are blended, and the check follows it starting and stopping.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestCompositor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheCompositingManager()
    {
        for (const char *tool : { "xvfb-run", "Xvfb", "xcompmgr" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("needs Xvfb and xcompmgr (scripts/deps.sh --headless)");
        }
        // One X server of its own (xvfb-run -a picks a free display): the check before, while and after xcompmgr runs.
        // The manager takes the screen, and the X server frees it after the manager ended, in their own time: the
        // probe is asked again until it sees the change, for up to 20 s.
        const QString script
            = QStringLiteral("probe=\"$1\"; until_probe() { for i in $(seq 200); do answer=$(\"$probe\"); "
                             "[ \"$answer\" = \"$1\" ] && break; sleep 0.1; done; echo \"$answer\"; }; "
                             "\"$probe\"; xcompmgr & manager=$!; until_probe 'composited 1'; "
                             "kill $manager; wait $manager; until_probe 'composited 0'");
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("xvfb-run"),
            { QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                QStringLiteral(KORVEL_COMPOSITOR_PROBE) });
        QVERIFY(run.waitForFinished(60000));
        const QList<QByteArray> answers = run.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(answers, QList<QByteArray>({ "composited 0", "composited 1", "composited 0" }));
    }
};

QTEST_GUILESS_MAIN(TestCompositor)
#include "tst_compositor.moc"
