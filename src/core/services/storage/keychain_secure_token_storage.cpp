#include "core/services/storage/keychain_secure_token_storage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

#include <qt6keychain/keychain.h>

namespace {

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Starts a keychain job and resumes the awaiting coroutine once, when the job reports finished.
// The outcome is copied inside the signal and the coroutine resumes from the event loop, so it
// never runs inside the job's own signal emission nor touches the job after that (the job
// deletes itself).
class JobAwaiter {
public:
    explicit JobAwaiter(QKeychain::Job* job)
        : m_job(job) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        QObject::connect(
            m_job, &QKeychain::Job::finished, m_job,
            [this, handle](QKeychain::Job* job) {
                m_outcome.error = job->error();
                m_outcome.errorString = job->errorString();
                if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(job)) {
                    m_outcome.text = reader->textData();
                }
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [handle] { handle.resume(); },
                    Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
        m_job->start();
    }

    JobOutcome await_resume() { return std::move(m_outcome); }

private:
    QKeychain::Job* m_job;
    JobOutcome m_outcome;
};

// The message names the operation, the key and the store's reason; never a value.
SecureStorageError storageError(const QString& operation, const QString& key,
                                const JobOutcome& outcome) {
    return SecureStorageError(QStringLiteral("[SecureStorage] cannot %1 \"%2\": %3 (code %4)")
                                  .arg(operation, key, outcome.errorString)
                                  .arg(static_cast<int>(outcome.error))
                                  .toStdString());
}

} // namespace

KeychainSecureTokenStorage::KeychainSecureTokenStorage(QString serviceName)
    : m_serviceName(std::move(serviceName)) {}

QCoro::Task<std::optional<QString>> KeychainSecureTokenStorage::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_serviceName);
    job->setKey(key);
    JobAwaiter awaiter(job);
    const JobOutcome outcome = co_await awaiter;
    if (outcome.error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (outcome.error != QKeychain::NoError) {
        throw storageError(QStringLiteral("read"), key, outcome);
    }
    co_return outcome.text;
}

QCoro::Task<> KeychainSecureTokenStorage::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_serviceName);
    job->setKey(key);
    job->setTextData(value);
    JobAwaiter awaiter(job);
    const JobOutcome outcome = co_await awaiter;
    if (outcome.error != QKeychain::NoError) {
        throw storageError(QStringLiteral("write"), key, outcome);
    }
}

QCoro::Task<> KeychainSecureTokenStorage::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_serviceName);
    job->setKey(key);
    JobAwaiter awaiter(job);
    const JobOutcome outcome = co_await awaiter;
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        throw storageError(QStringLiteral("delete"), key, outcome);
    }
}
