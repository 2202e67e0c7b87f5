// The updater against the bundled demo service announcing a newer version: check, download into the private
// directory, verification, as a user would meet them.
#include "update/appupdater.h"
#include "platform/installerlauncher.h"
#include "../demo/demotestsupport.h"
#include "testenvironment.h"

#include <QFileInfo>

// Runs one updater through check and download against a local demo service, then inspects the
// installer file left on disk. The download relies on the version found by the check, so the order
// matters.
class TestUpdateDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void announcedUpdateDownloadsVerified()
    {
        DemoServiceOptions options;
        options.announcedVersion = QStringLiteral("0.6.0");
        const auto service = startDemoService(options);
        const TestEnvironment environment(service->apiBaseUrl());
        AppUpdater updater;
        QSignalSpy checked(&updater, &AppUpdater::checkFinished);
        updater.checkForUpdate();
        QVERIFY(checked.wait(10000));
        QCOMPARE(checked.at(0).at(0).toBool(), true);
        QCOMPARE(updater.latestVersion(), QStringLiteral("0.6.0"));

        // Both spies exist before the download starts, so neither outcome can be missed.
        QSignalSpy finished(&updater, &AppUpdater::downloadFinished);
        QSignalSpy failed(&updater, &AppUpdater::downloadFailed);
        updater.downloadUpdate();
        // No event loop has run yet, so the flag must be set by the time downloadUpdate() returns.
        QVERIFY(updater.downloading());
        // Summing both counts ends the wait on failure too, instead of using up the 30 seconds;
        // the next check tells which signal came.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 30000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(updater.downloadProgress(), 1.0);
        QString error;
        const QFileInfo installer(
            Platform::installerDirectory(&error) + QLatin1Char('/') + Platform::installerFileName(QStringLiteral("0.6.0")));
        QVERIFY(installer.exists());
        QVERIFY(installer.size() > 100000);
        // The file must land under the test's own root.
        QVERIFY(installer.absoluteFilePath().startsWith(environment.root()));
    }
};

QTEST_GUILESS_MAIN(TestUpdateDemo)
#include "tst_updatedemo.moc"
