// The log file: the run's messages in it beside the usual output, the previous run's kept once, and a cap on what
// one run writes.
#include "platform/logfile.h"
#include "testenvironment.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>

namespace {

// Each test lets one LogFile live in an inner scope that stands for a run, logs through a single
// category, and reads the file back by its path after the scope has ended. Both tests write to the
// same path, so each looks only for its own text or at the size.
Q_LOGGING_CATEGORY(lcProbe, "korvel.probe")

QByteArray contentOf(const QString &path)
{
    // A file that cannot be opened reads as empty, which would satisfy a negated check by itself,
    // so each of those follows a positive check on the same file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsFollowOneAnother()
    {
        {
            const LogFile log;
            qCWarning(lcProbe) << "first run" << 1;
        }
        qCWarning(lcProbe) << "after the run";
        QVERIFY(contentOf(LogFile::path()).contains("warning korvel.probe: first run 1\n"));
        QVERIFY(!contentOf(LogFile::path()).contains("after the run"));
        {
            const LogFile log;
            qCDebug(lcProbe) << "second run";
        }
        QVERIFY(contentOf(LogFile::path()).contains("second run"));
        QVERIFY(!contentOf(LogFile::path()).contains("first run"));
        QVERIFY(contentOf(LogFile::path() + QStringLiteral(".1")).contains("first run"));
    }

    void oneRunWritesAtMostItsShare()
    {
        const QString line(1000, QLatin1Char('x'));
        {
            const LogFile log;
            // A hundred lines more than the cap holds, even before any prefix is counted, so the
            // cap is certain to be reached.
            for (qint64 i = 0; i < LogFile::maximumBytes / 1000 + 100; ++i)
                qCDebug(lcProbe).noquote() << line;
        }
        const qint64 size = QFile(LogFile::path()).size();
        QVERIFY2(size <= LogFile::maximumBytes + 2000, qPrintable(QString::number(size)));
        QVERIFY(size >= LogFile::maximumBytes - 2000);
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
