/*
 * Checks the chunked wrapper over an in-memory secret store capped at 2560 UTF-8 bytes per value.
 * The tests cover round trips of any length, how split cuts text, reading a value stored whole,
 * and the store after a failed write. They also cover a missing part and two concurrent writes.
 * init gives each test a fresh inner store and wrapper. Tests inspect the inner store directly to
 * see what the wrapper left there; keys containing ".part." are the split parts.
 */
#include "core/services/storage/chunked_secure_token_storage.h"
#include "core/services/storage/in_memory_secure_token_storage.h"

#include "support/slow_secret_store.h"
#include "support/test_support.h"

#include <QTest>

namespace {
const QString key = QStringLiteral("auth_offline_credentials");
// Per-value byte cap of the inner store; any single value above it is refused.
constexpr qsizetype credentialLimit = 2560;

// A long value mixing one-, two-, three- and four-byte characters, so that parts are cut
// near multi-byte characters and surrogate pairs.
QString mixedText(int repeat) {
    // repeat only scales the length; every copy is the same fragment.
    return QStringLiteral("{\"name\":\"Mona عادل 📚 ü\"},").repeated(repeat);
}

} // namespace

class TestChunkedSecureTokenStorage : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemorySecureTokenStorage> m_inner;
    std::unique_ptr<ChunkedSecureTokenStorage> m_store;

private Q_SLOTS:
    void init() {
        m_inner = std::make_shared<InMemorySecureTokenStorage>();
        // With the cap in place, a long value can be stored only if the wrapper splits it.
        m_inner->setValueLimit(credentialLimit);
        m_store = std::make_unique<ChunkedSecureTokenStorage>(m_inner);
    }

    void valuesOfAnyLengthReadBack_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("token-123");
        // Boundary rows: exactly defaultPartBytes ASCII bytes, then one byte more, which needs a
        // second part.
        QTest::newRow("exactly one part")
            << QString(ChunkedSecureTokenStorage::defaultPartBytes, 'x');
        QTest::newRow("one byte over")
            << QString(ChunkedSecureTokenStorage::defaultPartBytes + 1, 'x');
        QTest::newRow("multi-byte, many parts") << mixedText(400);
        // A value that starts like a header must come back as itself rather than be taken for one.
        QTest::newRow("looks like a header")
            << ChunkedSecureTokenStorage::headerPrefix + QStringLiteral("abc:2");
    }
    void valuesOfAnyLengthReadBack() {
        QFETCH(QString, value);
        runTask(m_store->write(key, value));
        QCOMPARE(runTask(m_store->read(key)), std::optional<QString>(value));
        // No stored entry, base or part, exceeds the cap.
        for (const QString& stored : m_inner->keys()) {
            QVERIFY(m_inner->value(stored).toUtf8().size() <= credentialLimit);
        }

        // Shorter again: the old parts go.
        runTask(m_store->write(key, QStringLiteral("short")));
        QCOMPARE(runTask(m_store->read(key)), std::optional<QString>("short"));
        // After the short write only the base key is left; the parts from the longer value are
        // gone.
        QCOMPARE(m_inner->keys(), QStringList{key});
        runTask(m_store->remove(key));
        // remove deletes the base entry and any parts, and a later read gives nullopt.
        QVERIFY(m_inner->keys().isEmpty());
        QCOMPARE(runTask(m_store->read(key)), std::nullopt);
    }

    void splitKeepsCharactersWhole() {
        const QString value = mixedText(50);
        // Splits into parts of at most 100 UTF-8 bytes each; joining them must give the value
        // back.
        const QStringList parts = ChunkedSecureTokenStorage::split(value, 100);
        QVERIFY(parts.size() > 1);
        QCOMPARE(parts.join(QString()), value);
        for (const QString& part : parts) {
            QVERIFY(part.toUtf8().size() <= 100);
            // No part ends on a high surrogate, so no pair is cut between parts.
            QVERIFY(!part.back().isHighSurrogate());
            QCOMPARE(QString::fromUtf8(part.toUtf8()), part); // no broken pair
        }
    }

    // A value stored before values were split is read as it is, and replaced normally.
    void entryWrittenWholeReadsBack() {
        // Written straight into the inner store, bypassing the wrapper's splitting.
        runTask(m_inner->write(key, QStringLiteral("[{\"old\":true}]")));
        QCOMPARE(runTask(m_store->read(key)), std::optional<QString>("[{\"old\":true}]"));
        runTask(m_store->write(key, mixedText(300)));
        QCOMPARE(runTask(m_store->read(key)), std::optional<QString>(mixedText(300)));
    }

    // A write that fails half-way leaves the previous value readable and no stray parts.
    void failedWriteKeepsPreviousValue() {
        runTask(m_store->write(key, mixedText(200)));
        const QStringList before = m_inner->keys();
        // A 10-byte cap makes the inner store refuse the new parts, so the write throws
        // SecureStorageError.
        m_inner->setValueLimit(10); // every part is now refused
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, runTask(m_store->write(key, mixedText(300))));
        m_inner->setValueLimit(credentialLimit);
        QCOMPARE(runTask(m_store->read(key)), std::optional<QString>(mixedText(200)));
        // Same key set as before the failed write, so no new parts were left behind.
        QCOMPARE(m_inner->keys(), before);
    }

    void missingPartIsAnError() {
        runTask(m_store->write(key, mixedText(200)));
        const QStringList parts = m_inner->keys().filter(QStringLiteral(".part."));
        QVERIFY(!parts.isEmpty());
        // Deleting one part leaves the stored value incomplete.
        runTask(m_inner->remove(parts.first()));
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, runTask(m_store->read(key)));
    }

    // Two writes started together take turns; the later one wins and nothing is left over.
    void concurrentWritesTakeTurns() {
        // The wrapper sits on the same inner store, so the parts still land in m_inner, where they
        // are counted below.
        m_store =
            std::make_unique<ChunkedSecureTokenStorage>(std::make_shared<SlowSecretStore>(m_inner));
        bool firstDone = false;
        bool secondDone = false;
        // Each coroutine lambda is called at once; the raw pointers stay valid because the test
        // waits for both flags.
        auto first = [](ChunkedSecureTokenStorage* s, bool* done) -> QCoro::Task<> {
            auto writing = s->write(key, mixedText(200));
            co_await std::move(writing);
            *done = true;
        }(m_store.get(), &firstDone);
        auto second = [](ChunkedSecureTokenStorage* s, bool* done) -> QCoro::Task<> {
            auto writing = s->write(key, mixedText(300));
            co_await std::move(writing);
            *done = true;
        }(m_store.get(), &secondDone);
        QTRY_VERIFY(firstDone && secondDone);
        QCOMPARE(runTask(m_store->read(key)), std::optional<QString>(mixedText(300)));
        const qsizetype parts = m_inner->keys().filter(QStringLiteral(".part.")).size();
        // The part count equals what split gives for the winning value, so no extra parts are left
        // from the other write.
        QCOMPARE(parts, ChunkedSecureTokenStorage::split(
                            mixedText(300), ChunkedSecureTokenStorage::defaultPartBytes)
                            .size());
    }
};

QTEST_GUILESS_MAIN(TestChunkedSecureTokenStorage)
#include "tst_chunked_secure_token_storage.moc"
