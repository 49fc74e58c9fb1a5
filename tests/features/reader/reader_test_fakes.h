#pragma once

// Stand-ins for the reader's collaborators, shared by the reader's tests.

#include "core/entities/book_entity.h"
#include "core/services/window_service.h"
#include "features/reader/domain/repositories/reader_repository.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <tuple>

// The server is never reachable.
inline QCoro::Task<bool> unreachableServer() {
    co_return false;
}

// Gives the set content, or nothing.
class StubBookContent : public GetBookContentUseCase {
public:
    StubBookContent()
        : GetBookContentUseCase(nullptr, nullptr) {}
    std::optional<ReaderBookContent> content;
    QCoro::Task<std::optional<ReaderBookContent>> call(QString) override {
        // A copy: QCoro moves a returned lvalue out of where it lives.
        std::optional<ReaderBookContent> copy = content;
        co_return copy;
    }
};

// Knows no book and records every saved position as (book, page, total).
class RecordingReaderRepository : public ReaderRepository {
public:
    QList<std::tuple<QString, int, int>> saved;
    QCoro::Task<std::optional<BookEntity>> getBook(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<int>> getLastPage(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> getLocalContentPath(QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<int> getTotalPages() override { co_return 1; }
    QCoro::Task<QList<ReaderTocEntry>> getTableOfContents() override { co_return {}; }
    QCoro::Task<> saveProgress(QString bookId, int page, int total) override {
        saved.append({bookId, page, total});
        co_return;
    }
};

// Records full-screen changes and addresses opened outside the application; the window's own
// fullscreen changes are played with `windowChanges`.
class RecordingWindowService : public WindowService {
public:
    QList<bool> fullScreen;
    QStringList opened;
    // The own local file each opened address came with.
    QStringList ownFiles;
    bool windowFullScreen = false;
    std::function<void(bool)> watcher;

    QCoro::Task<> setFullScreen(bool value) override {
        fullScreen << value;
        windowFullScreen = value;
        co_return;
    }
    [[nodiscard]] bool isFullScreen() const override { return windowFullScreen; }
    QMetaObject::Connection watchFullScreen(QObject* context,
                                            std::function<void(bool)> onChange) override {
        watcher = std::move(onChange);
        // Any valid connection: the reader only keeps it to end it.
        return QObject::connect(context, &QObject::objectNameChanged, [] {});
    }
    // The window entered or left fullscreen by itself (Escape, the system).
    void windowChanges(bool value) {
        windowFullScreen = value;
        if (watcher) {
            watcher(value);
        }
    }
    QCoro::Task<> openExternally(QString url, QString ownLocalFile) override {
        opened << url;
        ownFiles << ownLocalFile;
        co_return;
    }
};
