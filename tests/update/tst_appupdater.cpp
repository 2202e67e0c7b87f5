// The updater against a real server on 127.0.0.1: version comparison, the check and its bad answers, the
// streamed download with progress and MD5 verification, its cap and the private directory it goes to, cancelling,
// starts that cannot happen, and starting a verified installer.
#include "update/appupdater.h"
#include "net/requestlimits.h"
#include "platform/installerlauncher.h"
#include "eventloopwatch.h"
#include "filesizelimit.h"
#include "interfacetranslation.h"
#include "jsonliteral.h"
#include "servicefixture.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Drives AppUpdater from outside: the test server is given an answer, a check tells the updater
// the version, URL and MD5, and the signals, properties, server requests and files on disk show
// what a download or an install did with them. Most cases go through checkWith first, because a
// download takes its URL and file name from the last check, and an install starts only a file
// whose download was verified. Spies are created after the check where only the download's signals
// should count. The fixture, its server and two directories are shared by the cases and put back
// before each one.
const QString checkPath = QStringLiteral("/api/app/checkupdate");
const QString installerPath = QStringLiteral("/files/installer");

// The digits come out in lower case; one of the download rows turns them to upper case to show
// that the comparison ignores case.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A fixed pattern, so the expected bytes can be made again for comparison. The i / 255 term keeps
// it from repeating every 256 bytes: byte 0 is 0 but byte 256 is (1792 + 1) & 0xff = 1, so lost or
// swapped blocks change the content as well as the MD5.
QByteArray installerBytes(int size = 64 * 1024)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 255) & 0xff);
    return bytes;
}

// Records the download signals from its creation on. The spies keep their counts after the updater
// is gone, which the case that destroys it in mid-download relies on.
struct DownloadSpies
{
    explicit DownloadSpies(AppUpdater &updater)
        : progress(&updater, &AppUpdater::downloadProgressChanged)
        , downloading(&updater, &AppUpdater::downloadingChanged)
        , finished(&updater, &AppUpdater::downloadFinished)
        , failed(&updater, &AppUpdater::downloadFailed)
        , installStarted(&updater, &AppUpdater::installStarted)
    { }
    // How many downloads have reported an end: 1 after a transfer that finished or failed, 0 after
    // one that was cancelled, since cancelling reports neither.
    int outcomes() const { return int(finished.count() + failed.count()); }
    // Counts the signals of all five spies, so that a case can show that one failure was the only
    // thing emitted.
    int total() const { return int(progress.count() + downloading.count() + outcomes() + installStarted.count()); }
    QSignalSpy progress;
    QSignalSpy downloading;
    QSignalSpy finished;
    QSignalSpy failed;
    QSignalSpy installStarted;
};

// Takes the file links the desktop would open.
class FileOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by name through QDesktopServices::setUrlHandler, so it has to stay a slot called open
    // that takes a QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Runs the updater's cases in one process against one server. What a case leaves in the service,
