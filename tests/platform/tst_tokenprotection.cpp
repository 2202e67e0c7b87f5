// Credential protection for the settings store: sealed values, the per-user key file, and values that do not open.
#include "platform/tokenprotection.h"
#include "testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray readKeyFile()
{
    QFile file(Platform::secretKeyFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeKeyFile(const QByteArray &contents)
{
    QFile file(Platform::secretKeyFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

mode_t keyFileMode()
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(Platform::secretKeyFilePath()).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

QString sealed(const QString &secret)
{
    return Platform::protectSecret(secret).value_or(QString());
}

QString opened(const QString &stored)
{
    return Platform::unprotectSecret(stored).value_or(QStringLiteral("<does not open>"));
}

} // namespace

class TestTokenProtection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(Platform::secretKeyFilePath()); }

    void protectedValuesOpenAgain_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("hex token") << "3f9a0c7be41d2a8b";
        QTest::newRow("base64 with padding") << "dG9rZW4tdmFsdWU+Lw==";
        QTest::newRow("Chinese and symbols") << "令牌 &=+%/?#;";
        QTest::newRow("long") << QString(5000, QLatin1Char('k'));
    }

    void protectedValuesOpenAgain()
    {
        QFETCH(QString, secret);
        const QString stored = sealed(secret);
        QVERIFY(Platform::isProtectedSecret(stored));
        QVERIFY(!stored.contains(secret));
        QCOMPARE(opened(stored), secret);
    }

    // The same token stored twice must not give the same text: a fresh nonce every time.
    void everySealingDiffers()
    {
        QVERIFY(sealed(QStringLiteral("same-token")) != sealed(QStringLiteral("same-token")));
    }

    void emptyStaysEmpty()
    {
        QCOMPARE(Platform::protectSecret(QString()).value_or(QStringLiteral("<failed>")), QString());
        QCOMPARE(opened(QString()), QString());
        QVERIFY(!QFile::exists(Platform::secretKeyFilePath()));
    }

    void plainValueFromAnOlderStoreReadsAsItIs()
    {
        QVERIFY(!Platform::isProtectedSecret(QStringLiteral("3f9a0c7be41d2a8b")));
        QCOMPARE(opened(QStringLiteral("3f9a0c7be41d2a8b")), QStringLiteral("3f9a0c7be41d2a8b"));
    }

    void keyFileIsMadeOnFirstUseForItsOwnerOnly()
    {
        QVERIFY(!QFile::exists(Platform::secretKeyFilePath()));
        QVERIFY(Platform::secretKeyFilePath().startsWith(m_environment.configDir() + QLatin1Char('/')));
        const QString stored = sealed(QStringLiteral("t1"));
        QVERIFY(!stored.isEmpty());
        QCOMPARE(keyFileMode(), mode_t(0600));
        const QByteArray key = readKeyFile();
        QCOMPARE(key.size(), 32);

        QVERIFY(!sealed(QStringLiteral("t2")).isEmpty());
        QCOMPARE(readKeyFile(), key);
        QCOMPARE(opened(stored), QStringLiteral("t1"));
    }

    void keyFileOpenToOthersIsRestricted()
    {
        const QString stored = sealed(QStringLiteral("t1"));
        QVERIFY(QFile::setPermissions(
            Platform::secretKeyFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(opened(stored), QStringLiteral("t1"));
        QCOMPARE(keyFileMode(), mode_t(0600));
    }

    void damagedKeyFileIsReplaced()
    {
        writeKeyFile("short");
        const QString stored = sealed(QStringLiteral("t1"));
        QVERIFY(!stored.isEmpty());
        QCOMPARE(readKeyFile().size(), 32);
        QCOMPARE(keyFileMode(), mode_t(0600));
        QCOMPARE(opened(stored), QStringLiteral("t1"));
    }

    void valuesThatDoNotOpen_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("another key") << "another key";
        QTest::newRow("key file gone") << "key file gone";
        QTest::newRow("key file cut") << "key file cut";
        QTest::newRow("altered byte") << "altered byte";
        QTest::newRow("cut short") << "cut short";
        QTest::newRow("marker only") << "marker only";
        QTest::newRow("not base64") << "not base64";
    }

    void valuesThatDoNotOpen()
    {
        QFETCH(QString, damage);
        QString stored = sealed(QStringLiteral("secret-token"));
        const QString marker = stored.left(stored.indexOf(QLatin1Char(':'), stored.indexOf(QLatin1Char(':')) + 1) + 1);
        QByteArray bytes = QByteArray::fromBase64(stored.mid(marker.size()).toLatin1());
        if (damage == "another key")
            writeKeyFile(QByteArray(32, '\x11'));
        else if (damage == "key file gone")
            QFile::remove(Platform::secretKeyFilePath());
        else if (damage == "key file cut")
            writeKeyFile(readKeyFile().left(16));
        else if (damage == "altered byte")
            stored = marker
                + QString::fromLatin1(
                    bytes.replace(bytes.size() - 1, 1, QByteArray(1, char(bytes.back() ^ 1))).toBase64());
        else if (damage == "cut short")
            stored = marker + QString::fromLatin1(bytes.left(20).toBase64());
        else if (damage == "marker only")
            stored = marker;
        else
            stored = marker + QStringLiteral("**not base64**");

        QVERIFY(!Platform::unprotectSecret(stored));
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestTokenProtection)
#include "tst_tokenprotection.moc"
