#pragma once

#include "reader_web_view_controller.h"

#include "core/network/timer_factory.h"
#include "features/reader/domain/entities/reader_book_content.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class ConnectivityService;
class ConnectivityStream;
class GetBookContentUseCase;
class ReaderRepository;
class WindowService;

enum class ReaderErrorReason {
    notFound,
    notDownloaded,
    contentUnavailable,
    openFailed,
    displayFailed,
    webViewRuntimeMissing,
    webViewUnsupported,
};
[[nodiscard]] QString readerErrorReasonName(ReaderErrorReason reason);

// A book is being opened.
struct ReaderLoading {
    bool operator==(const ReaderLoading&) const = default;
};

// Nothing to show; the screen offers "Retry" and/or "Open externally".
struct ReaderError {
    ReaderErrorReason reason = ReaderErrorReason::openFailed;
    bool canRetry = false;
    std::optional<QString> externalUrl;

    bool operator==(const ReaderError&) const = default;
};

// The book is in the web view.
struct ReaderReady {
    BookEntity book;
    std::shared_ptr<ReaderWebViewController> controller;
    int currentPage = 1;
    int totalPages = 1;
    QList<ReaderTocEntry> tableOfContents;
    double zoomFactor = 1.0;
    bool isOnline = false;
    bool isBookmarked = false;
    bool isFullscreen = false;
    bool isRemoteContent = false;
    bool isContentLoading = true;
    std::optional<QString> externalUrl;

    bool operator==(const ReaderReady&) const = default;
};

using ReaderState = std::variant<ReaderLoading, ReaderError, ReaderReady>;

// One reading session: opens a book, drives its web view, follows the page it reports and saves
// the position; zoom, fullscreen, the online indicator and opening outside the application.
// Made per reader screen and closed by it.
class ReaderCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reader screen's session")
    Q_PROPERTY(int kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QString errorReason READ errorReason NOTIFY stateChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY stateChanged)
    Q_PROPERTY(bool hasExternalUrl READ hasExternalUrl NOTIFY stateChanged)
    Q_PROPERTY(QString bookTitle READ bookTitle NOTIFY stateChanged)
    Q_PROPERTY(QString bookTitleAr READ bookTitleAr NOTIFY stateChanged)
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY stateChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY stateChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY stateChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor NOTIFY stateChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY stateChanged)
    Q_PROPERTY(bool isBookmarked READ isBookmarked NOTIFY stateChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY stateChanged)
    Q_PROPERTY(bool isRemoteContent READ isRemoteContent NOTIFY stateChanged)
    Q_PROPERTY(bool isContentLoading READ isContentLoading NOTIFY stateChanged)
public:
    // Values of `kind` for QML.
    enum Kind { Loading = 0, Error = 1, Ready = 2 };
    Q_ENUM(Kind)

    using ControllerFactory = std::function<std::shared_ptr<ReaderWebViewController>()>;
    static constexpr std::chrono::seconds loadTimeout{20};
    static constexpr double minZoom = 0.5;
    static constexpr double maxZoom = 2.0;
    static constexpr double zoomStep = 0.25;

    ReaderCubit(std::shared_ptr<GetBookContentUseCase> getContent,
                std::shared_ptr<ReaderRepository> repository,
                std::shared_ptr<ConnectivityService> connectivity,
                std::shared_ptr<WindowService> window, ControllerFactory controllers,
                std::shared_ptr<TimerFactory> timers = {}, QObject* parent = nullptr);
    ~ReaderCubit() override;

    [[nodiscard]] const ReaderState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }

    QCoro::Task<> openBook(QString bookId);
    QCoro::Task<> nextPage();
    QCoro::Task<> previousPage();
    QCoro::Task<> goToPage(int page);
    QCoro::Task<> zoomIn();
    QCoro::Task<> zoomOut();
    QCoro::Task<> resetZoom();
    QCoro::Task<> toggleFullscreen();
    QCoro::Task<> saveBookmark();
    QCoro::Task<> openExternally();
    QCoro::Task<> close();

    // The zoom as the language writes a percentage, over the whole range (125 %, 200 %).
    Q_INVOKABLE [[nodiscard]] QString zoomLabel(const QString& localeName) const;
    [[nodiscard]] static QString zoomText(const QString& localeName, double factor);

    [[nodiscard]] int kind() const;
    [[nodiscard]] QString errorReason() const;
    [[nodiscard]] bool canRetry() const;
    [[nodiscard]] bool hasExternalUrl() const;
    [[nodiscard]] QString bookTitle() const;
    [[nodiscard]] QString bookTitleAr() const;
    [[nodiscard]] ReaderWebViewController* controller() const;
    [[nodiscard]] QObject* controllerObject() const { return controller(); }
    [[nodiscard]] int currentPage() const;
    [[nodiscard]] int totalPages() const;
    [[nodiscard]] double zoomFactor() const;
    [[nodiscard]] bool isOnline() const;
    [[nodiscard]] bool isBookmarked() const;
    [[nodiscard]] bool isFullscreen() const;
    [[nodiscard]] bool isRemoteContent() const;
    [[nodiscard]] bool isContentLoading() const;

Q_SIGNALS:
    void stateChanged();

private:
    [[nodiscard]] const ReaderReady* ready() const { return std::get_if<ReaderReady>(&m_state); }
    void publish(ReaderState state);
    // Publishes an error; a ready state's web view is released.
    void publishError(ReaderError error);
    void cancelOpening();
    void handleLoadState(ReaderWebViewLoadState state, bool remote);
    void followWindowFullScreen();
    void handleMessage(const QVariantMap& message);
    void handleTimeout(bool remote);
    QCoro::Task<> zoomTo(double factor);
    QCoro::Task<> runPageScript(std::shared_ptr<ReaderWebViewController> controller, int page);
    QCoro::Task<> jumpToStartPage(std::shared_ptr<ReaderWebViewController> controller, int page,
                                  int opening);
    QCoro::Task<> saveProgressQuietly(QString bookId, int page, int total);
    static QCoro::Task<> disposeQuietly(std::shared_ptr<ReaderWebViewController> controller);

    std::shared_ptr<GetBookContentUseCase> m_getContent;
    std::shared_ptr<ReaderRepository> m_repository;
    std::shared_ptr<ConnectivityService> m_connectivity;
    std::shared_ptr<WindowService> m_window;
    ControllerFactory m_controllers;
    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<SingleShotTimer> m_timeout;
    std::unique_ptr<ConnectivityStream> m_connectivityStream;
    QMetaObject::Connection m_loadStateSubscription;
    QMetaObject::Connection m_messageSubscription;
    QMetaObject::Connection m_fullScreenSubscription;
    ReaderState m_state;
    QString m_bookId;
    std::optional<QString> m_externalUrl;
    // The installed index page, when the reader itself built a file address from it: the only
    // local file it may hand to the system.
    QString m_ownLocalFile;
    // The saved page is applied once per opening, at the first completed load; later documents
    // are the reader's own navigation. Until the jump has run, the page's reports of where it
    // is (page 1 of the first document) are not the reader's position and are not saved.
    enum class StartJump {
        none,    // nothing to move to: reports count from the start
        waiting, // the first load has not completed yet
        running, // the jump was sent; a report of the start page ends it
        done,    // the position follows the page's reports
    };
    StartJump m_startJump = StartJump::none;
    int m_startPage = 1;
    // The page total the page itself reported, if it did.
    std::optional<int> m_reportedTotal;
    // A newer opening makes the older one's late results void.
    int m_opening = 0;
    bool m_closed = false;
};