// the directories or TMPDIR is put right by init; what it changes beyond that, such as PATH or the
// file link handler, it has to restore itself.
class TestAppUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The private directory is spelled out here instead of being asked from the platform code, so
    // that the cases check where installers really go; installerDirectoryIsPrivate compares the
    // two.
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_sharedTempDir = m_service.environment->root() + QStringLiteral("/tmp");
        m_tempDir = m_service.environment->root() + QStringLiteral("/xdg-cache/KorvelMusic-update");
    }
    // Runs before each data row, not just before each function. The private directory exists when
    // a case begins, so the cases about its creation remove it again first.
    void init()
    {
        m_service.reset();
        for (const QString &directory : { m_tempDir, m_sharedTempDir }) {
            QFile::remove(directory); // a link left by a case
            // Removing a link first matters: removeRecursively on a link to a directory would
            // empty the link's target. On a real directory the remove above does nothing and this
            // line does the work.
            QDir(directory).removeRecursively();
        }
        QVERIFY(QDir().mkpath(m_tempDir));
        QVERIFY(QDir().mkpath(m_sharedTempDir));
        // On Unix, Qt takes its temporary directory from TMPDIR, so a file wrongly written there
        // would land where cleanup looks.
        qputenv("TMPDIR", m_sharedTempDir.toUtf8());
    }
    // Nothing of an installer ever lands in the shared temporary directory.
    void cleanup() { QVERIFY(QDir(m_sharedTempDir).isEmpty()); }

    // The rows fix the rule: parts are compared as whole numbers from the left, and a part that is
    // missing, empty or not entirely a number counts as 0. So 1.0.1-beta reads as 1, 0, 0 and
    // equals 1.0, and 1-beta reads as 0.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("two-digit part") << "0.5.10"
                                        << "0.5.9" << 1;
        QTest::newRow("shorter but newer") << "0.6"
                                           << "0.5.1" << 1;
        QTest::newRow("missing part is 0") << "1.0"
                                           << "1.0.0" << 0;
        QTest::newRow("shorter and older") << "0.5"
                                           << "0.5.1" << -1;
        QTest::newRow("equal") << "0.5.1"
                               << "0.5.1" << 0;
        QTest::newRow("suffix is not a number") << "1.0.1-beta"
                                                << "1.0" << 0;
        QTest::newRow("bare suffix part") << "1-beta"
                                          << "0" << 0;
        QTest::newRow("empty part") << "1..2"
                                    << "1.0.2" << 0;
        QTest::newRow("empty text") << ""
                                    << "0.0" << 0;
        // The difference of these two is 4294967295, which does not fit an int and would wrap to
        // -1; comparing by subtraction would therefore give the wrong sign.
        QTest::newRow("far apart parts") << "2147483647"
                                         << "-2147483648" << 1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1. The swapped call
        // must give the opposite sign, and 0 for equal versions.
        const int result = AppUpdater::compareVersions(a, b);
        QCOMPARE((result > 0) - (result < 0), sign);
        const int reverse = AppUpdater::compareVersions(b, a);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    }

    // Availability is judged against the running version, 0.5.1. The fields may stand inside a
    // data object or at the top level, and a data value that is not an object falls back to the
    // top level.
    void checkReadsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("latest");
        const QByteArray fields = "'latest_version':'0.6.0','download_url':'u','release_notes':'新功能','md5':'m'"_json;
        QTest::newRow("inside data") << "{'data':{"_json + fields + "}}" << true << "0.6.0";
        QTest::newRow("top level") << "{"_json + fields + "}" << true << "0.6.0";
        QTest::newRow("data not an object") << "{'data':'x',"_json + fields + "}" << true << "0.6.0";
        QTest::newRow("same version") << "{'latest_version':'0.5.1'}"_json << false << "0.5.1";
        QTest::newRow("patch newer") << "{'latest_version':'0.5.2'}"_json << true << "0.5.2";
        // Compared as text, 0.10.0 would sort before 0.5.1; as numbers, 10 is more than 5.
        QTest::newRow("minor newer") << "{'latest_version':'0.10.0'}"_json << true << "0.10.0";
        QTest::newRow("two parts older") << "{'latest_version':'0.5'}"_json << false << "0.5";
        QTest::newRow("keys missing") << "{}"_json << false << "";
        // The version is a JSON number here, not a string. It is read as missing, so the latest
        // version is empty and nothing is offered.
        QTest::newRow("wrong types") << "{'latest_version':0.6,'release_notes':['x']}"_json << false << "";
    }

    void checkReadsTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, available);
        QFETCH(QString, latest);
        m_server.setResponse(checkPath, TestHttpResponse::json(answer));
        AppUpdater updater;
        // Records the order in which the two signals arrive: the information has to be in place
        // before the check is reported finished, because a handler of checkFinished may read the
        // properties straight away.
        QList<QByteArray> order;
        connect(&updater, &AppUpdater::updateInfoChanged, this, [&order] { order << "info"; });
        connect(&updater, &AppUpdater::checkFinished, this, [&order] { order << "finished"; });
        QSignalSpy finished(&updater, &AppUpdater::checkFinished);
        updater.checkForUpdate();
        QVERIFY(finished.wait());

        QCOMPARE(order, (QList<QByteArray> { "info", "finished" }));
        QCOMPARE(finished.at(0).at(0).toBool(), available);
        QCOMPARE(updater.updateAvailable(), available);
        QCOMPARE(updater.latestVersion(), latest);
        QCOMPARE(updater.currentVersion(), QStringLiteral("0.5.1"));
        // Compares the whole query byte for byte, so a change in the parameters' names or their
        // order fails here too.
        const TestHttpRequest request = m_server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
#ifdef Q_OS_WIN
        QCOMPARE(request.rawQuery, QByteArray("platform=windows&current_version=0.5.1"));
#else
        QCOMPARE(request.rawQuery, QByteArray("platform=linux&current_version=0.5.1"));
