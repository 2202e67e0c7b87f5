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
        const QString script = QStringLiteral("probe=\"$1\"; \"$probe\"; xcompmgr & manager=$!; sleep 1; \"$probe\"; "
                                              "kill $manager; wait $manager; sleep 0.5; \"$probe\"");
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
