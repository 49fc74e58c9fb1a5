// A library load of 2,000 books (answer parsed, merged with the stored list, 200 of them
// installed on disk and checked, cache written to the on-disk store and timed until it is
// there) against parsing the same answer alone: once with the list already cached (most loads
// bring back the same list) and once with every book changed since the last load.
#include "bench_support.h"
#include "core/network/api_consumer.h"
#include "core/network/http_client.h"
#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/downloads/book_install_store.h"
#include "core/services/storage/sqlite_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "features/library/data/datasources/library_book_store.h"
#include "features/library/data/datasources/library_cache_datasource.h"
#include "features/library/data/datasources/library_remote_datasource.h"
#include "features/library/data/repositories/library_repository_impl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int bookCount = 2000;
constexpr int installedCount = 200;
const QString user = QStringLiteral("42");

// Answers GET with the chosen text, parsed on each call as a real answer would be.
class PreparedApi : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString) override { co_return Json::parse(*text); }
    QCoro::Task<Json> post(QString, std::optional<Json>) override { co_return Json(); }

    const std::string* text = nullptr;
};

void install(BookInstallStore& store, const QString& bookId) {
    const QString folder = BookInstallStore::bookFolder(user, bookId);
    QDir().mkpath(folder);
    QFile index(folder + QStringLiteral("/index.html"));
    if (index.open(QIODevice::WriteOnly)) {
        index.write("<html></html>");
    }
    BookDownloadManifest manifest;
    manifest.files = {QStringLiteral("index.html")};
    manifest.downloadedAt = QDateTime::currentDateTime();
    manifest.totalBytes = 4096;
    manifest.bookVersion = QStringLiteral("1");
    store.writeManifest(user, bookId, manifest);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir support;
    AppPaths::setApplicationSupportDirOverride(support.path());
    // The same books with other cover addresses: every cached book changes.
    const std::array<std::string, 2> texts = {
        BenchSupport::libraryAnswer(bookCount),
        BenchSupport::libraryAnswer(bookCount, "https://books.example/files/other-covers/")};

    // The real store: a load is done when its cache is on disk.
    std::shared_ptr<LocalStorageService> storage =
        QCoro::waitFor(SqliteLocalStorageService::create(support.path()));
    if (!storage->isPersistent()) {
        std::fprintf(stderr, "the on-disk store did not open\n");
        return 1;
    }
    BookInstallStore installs(storage);
    for (int i = 1; i <= installedCount; ++i) {
        install(installs, QString::number(i * (bookCount / installedCount)));
    }
    auto session = std::make_shared<CurrentSessionService>();
    UserAccountEntity account;
    account.id = user;
    session->setCurrentAccount(account);
    auto downloads =
        std::make_shared<BookAssetDownloadService>(HttpClients::bookDownload(), storage);
    auto store = std::make_shared<LibraryBookStore>();
    auto api = std::make_shared<PreparedApi>();
    LibraryRepositoryImpl repository(std::make_shared<LibraryRemoteDatasource>(api),
                                     std::make_shared<LibraryCacheDatasource>(storage), downloads,
                                     session, nullptr, store);

    struct Figures {
        double plain = 1e300;
        double ours = 1e300;
    };
    std::size_t sink = 0;
    int downloaded = 0;
    // The fastest of the rounds; changed: each round loads the other answer.
    const auto measure = [&](bool changed) {
        Figures figures;
        constexpr int rounds = 10;
        for (int round = 0; round <= rounds; ++round) {
            api->text = &texts.at(changed ? round % 2 : 0);
            QElapsedTimer clock;
            clock.start();
            const Json parsed = Json::parse(*api->text);
            const double plain = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            sink += parsed.size();

            clock.restart();
            QEventLoop loop;
            std::optional<ApiResult<QList<BookEntity>>> result;
            auto wait = [&]() -> QCoro::Task<> {
                auto loading = repository.getBooks();
                result.emplace(co_await std::move(loading));
                loop.quit();
            };
            auto running = wait();
            if (!result) {
                loop.exec();
            }
            const double ours = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (!result->isSuccess()) {
                std::fprintf(stderr, "load failed\n");
                return std::optional<Figures>();
            }
            downloaded = static_cast<int>(std::count_if(
                result->data().begin(), result->data().end(), [](const BookEntity& book) {
                    return book.downloadStatus == BookDownloadStatus::downloaded;
                }));
            sink += static_cast<std::size_t>(result->data().size());
            // Round 0 only brings the cache to the case measured.
            if (round > 0) {
                figures.plain = std::min(figures.plain, plain);
                figures.ours = std::min(figures.ours, ours);
            }
        }
        return std::optional<Figures>(figures);
    };
    const auto same = measure(false);
    const auto changed = measure(true);
    if (!same || !changed) {
        return 1;
    }
    std::printf("library load of %d books (%d installed) + merge + cache on disk, the list "
                "already cached: %.1f ms; parse alone: %.1f ms; ratio %.2f\n",
                bookCount, downloaded, same->ours, same->plain, same->ours / same->plain);
    std::printf("the same, every book changed since the last load: %.1f ms; parse alone: "
                "%.1f ms; ratio %.2f (check %zu)\n",
                changed->ours, changed->plain, changed->ours / changed->plain, sink);
    return downloaded == installedCount ? 0 : 1;
}
