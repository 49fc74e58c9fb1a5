#pragma once

// Fakes shared by the home tests: a library repository whose answers the test sets, and books.

#include "core/services/current_session_service.h"
#include "features/home/data/repositories/home_repository_impl.h"
#include "features/library/domain/repositories/library_repository.h"
#include "features/library/domain/usecases/library_usecases.h"
#include "support/download_update_data.h"
#include "support/test_gate.h"

#include <QCoro/QCoroSignal>
#include <QHash>

#include <functional>

Q_DECLARE_METATYPE(BookEntity)

namespace HomeTest {

inline BookEntity book(const QString& id, double reading = 0.0,
                       BookDownloadStatus status = BookDownloadStatus::notDownloaded) {
    BookEntity entity;
    entity.id = id;
    entity.title = QStringLiteral("Book ") + id;
    entity.downloadUrl = QStringLiteral("https://x.test/") + id + QStringLiteral(".zip");
    entity.progressPercent = reading;
    entity.downloadStatus = status;
    return entity;
}

inline QStringList idsOf(const QList<BookEntity>& books) {
    QStringList ids;
    for (const BookEntity& entity : books) {
        ids.append(entity.id);
    }
    return ids;
}

// getBooks answers `answer` (waiting for release() while `hold` is set); peekCachedBooks is the
// shared list; startDownload may deliver an update at once, as a failing start does.
class FakeLibraryRepository : public LibraryRepository {
public:
    std::optional<ApiResult<QList<BookEntity>>> answer;
    QList<BookEntity> shared;
    QList<BookDownloadUpdate> active;
    QStringList started;
    int loads = 0;
    bool hold = false;
    std::function<void(const QString&)> onStart;

    QCoro::Task<ApiResult<QList<BookEntity>>> getBooks() override {
        ++loads;
        if (hold) {
            co_await qCoro(&m_gate, &TestGate::opened);
        }
        co_return answer.value_or(ApiResult<QList<BookEntity>>::success({}));
    }
    QList<BookEntity> peekCachedBooks() override { return shared; }
    std::optional<QDateTime> lastSyncedAt() const override { return std::nullopt; }
    void startDownload(const QString& bookId) override {
        started.append(bookId);
        if (onStart) {
            onStart(bookId);
        }
    }
    QCoro::Task<> removeDownload(QString) override { co_return; }
    QList<BookDownloadUpdate> activeDownloads() const override { return active; }
    QCoro::Task<std::optional<BookEntity>> redeemAccessCode(QString) override {
        co_return std::nullopt;
    }

    // Lets every held load answer.
    void release() { m_gate.open(); }

private:
    TestGate m_gate;
};

// Installation times by book id; a book without one has none. With `hold`, every answer waits
// for release().
struct InstallTimes {
    QHash<QString, QDateTime> times;
    QStringList asked;
    bool hold = false;
    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();

    void release() { gate->open(); }

    HomeRepositoryImpl::InstalledAt lookup() {
        return [this](QString userId, QString bookId) -> QCoro::Task<std::optional<QDateTime>> {
            asked.append(userId + QLatin1Char('/') + bookId);
            if (hold) {
                std::shared_ptr<TestGate> waitFor = gate;
                co_await qCoro(waitFor.get(), &TestGate::opened);
            }
            const auto found = times.constFind(bookId);
            co_return found == times.constEnd() ? std::nullopt : std::optional<QDateTime>(*found);
        };
    }
};

inline UserAccountEntity account(const QString& fullName) {
    UserAccountEntity entity;
    entity.id = QStringLiteral("1");
    entity.fullName = fullName;
    return entity;
}

} // namespace HomeTest