#endif
        QCOMPARE(request.header("User-Agent"), QByteArray("KorvelMusic/0.5.1"));
    }

    // The error text only has to contain the given part, because the rest of a network error's
    // wording is not the updater's own.
    void checkFailureKeepsTheInformation_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << TestHttpResponse::json("<html>") << "Invalid response format";
        QTest::newRow("array") << TestHttpResponse::json("[{'latest_version':'9'}]"_json) << "Invalid response format";
        QTest::newRow("empty") << TestHttpResponse::json("") << "Invalid response format";
        QTest::newRow("http error") << TestHttpResponse::json("{}", 500) << "Internal Server Error";
        // 9 << 20 is 9 MiB of release notes in well-formed JSON, so its size is the only reason to
        // turn it down. The row's empty error text is contained in whatever message arrives; the
        // case then checks just that the check failed.
        TestHttpResponse huge
            = TestHttpResponse::json("{'release_notes':'"_json + QByteArray(9 << 20, 'x') + "'}"_json);
        QTest::newRow("huge") << huge << "";
    }

    void checkFailureKeepsTheInformation()
    {
        QFETCH(TestHttpResponse, answer);
        QFETCH(QString, error);
        AppUpdater updater;
        QSignalSpy finished(&updater, &AppUpdater::checkFinished);
        QSignalSpy failed(&updater, &AppUpdater::checkFailed);
        QSignalSpy info(&updater, &AppUpdater::updateInfoChanged);
        // A good check comes first, so that there is information to lose. After the bad answer
        // both counts must still be 1 and the version and notes unchanged: a failed check neither
        // clears nor announces anything.
        m_server.setResponse(checkPath, TestHttpResponse::json("{'latest_version':'0.6.0','release_notes':'n'}"_json));
        updater.checkForUpdate();
        QVERIFY(finished.wait());

        m_server.setResponse(checkPath, answer);
        updater.checkForUpdate();
        QVERIFY(failed.wait());
        QVERIFY2(failed.at(0).at(0).toString().contains(error), qPrintable(failed.at(0).at(0).toString()));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(info.count(), 1);
        QCOMPARE(updater.latestVersion(), QStringLiteral("0.6.0"));
        QCOMPARE(updater.releaseNotes(), QStringLiteral("n"));
        QVERIFY(updater.updateAvailable());
    }

    // An answer without an MD5 is treated like a wrong one: the bytes arrive in full, yet the
    // download fails, because an installer that cannot be verified must not be kept.
    void downloadIsVerified_data()
    {
        QTest::addColumn<QString>("md5");
        QTest::addColumn<bool>("withContentLength");
        QTest::addColumn<bool>("succeeds");
        const QString md5 = md5Of(installerBytes());
        QTest::newRow("lower-case md5") << md5 << true << true;
        QTest::newRow("upper-case md5") << md5.toUpper() << true << true;
        QTest::newRow("no content length") << md5 << false << true;
        QTest::newRow("other md5") << md5Of("something else") << true << false;
        QTest::newRow("no md5") << QString() << true << false;
        QTest::newRow("no md5, no content length") << QString() << false << false;
    }

    void downloadIsVerified()
    {
        QFETCH(QString, md5);
        QFETCH(bool, withContentLength);
        QFETCH(bool, succeeds);
        TestHttpResponse installer = TestHttpResponse::json(installerBytes());
        installer.contentType = "application/octet-stream";
        installer.sendContentLength = withContentLength;
        // At 256 KiB a second the 64 KiB take about a quarter of a second, long enough for
        // progress to be reported between 0 and 1.
        installer.bytesPerSecond = 256 * 1024;
        m_server.setResponse(installerPath, installer);
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5);

        // Created after the check, so only signals of the download are counted.
        DownloadSpies spies(updater);
        QList<double> progress;
        // The signal is used without an argument, so the property is read at the moment of each
        // signal to record the values in order.
        connect(&updater, &AppUpdater::downloadProgressChanged, this,
            [&progress, &updater] { progress << updater.downloadProgress(); });
        updater.downloadUpdate();
        QVERIFY(updater.downloading());
        QTRY_COMPARE_WITH_TIMEOUT(spies.outcomes(), 1, 10000);

        const QString file = m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0"));
        QCOMPARE(spies.finished.count(), succeeds ? 1 : 0);
        QCOMPARE(QFile::exists(file), succeeds);
        if (succeeds) {
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), installerBytes());
            QCOMPARE(progress.constLast(), 1.0);
        } else {
            // Both rows without an MD5 give this same message. The progress falls back to 0, which
            // is why the loop below lets the last value be smaller than the one before.
            QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("MD5 checksum mismatch"));
            QCOMPARE(progress.constLast(), 0.0);
        }
        QVERIFY(!updater.downloading());
        // One change when the download starts and one when it ends, whatever the outcome.
        QCOMPARE(spies.downloading.count(), 2);
        // Progress only grows; without a content length it stays 0 until the transfer ends, then it is 1.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i) >= progress.at(i - 1) || i == progress.size() - 1);
        if (withContentLength) {
            QVERIFY2(std::count_if(progress.cbegin(), progress.cend(), [](double p) { return p > 0 && p < 1; }) > 0,
                "progress was reported during the transfer");
        } else {
            QVERIFY(std::all_of(progress.cbegin(), progress.cend(), [](double p) { return p == 0 || p == 1; }));
        }
        QCOMPARE(m_server.requests().constLast().header("User-Agent"), QByteArray("KorvelMusic/0.5.1"));
    }

    void failedTransferLeavesNoFile_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        TestHttpResponse cut = TestHttpResponse::json(installerBytes());
        // The connection ends after 1000 bytes of the 65536 that were to come, so part of the file
        // has already been received when the transfer fails.
        cut.cutAfterBytes = 1000;
        QTest::newRow("cut off") << cut;
        QTest::newRow("not found") << TestHttpResponse::json("gone", 404);
    }

    void failedTransferLeavesNoFile()
    {
        QFETCH(TestHttpResponse, answer);
        m_server.setResponse(installerPath, answer);
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        DownloadSpies spies(updater);
        updater.downloadUpdate();
        QVERIFY(spies.failed.wait());
        QVERIFY(!spies.failed.at(0).at(0).toString().isEmpty());
        // A broken transfer has to report its own error. A checksum message would mean that the
        // partial bytes or the error page had been taken for a complete installer.
        QVERIFY(spies.failed.at(0).at(0).toString() != QLatin1String("MD5 checksum mismatch"));
        QCOMPARE(updater.downloadProgress(), 0.0);
        QVERIFY(QDir(m_tempDir).isEmpty());
    }

    // The version from the server becomes part of the installer's file name. Path separators of
    // either kind and a bare .. are refused, since with them the name could point outside the
    // private directory.
    void downloadThatCannotStartSaysWhy_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");
        const QString invalidName = QStringLiteral("Invalid installer name");
        QTest::newRow("no download URL") << "0.6.0"
                                         << ""
                                         << "No download URL";
        QTest::newRow("parent directory") << "../../escaped"
                                          << "installer" << invalidName;
        QTest::newRow("bare parent") << ".."
                                     << "installer" << invalidName;
        QTest::newRow("slash") << "0.6/evil"
                               << "installer" << invalidName;
        QTest::newRow("backslash") << "0.6\\evil"
                                   << "installer" << invalidName;
    }

    // A start that does not happen is a failure the dialog can show, never a download that seems to run.
    void downloadThatCannotStartSaysWhy()
    {
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, reason);
        m_server.setResponse(installerPath, TestHttpResponse::json(installerBytes()));
        AppUpdater updater;
        checkWith(updater, version, url.isEmpty() ? url : m_server.url(installerPath), md5Of(installerBytes()));
        // Forgets the request of the check, so that 0 requests at the end means that the download
        // sent none.
        m_server.clearRequests();
        DownloadSpies spies(updater);
        // Besides hiding the expected warning, ignoreMessage makes the test fail if the warning
        // does not come. The row without a URL stops earlier and logs nothing of the kind.
        if (!url.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refusing an installer name")));
        updater.downloadUpdate();
        // The failure is reported from within downloadUpdate, before the event loop turns.
        QCOMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failed.at(0).at(0).toString(), reason);
        // Gives signals or requests that were queued time to show up. A total of 1 then means that
        // the failure was the only signal: no progress and no change of the downloading state.
        QTest::qWait(200);
        QCOMPARE(spies.total(), 1);
        QVERIFY(!updater.downloading());
        QCOMPARE(m_server.requests().size(), 0);
        QVERIFY(QDir(m_tempDir).isEmpty());
        // Seen from xdg-cache/KorvelMusic-update, ../../escaped is a name in the environment's
        // root, so this is where a file with the _setup.exe ending would have landed.
        QVERIFY(!QFile::exists(m_service.environment->root() + QStringLiteral("/escaped_setup.exe")));
    }

    void secondDownloadWhileOneRunsDoesNothing()
    {
        TestHttpResponse slow = TestHttpResponse::json(installerBytes());
        // 64 KiB at 128 KiB a second last about half a second, so the second call comes while the
        // first download is still running.
        slow.bytesPerSecond = 128 * 1024;
        m_server.setResponse(installerPath, slow);
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        DownloadSpies spies(updater);
        updater.downloadUpdate();
        // The check's request and the download's. Waiting for the second one makes sure that the
        // transfer has reached the server.
        QTRY_COMPARE(m_server.requests().size(), 2);
        // Progress is left out of the count because the running download goes on reporting it,
        // whatever the second call does.
        const int signalsSoFar = spies.total() - int(spies.progress.count());
        updater.downloadUpdate();
        QCOMPARE(spies.total() - int(spies.progress.count()), signalsSoFar);
        QVERIFY(spies.finished.wait(10000));
        QCOMPARE(m_server.requestCount(installerPath), 1);
    }

    void fileThatCannotBeCreatedFails()
    {
        m_server.setResponse(installerPath, TestHttpResponse::json(installerBytes()));
        AppUpdater updater;
        // The check comes before the obstacle is made; it only fetches the information and does
        // not touch the installer's directory.
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        // Something that is not a file already stands at the installer's name.
        QVERIFY(QDir().mkpath(
            m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0")) + QStringLiteral("/inside")));
        DownloadSpies spies(updater);
        updater.downloadUpdate();
        // The file is opened before the transfer starts, so the failure is there when the call
        // returns, and the downloading state has not changed even once.
        QCOMPARE(spies.failed.count(), 1);
        QVERIFY(spies.failed.at(0).at(0).toString().startsWith(QLatin1String("Cannot write to temp file: ")));
        QVERIFY(!updater.downloading());
        QCOMPARE(spies.downloading.count(), 0);
    }

    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<bool>("byDestruction");
        QTest::newRow("cancelDownload") << false;
        QTest::newRow("destroyed while downloading") << true;
    }

    void cancelLeavesNoFile()
    {
        QFETCH(bool, byDestruction);
        TestHttpResponse slow = TestHttpResponse::json(installerBytes());
        // 64 KiB at 16 KiB a second take about 4 seconds, which leaves the transfer unfinished
        // when it is stopped.
        slow.bytesPerSecond = 16 * 1024;
        m_server.setResponse(installerPath, slow);
        // Held by pointer so that one row can destroy it in the middle of the download.
        auto updater = std::make_unique<AppUpdater>();
        checkWith(*updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        DownloadSpies spies(*updater);
        updater->downloadUpdate();
        QTRY_VERIFY(updater->downloadProgress() > 0);
        // Proves that a partial file exists at this point; without it, an empty directory
        // afterwards would say nothing about the removal.
        QVERIFY(!QDir(m_tempDir).isEmpty());

        if (byDestruction) {
            updater.reset();
        } else {
            updater->cancelDownload();
            QVERIFY(!updater->downloading());
            QCOMPARE(updater->downloadProgress(), 0.0);
        }
        // Checked before the event loop turns again: the partial file has to be gone when
        // cancelDownload or the destructor returns.
        QVERIFY(QDir(m_tempDir).isEmpty());
        // Lets data or signals still on their way arrive. They must neither report an outcome nor
        // write the file again.
        QTest::qWait(300);
        QCOMPARE(spies.outcomes(), 0);
        QVERIFY(QDir(m_tempDir).isEmpty());
    }

    // The served "installer" is a script that writes its arguments to a file named by the environment.
    void verifiedInstallerIsStartedWithTheSwitches()
    {
        if (Platform::updatesArePackages())
            QSKIP("a release here is a package for the system's installer (packageGoesToTheSystemInstaller)");
        const QString argumentsFile = m_service.environment->root() + QStringLiteral("/installer-arguments");
        QFile::remove(argumentsFile);
        // The installer's process inherits the environment, which is how the script learns where
        // to write.
        qputenv("KORVEL_TEST_INSTALLER_ARGUMENTS", argumentsFile.toUtf8());
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KORVEL_TEST_INSTALLER_ARGUMENTS\"\n";
        m_server.setResponse(installerPath, TestHttpResponse::json(script));
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(script));
        DownloadSpies spies(updater);

        updater.installUpdate(); // nothing downloaded yet: nothing to start, and it says so
        QCOMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("Installer file not found"));
        updater.downloadUpdate();
        updater.installUpdate(); // still downloading, not yet verified: the download reports
        QCOMPARE(spies.installStarted.count(), 0);
        QVERIFY(spies.finished.wait());
        // Drops the failure provoked by the first installUpdate, so the count after the real start
        // begins at 0.
        spies.failed.clear();

        const QString installer = m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0"));
        updater.installUpdate();
        QCOMPARE(spies.failed.count(), 0);
        QCOMPARE(spies.installStarted.count(), 1);
        // A downloaded file is not executable by itself; starting it needs the owner's execute
        // permission.
        QVERIFY(QFile::permissions(installer) & QFileDevice::ExeOwner);
        // The installer runs as a process of its own, so its output comes later. The shell creates
        // the file before printf fills it, hence the wait for a size above 0 and not just for the
        // file.
        QTRY_VERIFY(QFileInfo(argumentsFile).size() > 0);
        QFile arguments(argumentsFile);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        QCOMPARE(arguments.readAll(), QByteArray("/SILENT\n/CLOSEAPPLICATIONS\n/RESTARTAPPLICATIONS\n/NORESTART\n"));

        // The program then quits for the installer; a guard ends the loop with another code if it never does.
        QTimer guard;
        // exec returns 0 when the program quits for the installer and 1 when this timer runs out
        // after 5 seconds, so the test fails instead of hanging.
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // A stand-in for pkexec on PATH writes what it was given to a file. Without pkexec the package goes to the
    // desktop's default application; the stand-in opener is a handler of file links that records what it was given
    // (a headless test has no desktop whose opener could be found on PATH).
    void packageGoesToTheSystemInstaller_data()
    {
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        // One outcome with its message in both languages. An empty standIn means that neither
        // pkexec nor an opener is provided; the exit code matters only in the rows with pkexec.
        struct Outcome
        {
            const char *name, *standIn;
            int exitCode;
            bool installed;
            const char *chinese, *english;
        };
        // pkexec itself exits with 126 when the authorisation dialog is dismissed, and otherwise
        // passes on the exit code of the command it ran. That is why 126 has a message of its own
        // and 100 is shown as coming from apt-get.
        const Outcome outcomes[] = {
            { "installed by apt-get", "pkexec", 0, true, "新版本已安装，重新启动Korvel音乐后生效",
                "The new version is installed; it takes effect when Korvel Music starts again" },
            { "authorisation dismissed", "pkexec", 126, false, "安装已取消：没有得到系统的授权",
                "Installation cancelled: the system did not give permission" },
            { "apt-get failed", "pkexec", 100, false, "安装没有完成（apt-get 退出码 100），可以打开所在文件夹手动安装",
                "The installation did not finish (apt-get exit code 100); open the folder to install it by hand" },
            { "no pkexec: the desktop opens it", "opener", 0, true, "已用系统的软件安装程序打开安装包，请在其中完成安装",
                "The package was opened in the system's software installer; finish the installation there" },
            { "nothing to take it", "", 0, false, "没有找到能安装它的程序，请打开所在文件夹手动安装",
                "No program was found to install it; open the folder to install it by hand" },
        };
        for (const Outcome &outcome : outcomes)
            addRowPerLanguage(outcome.name, outcome.chinese, outcome.english,
                [&outcome](QTestData &row, const QString &language, const QString &shown) {
                    row << outcome.standIn << outcome.exitCode << outcome.installed << language << shown;
                });
    }

    void packageGoesToTheSystemInstaller()
    {
        if (!Platform::updatesArePackages())
            QSKIP("a release here is an installer that starts itself (verifiedInstallerIsStartedWithTheSwitches)");
        QFETCH(QString, standIn);
        QFETCH(int, exitCode);
        QFETCH(bool, installed);
        QFETCH(QString, language);
        QFETCH(QString, message);
        // Set up before the updater runs, because the message it reports is compared in this
        // language.
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        const QString bin = m_service.environment->root() + QStringLiteral("/stand-in-bin");
        // Each row starts with an empty directory; a pkexec left by an earlier row would be found
        // in the rows that are meant to have none.
        QDir(bin).removeRecursively();
        QVERIFY(QDir().mkpath(bin));
        const QString argumentsFile = m_service.environment->root() + QStringLiteral("/stand-in-arguments");
        QFile::remove(argumentsFile);
        qputenv("KORVEL_TEST_STANDIN_ARGUMENTS", argumentsFile.toUtf8());
        FileOpener opener;
        if (standIn == QLatin1String("opener"))
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        // Runs when the case is left at any point, including an early return from a failed check.
        // It is declared after opener and so runs before opener is destroyed, which keeps the
        // handler from pointing at a dead object.
        const auto dropOpener = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        if (standIn == QLatin1String("pkexec")) {
            QFile script(bin + QLatin1Char('/') + standIn);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Writes each argument on a line of its own and ends with the row's exit code. It
            // relies only on /bin/sh and the printf built into the shell, since PATH holds nothing
            // but this directory while it runs.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KORVEL_TEST_STANDIN_ARGUMENTS\"\nexit "
                + QByteArray::number(exitCode) + "\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // PATH is replaced, not extended, so that a real pkexec on the machine cannot be found and
        // started.
        qputenv("PATH", bin.toUtf8());
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });

        AppUpdater updater;
        DownloadSpies spies(updater);
        QSignalSpy ended(&updater, &AppUpdater::packageInstallEnded);
        QVERIFY(downloadVerified(updater, installerBytes()));
        const QString package = m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0"));
        QVERIFY(package.endsWith(QLatin1String(".deb")));
        QVERIFY(QFileInfo(package).fileName().startsWith(QLatin1String("korvelmusic_0.6.0_")));
        updater.installUpdate();
        // The end may be reported during installUpdate or later, once a started process exits.
        // wait only sees signals that arrive after it is called, so the count is looked at first.
        QVERIFY(ended.count() == 1 || ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).toBool(), installed);
        QCOMPARE(ended.at(0).at(1).toString(), message);
        QVERIFY(!updater.installing());
        // A package ends in packageInstallEnded alone, even when the installation did not work;
        // the other two signals belong to installers that start themselves and to downloads.
        QCOMPARE(spies.installStarted.count(), 0);
        QCOMPARE(spies.failed.count(), 0);

        QFile arguments(argumentsFile);
        if (standIn == QLatin1String("pkexec")) {
            QVERIFY(arguments.open(QIODevice::ReadOnly));
            // The first argument is the command pkexec has to run. The package is passed by its
            // full path, which is what makes apt-get install a local file instead of looking for a
            // package of that name.
            QCOMPARE(QString::fromUtf8(arguments.readAll()),
                QStringLiteral("apt-get\ninstall\n-y\n%1\n").arg(package));
        } else if (standIn == QLatin1String("opener")) {
            QCOMPARE(opener.opened, (QList<QUrl> { QUrl::fromLocalFile(package) }));
        }
        // The package stays where the folder button shows it, for a try by hand.
        QVERIFY(QFile::exists(package));
        // The program keeps running: nothing asked the event loop to end.
        QTimer guard;
        // The code 7 can only come from this timer: a quit asked for by the updater would end the
        // loop with 0 within the 800 ms.
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(7); });
        guard.start(800);
        QCOMPARE(QCoreApplication::exec(), 7);
    }

    void missingInstallerIsReported()
    {
        AppUpdater updater;
        DownloadSpies spies(updater);
        QVERIFY(downloadVerified(updater, installerBytes()));
        // Removes the file behind the updater's back, so that it still holds a verified download
        // when the installation is asked for.
        QVERIFY(QFile::remove(m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0"))));
        updater.installUpdate();
        QCOMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("Installer file not found"));
        QCOMPARE(spies.installStarted.count(), 0);
    }

    // Whatever happened earlier, the last download decides: in the third row a verified installer
    // was there, but the failed download after it leaves nothing to install.
    void installWithoutAVerifiedInstallerSaysNotFound_data()
    {
        QTest::addColumn<bool>("succeedFirst");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("after a failed download") << false << false;
        QTest::newRow("after a cancelled download") << false << true;
        QTest::newRow("after a failed download that replaced a good one") << true << false;
    }

    void installWithoutAVerifiedInstallerSaysNotFound()
    {
        QFETCH(bool, succeedFirst);
        QFETCH(bool, cancel);
        TestHttpResponse installer = TestHttpResponse::json(installerBytes());
        // At 16 KiB a second the transfer takes about 4 seconds, so the cancelling below falls in
        // the middle of it.
        installer.bytesPerSecond = cancel ? 16 * 1024 : 0;
        m_server.setResponse(installerPath, installer);
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        DownloadSpies spies(updater);
        if (succeedFirst) {
            updater.downloadUpdate();
            QVERIFY(spies.finished.wait());
        }
        // Changed only after the first download has finished, so that one succeeds and the next
        // gets the 404.
        if (!cancel)
            m_server.setResponse(installerPath, TestHttpResponse::json("gone", 404));
        updater.downloadUpdate();
        if (cancel) {
            QTRY_VERIFY(updater.downloadProgress() > 0);
            updater.cancelDownload();
        } else {
            QVERIFY(spies.failed.wait());
        }
        // Forgets the failure of the download, so the single one counted below is the answer to
        // installUpdate.
        spies.failed.clear();

        updater.installUpdate();
        QCOMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("Installer file not found"));
        QCOMPARE(spies.installStarted.count(), 0);
    }

    // The check right before the start catches an installer that changed on disk after it was verified.
    void installerChangedAfterVerificationIsNotStarted()
    {
        const QString ranFile = m_service.environment->root() + QStringLiteral("/installer-ran");
        QFile::remove(ranFile);
        qputenv("KORVEL_TEST_INSTALLER_RAN", ranFile.toUtf8());
        // Leaves a marker file as soon as it runs, so a start shows up on disk even if no signal
        // tells of it.
        const QByteArray script = "#!/bin/sh\ntouch \"$KORVEL_TEST_INSTALLER_RAN\"\n";
        AppUpdater updater;
        DownloadSpies spies(updater);
        QVERIFY(downloadVerified(updater, script));

        const QString installer = m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0"));
        QFile changed(installer);
        // Appending keeps the script runnable: if it were started in spite of the change, its
        // first command would still create the marker.
        QVERIFY(changed.open(QIODevice::WriteOnly | QIODevice::Append));
        changed.write("touch \"$KORVEL_TEST_INSTALLER_RAN.changed\"\n");
        changed.close();
        updater.installUpdate();
        QCOMPARE(spies.installStarted.count(), 0);
        QCOMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("MD5 checksum mismatch"));
        // The changed file is deleted, not kept for another try, which is why the second
        // installUpdate finds nothing.
        QVERIFY(!QFile::exists(installer));
        updater.installUpdate(); // and nothing is left to start
        QCOMPARE(spies.failed.at(1).at(0).toString(), QStringLiteral("Installer file not found"));
        // A process started by mistake would need a moment to create the marker, so its absence is
        // checked after a pause.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(ranFile));
    }

    void installerDirectoryIsPrivate_data()
    {
        QTest::addColumn<QString>("prepared");
        QTest::newRow("created by the download") << "";
        QTest::newRow("left open to everyone") << "open";
    }

    void installerDirectoryIsPrivate()
    {
        QFETCH(QString, prepared);
        // Undoes what init prepared: in one row the download has to create the directory, in the
        // other it finds one with open permissions.
        QDir(m_tempDir).removeRecursively();
        if (prepared == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(m_tempDir));
            // The four hexadecimal digits stand for owner, user, group and others, and 7 is read,
            // write and execute, so everyone may enter and change the directory.
            QVERIFY(QFile::setPermissions(m_tempDir, QFileDevice::Permissions(0x7777)));
        }
        AppUpdater updater;
        DownloadSpies spies(updater);
        QVERIFY(downloadVerified(updater, installerBytes()));

        QString error;
        // Asks the platform code for the directory and compares it with the path the other cases
        // look into; if the two differed, their checks for an empty directory would prove nothing.
        QCOMPARE(Platform::installerDirectory(&error), m_tempDir);
        const QFileDevice::Permissions everyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Not a single permission may be left for the group or others, including those set
        // beforehand in the second row.
        QCOMPARE(QFile::permissions(m_tempDir) & everyoneElse, QFileDevice::Permissions());
        // Without execute permission the owner could not reach the files in the directory.
        QVERIFY(QFile::permissions(m_tempDir) & QFileDevice::ExeOwner);
        const QString installer = m_tempDir + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0"));
        QVERIFY(QFile::exists(installer));
        QCOMPARE(QFile::permissions(installer) & everyoneElse, QFileDevice::Permissions());
    }

    // A link standing at the directory's name could send the installer anywhere; the download does not start.
    void linkAtTheInstallerDirectoryIsRefused()
    {
        // A link can only be made where nothing stands, so the directory from init has to go
        // first.
        QDir(m_tempDir).removeRecursively();
        const QString elsewhere = m_service.environment->root() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, m_tempDir));
        m_server.setResponse(installerPath, TestHttpResponse::json(installerBytes()));
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        m_server.clearRequests();
        DownloadSpies spies(updater);
        updater.downloadUpdate();
        // Refused within the call and before a request is sent, with the same message as a file
        // that cannot be created.
        QCOMPARE(spies.failed.count(), 1);
        QVERIFY(spies.failed.at(0).at(0).toString().startsWith(QLatin1String("Cannot write to temp file: ")));
        QVERIFY(!updater.downloading());
        QCOMPARE(m_server.requests().size(), 0);
        // Nothing may have been written through the link into the directory it leads to.
        QVERIFY(QDir(elsewhere).isEmpty());
        QVERIFY(QFile::remove(m_tempDir));
    }

    void installerDownloadIsCapped_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        TestHttpResponse announced = TestHttpResponse::json(installerBytes());
        // Announces one byte more than the limit while the body itself is small, so the refusal
        // has to come from the announced length.
        announced.declaredLength = Net::installerLimits.maxBytes + 1;
        QTest::newRow("announces more than the cap") << announced;
        TestHttpResponse endless;
        // Without an announced length, only counting the received bytes can end this one.
        endless.endless = true;
        endless.contentType = "application/octet-stream";
        QTest::newRow("endless, no length") << endless;
    }

    // The download stops at its cap, leaves no file, and the event loop keeps turning while it is written.
    void installerDownloadIsCapped()
    {
        QFETCH(TestHttpResponse, answer);
        m_server.setResponse(installerPath, answer);
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installerBytes()));
        DownloadSpies spies(updater);
        // Created before the download, so that the whole transfer is watched for pauses of the
        // event loop.
        const EventLoopWatch loop;
        updater.downloadUpdate();
        // The endless answer has to be received up to the cap before it fails, hence the long
        // limit of 60 seconds.
        QVERIFY(spies.failed.wait(60000));
        // Read right after the failure, so that the time spent on the checks below does not count
        // as a gap.
        const qint64 longestGap = loop.longestGapMs();
        QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("Answer too large"));
        QCOMPARE(spies.finished.count(), 0);
        QVERIFY(!updater.downloading());
        QVERIFY(QDir(m_tempDir).isEmpty());
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    }

    void fullDiskFailsTheDownload()
    {
        const QByteArray bytes = installerBytes(1024 * 1024);
        m_server.setResponse(installerPath, TestHttpResponse::json(bytes));
        AppUpdater updater;
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(bytes));
        DownloadSpies spies(updater);
        {
            // Files may grow to 256 KiB while the installer has 1 MiB, so writing fails part of
            // the way, as on a full disk. The block keeps the limit to the download alone.
            const FileSizeLimit fullDisk(256 * 1024);
            updater.downloadUpdate();
            QVERIFY(spies.failed.wait());
        }
        QVERIFY2(spies.failed.at(0).at(0).toString().startsWith(QLatin1String("Cannot write to temp file: ")),
            qPrintable(spies.failed.at(0).at(0).toString()));
        // The part that was written before the error must be removed, just as after a broken
        // transfer.
        QVERIFY(!updater.downloading());
        QVERIFY(QDir(m_tempDir).isEmpty());
    }

