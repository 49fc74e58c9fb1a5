/*
 * Tests every SecureTokenStorage implementation against one shared round-trip of write, read,
 * delete and remove. The in-memory storage is tested directly, including its switchable failure
 * mode. The keyring-backed storage runs the same round-trip only when a Secret Service answers on
 * the session bus. The unreachable-keyring case runs this same executable again as a child with a
 * special flag and a bus address that cannot exist. The child prints what each failing operation
 * reported, and the parent checks that output and the child's exit code.
 */
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/services/storage/keychain_secure_token_storage.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {

// The real-keyring case needs a session bus on which a Secret Service is running; run the tests
// through scripts/with-test-session.sh to get a throwaway one.
bool secretServiceReachable() {
    // Without a session bus address, dbus-send would have no bus to ask, so the probe is not even
    // started.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return false;
    }
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty()) {
        return false;
    }
    QProcess probe;
    // Asks the bus daemon whether any process owns the Secret Service name; with --print-reply the
    // answer appears on stdout as "boolean true" or "boolean false".
    probe.start(dbusSend, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.DBus"),
                           QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                           QStringLiteral("string:org.freedesktop.secrets")});
    // A timeout after ten seconds or a non-zero exit both count as no service.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        return false;
    }
    return probe.readAllStandardOutput().contains("boolean true");
}

// Exercises one implementation; the same expectations hold for the keychain and the stand-in.
void checkRoundTrip(SecureTokenStorage& storage) {
    const QString other = QStringLiteral("tallowmere_test_other");
    // Clears entries an earlier interrupted run may have left behind, so the first reads below
    // start from empty.
    runTask(storage.remove(other));
    runTask(storage.deleteToken());

    QCOMPARE(runTask(storage.readToken()), std::nullopt);
    QCOMPARE(runTask(storage.read(other)), std::nullopt);
    runTask(storage.remove(other)); // a missing key is not an error

    runTask(storage.writeToken(QStringLiteral("token-1")));
    QCOMPARE(runTask(storage.readToken()), QStringLiteral("token-1"));
    runTask(storage.writeToken(QStringLiteral("token-2")));
    // writeToken and read(tokenKey) reach the same entry, so the second write must have replaced
    // "token-1".
    QCOMPARE(runTask(storage.read(SecureTokenStorage::tokenKey)), QStringLiteral("token-2"));

    // Non-ASCII characters inside a JSON string check that values come back byte for byte, with no
    // change of encoding.
    const QString credentials =
        QStringLiteral(R"({"email":"n\u00f3ra@example.org","password":"p\u00e4ss \u0645"})");
    runTask(storage.write(other, credentials));
    QCOMPARE(runTask(storage.read(other)), credentials);

    // deleteToken removes only the token entry; the entry under the other key must still read back
    // unchanged.
    runTask(storage.deleteToken());
    QCOMPARE(runTask(storage.readToken()), std::nullopt);
    QCOMPARE(runTask(storage.read(other)), credentials);

    runTask(storage.remove(other));
    QCOMPARE(runTask(storage.read(other)), std::nullopt);
}

// main looks for this flag in argv[1] to switch into child mode instead of running the test slots.
const char* const unreachableChildFlag = "--unreachable-keyring";
// Written by the child; it must not appear in any error message or in the child's output.
const QString childSecret = QStringLiteral("very-secret-value-42");

// Child process whose session bus does not exist: every operation must fail with
// SecureStorageError (never "missing"), and no message may carry the value.
int runUnreachableChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    KeychainSecureTokenStorage storage(QStringLiteral("Tallowmere Books (tests)"));
    int cleanErrors = 0;
    // An operation counts as clean only if it throws SecureStorageError and the message leaves out
    // the secret; an operation that succeeds prints "no error" and is not counted.
    auto expectError = [&](const char* name, auto operation) {
        try {
            operation();
            std::printf("%s: no error\n", name);
        } catch (const SecureStorageError& error) {
            std::printf("%s: %s\n", name, error.what());
            if (!QString::fromUtf8(error.what()).contains(childSecret)) {
                ++cleanErrors;
            }
        }
    };
    expectError("write", [&] { runTask(storage.write(QStringLiteral("k"), childSecret)); });
    expectError("read", [&] { runTask(storage.read(QStringLiteral("k"))); });
    expectError("delete", [&] { runTask(storage.deleteToken()); });
    std::fflush(stdout);
    // Exit code 0 only when all three operations failed cleanly; the parent test checks this code.
    return cleanErrors == 3 ? 0 : 1;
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
        // From here the storage throws instead of answering, but the stored value is kept, as the
        // read after switching back shows.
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
            // With TALLOWMERE_REQUIRE_KEYRING set to 1, a missing service fails the test instead
            // of skipping it, so a run that expects a keyring cannot pass silently.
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

    void unreachableKeyringThrows() {
#ifndef Q_OS_LINUX
        QSKIP("the store is made unreachable through the D-Bus session address");
#endif
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child at a socket path that does not exist, so the keychain cannot connect to
        // any bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/tallowmere-test-bus"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(unreachableChildFlag)});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAllStandardOutput();
        // The child's output is used as the failure message, so its per-operation lines show when
        // the check fails.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // Matches the error text the keychain storage gives for a failed write of key "k".
        QVERIFY(output.contains("[SecureStorage] cannot write \"k\""));
        QVERIFY(!output.contains(childSecret.toUtf8()));
    }
};

int main(int argc, char** argv) {
    // Child mode is chosen before any QCoreApplication exists, because runUnreachableChild creates
    // its own.
    if (argc >= 2 && qstrcmp(argv[1], unreachableChildFlag) == 0) {
        return runUnreachableChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestSecureTokenStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secure_token_storage.moc"
