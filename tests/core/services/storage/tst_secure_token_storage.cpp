#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/services/storage/keychain_secure_token_storage.h"

#include "support/test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// The real-keyring case needs a session bus on which a Secret Service is running; run the tests
// through scripts/with-test-session.sh to get a throwaway one.
bool secretServiceReachable() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return false;
    }
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty()) {
        return false;
    }
    QProcess probe;
    probe.start(dbusSend, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.DBus"),
                           QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                           QStringLiteral("string:org.freedesktop.secrets")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        return false;
    }
    return probe.readAllStandardOutput().contains("boolean true");
}

// Exercises one implementation; the same expectations hold for the keychain and the stand-in.
void checkRoundTrip(SecureTokenStorage& storage) {
    const QString other = QStringLiteral("tallowmere_test_other");
    runTask(storage.remove(other));
    runTask(storage.deleteToken());

    QCOMPARE(runTask(storage.readToken()), std::nullopt);
    QCOMPARE(runTask(storage.read(other)), std::nullopt);
    runTask(storage.remove(other)); // a missing key is not an error

    runTask(storage.writeToken(QStringLiteral("token-1")));
    QCOMPARE(runTask(storage.readToken()), QStringLiteral("token-1"));
    runTask(storage.writeToken(QStringLiteral("token-2")));
    QCOMPARE(runTask(storage.read(SecureTokenStorage::tokenKey)), QStringLiteral("token-2"));

    const QString credentials =
        QStringLiteral(R"({"email":"n\u00f3ra@example.org","password":"p\u00e4ss \u0645"})");
    runTask(storage.write(other, credentials));
    QCOMPARE(runTask(storage.read(other)), credentials);

    runTask(storage.deleteToken());
    QCOMPARE(runTask(storage.readToken()), std::nullopt);
    QCOMPARE(runTask(storage.read(other)), credentials);

    runTask(storage.remove(other));
    QCOMPARE(runTask(storage.read(other)), std::nullopt);
}

} // namespace

class TestSecureTokenStorage : public QObject {
    Q_OBJECT

private slots:
    void inMemory() {
        InMemorySecureTokenStorage storage;
        checkRoundTrip(storage);
    }

    void inMemoryFailureReachesCaller() {
        InMemorySecureTokenStorage storage;
        runTask(storage.writeToken(QStringLiteral("secret-value")));
        storage.setFailing(true);
        try {
            runTask(storage.readToken());
            QFAIL("no error");
        } catch (const SecureStorageError& error) {
            QVERIFY(!QString::fromStdString(error.what()).contains(QStringLiteral("secret-value")));
        }
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, runTask(storage.deleteToken()));
        storage.setFailing(false);
        QCOMPARE(runTask(storage.readToken()), QStringLiteral("secret-value"));
    }

    void realKeyring() {
        if (!secretServiceReachable()) {
            if (qEnvironmentVariable("TALLOWMERE_REQUIRE_KEYRING") == QLatin1String("1")) {
                QFAIL("no Secret Service on the session bus (run through "
                      "scripts/with-test-session.sh)");
            }
            QSKIP("no Secret Service on the session bus; run through scripts/with-test-session.sh");
        }
        // A service name of its own, so that a run on a developer's desktop never meets the
        // application's real entries.
        KeychainSecureTokenStorage storage(QStringLiteral("Tallowmere Books (tests)"));
        checkRoundTrip(storage);
    }
};

QTEST_GUILESS_MAIN(TestSecureTokenStorage)

#include "tst_secure_token_storage.moc"