private:
    // Serves the installer, checks, downloads it and waits until it is verified.
    bool downloadVerified(AppUpdater &updater, const QByteArray &installer)
    {
        m_server.setResponse(installerPath, TestHttpResponse::json(installer));
        checkWith(updater, QStringLiteral("0.6.0"), m_server.url(installerPath), md5Of(installer));
        // Created before the download begins, so its signal cannot be missed. wait gives false if
        // none comes in time, for instance because the download failed, and callers check that.
        QSignalSpy finished(&updater, &AppUpdater::downloadFinished);
        updater.downloadUpdate();
        return finished.wait();
    }

    // Runs a check whose answer names this version, installer URL and MD5.
    void checkWith(AppUpdater &updater, const QString &version, const QString &url, const QString &md5)
    {
        QJsonObject fields { { QStringLiteral("latest_version"), version }, { QStringLiteral("download_url"), url } };
        // Without an MD5 the key is left out of the answer altogether instead of being sent empty.
        if (!md5.isEmpty())
            fields.insert(QStringLiteral("md5"), md5);
        m_server.setResponse(checkPath,
            TestHttpResponse::json(
                QJsonDocument(QJsonObject { { QStringLiteral("data"), fields } }).toJson(QJsonDocument::Compact)));
        QSignalSpy finished(&updater, &AppUpdater::checkFinished);
        updater.checkForUpdate();
        // A failed QVERIFY returns from this helper only; the test is marked as failed, but the
        // calling case goes on.
        QVERIFY(finished.wait());
    }

    ServiceFixture m_service;
    // Refers into m_service and is initialised from it, so it has to be declared after it.
    TestHttpServer &m_server = m_service.server;
    QString m_tempDir; // where installers go: the user's private directory
    QString m_sharedTempDir; // TMPDIR
};

// A GUI application: the desktop's default application for a file is reached through the platform's services.
QTEST_MAIN(TestAppUpdater)
#include "tst_appupdater.moc"
