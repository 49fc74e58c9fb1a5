/*
 * Drives the reader screen as a state machine over a variant of loading, ready and error states,
 * publishing each change through stateChanged and exposing fields to the UI through getters.
 * openBook asks the use case for content, creates and initializes a web view controller, publishes
 * Ready, subscribes to its load state and page messages, and then loads the remote URL or the
 * local file under a timeout. Each asynchronous step in openBook rechecks an opening counter and
 * the closed flag, so a later openBook or close abandons an earlier opening and disposes its view.
 * Page messages drive a small start-jump machine that returns the reader to the saved page before
 * positions are saved again.
 */
#include "reader_cubit.h"

#include "core/utils/log_categories.h"

#include "core/services/connectivity/connectivity_service.h"
#include "core/services/window_service.h"
#include "features/reader/domain/repositories/reader_repository.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"

#include <QDebug>

#include <QDir>
#include <QUrl>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <exception>
#include <limits>

namespace {

void log(const QString& line) {
    qCInfo(lcReader).noquote() << line;
}

// Builds the call that the web page runs; page 7 gives "window.readerGoToPage(7)".
QString goToPageScript(int page) {
    return QStringLiteral("window.readerGoToPage(%1)").arg(page);
}

// A page number from a message: a finite number, truncated toward zero, at least 1.
std::optional<int> pageNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    // Truncation toward zero: 3.9 becomes 3, and 0.5 becomes 0 and is refused. NaN, infinity and
    // 3e9, which is above int's maximum, are refused too.
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || number < 1 || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

} // namespace

QString readerErrorReasonName(ReaderErrorReason reason) {
    switch (reason) {
    case ReaderErrorReason::notFound:
        return QStringLiteral("notFound");
    case ReaderErrorReason::notDownloaded:
        return QStringLiteral("notDownloaded");
    case ReaderErrorReason::contentUnavailable:
        return QStringLiteral("contentUnavailable");
    case ReaderErrorReason::openFailed:
        return QStringLiteral("openFailed");
    case ReaderErrorReason::displayFailed:
        return QStringLiteral("displayFailed");
    case ReaderErrorReason::webViewRuntimeMissing:
        return QStringLiteral("webViewRuntimeMissing");
    case ReaderErrorReason::webViewUnsupported:
        return QStringLiteral("webViewUnsupported");
    }
    // Reached only for a value outside the listed reasons.
    return {};
}

ReaderCubit::ReaderCubit(std::shared_ptr<GetBookContentUseCase> getContent,
                         std::shared_ptr<ReaderRepository> repository,
                         std::shared_ptr<ConnectivityService> connectivity,
                         std::shared_ptr<WindowService> window, ControllerFactory controllers,
                         std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent)
    , m_getContent(std::move(getContent))
    , m_repository(std::move(repository))
    , m_connectivity(std::move(connectivity))
    , m_window(std::move(window))
    , m_controllers(std::move(controllers))
    , m_timers(timers ? std::move(timers) : TimerFactory::system())
    , m_timeout(m_timers->createTimer()) {}

ReaderCubit::~ReaderCubit() {
    // The close task is started and not awaited. Its synchronous part abandons any opening and
    // marks the cubit closed, while the web view's dispose may finish later.
    if (!m_closed) {
        auto closing = close();
        Q_UNUSED(closing)
    }
}

void ReaderCubit::publish(ReaderState state) {
    // Equal states are dropped so that stateChanged fires only on a real change; after close
    // nothing is published.
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// The old controller is taken before publishing, because the error state replaces the Ready that
// held it. Its signals are then cut before it is disposed, so its late load or message events
// never reach the handlers.
void ReaderCubit::publishError(ReaderError error) {
    std::shared_ptr<ReaderWebViewController> previous;
    if (const ReaderReady* current = ready()) {
        previous = current->controller;
    }
    publish(std::move(error));
    if (previous) {
        QObject::disconnect(m_loadStateSubscription);
        QObject::disconnect(m_messageSubscription);
        auto disposing = disposeQuietly(previous);
        Q_UNUSED(disposing)
    }
}

// Stops only the load timeout and the two controller subscriptions. The connectivity and
// fullscreen subscriptions outlive an opening and are dropped only in close.
void ReaderCubit::cancelOpening() {
    m_timeout->stop();
    QObject::disconnect(m_loadStateSubscription);
    QObject::disconnect(m_messageSubscription);
}

// Dispose errors are logged and swallowed, so cleanup never turns into a failure of the open or
// close that started it.
QCoro::Task<> ReaderCubit::disposeQuietly(std::shared_ptr<ReaderWebViewController> controller) {
    try {
        auto disposing = controller->dispose();
        co_await std::move(disposing);
    } catch (const std::exception& error) {
        log(QStringLiteral("Ignoring dispose failure: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ReaderCubit::openBook(QString bookId) {
    if (m_closed) {
        co_return;
    }
    log(QStringLiteral("Opening book id=") + bookId);
    // Each call takes a new number. current() stays true only while this call is still the latest
    // opening and the cubit is alive and open, and it is checked after each await that hands
    // control back.
    const int opening = ++m_opening;
    // The QPointer lets current() notice that the cubit was destroyed during an await.
    QPointer<ReaderCubit> self(this);
    auto current = [self, opening] {
        return self && !self->m_closed && self->m_opening == opening;
    };

    // A previous opening's web view goes with it.
    std::shared_ptr<ReaderWebViewController> previous;
    if (const ReaderReady* state = ready()) {
        previous = state->controller;
    }
    // Loading is published before the old view is disposed, so the UI stops showing that
    // controller before it goes away.
    publish(ReaderLoading{});
    m_bookId = bookId;
    m_externalUrl.reset();
    m_ownLocalFile.clear();
    m_startJump = StartJump::none;
    m_startPage = 1;
    m_reportedTotal.reset();
    // The previous opening's timer and subscriptions are cut so that none of them can act on the
    // new opening.
    cancelOpening();
    if (previous) {
        auto disposing = disposeQuietly(previous);
        Q_UNUSED(disposing)
    }

    std::optional<ReaderBookContent> content;
    std::shared_ptr<ReaderWebViewController> controller;
    try {
        auto getting = m_getContent->call(bookId);
        content = co_await std::move(getting);
        // A newer openBook or close during the fetch wins, and this call leaves without publishing
        // anything.
        if (!current()) {
            co_return;
        }
        if (!content) {
            log(QStringLiteral("Book was not found in the library store"));
            // A book the library does not hold is retryable and offers no browser address.
            publish(ReaderError{ReaderErrorReason::notFound, true, std::nullopt});
            co_return;
        }
        const bool remote = content->isRemote();
        // Set here so that openExternally can offer the remote URL while Ready; a local book
        // leaves it empty.
        m_externalUrl = content->remoteUrl;
        log(QStringLiteral("Content source: ") +
            (remote ? QStringLiteral("remote") : QStringLiteral("local")));

        controller = m_controllers();
        // The failure is kept as an exception_ptr because C++ does not allow co_await inside a
        // catch handler. The view is disposed first and the original exception is then rethrown
        // into the outer handlers.
        std::exception_ptr initFailure;
        try {
            auto initializing = controller->initialize();
            co_await std::move(initializing);
        } catch (...) {
            initFailure = std::current_exception();
        }
        if (initFailure) {
            auto disposing = disposeQuietly(controller);
            co_await std::move(disposing);
            // Cleared so that the std::exception handler below does not dispose the same view a
            // second time.
            controller.reset();
            std::rethrow_exception(initFailure);
        }
        // This view was never published, so nothing else would ever dispose it.
        if (!current()) {
            auto disposing = disposeQuietly(controller);
            co_await std::move(disposing);
            co_return;
        }

        auto checking = m_connectivity->isOnline();
        const bool online = co_await std::move(checking);
        if (!current()) {
            auto disposing = disposeQuietly(controller);
            co_await std::move(disposing);
            co_return;
        }
        // The stream is made once per cubit and kept across openings. Its handler only changes a
        // Ready state, so online changes during loading or in an error state are dropped.
        if (!m_connectivityStream) {
            m_connectivityStream = m_connectivity->onStatusChanged();
            connect(m_connectivityStream.get(), &ConnectivityStream::statusChanged, this,
                    [this](bool isOnline) {
                        if (const ReaderReady* state = ready()) {
                            ReaderReady next = *state;
                            next.isOnline = isOnline;
                            publish(std::move(next));
                        }
                    });
        }

        followWindowFullScreen();

        // Local and remote books alike reopen where the reader left them.
        m_startPage = std::max(1, content->startPage);
        // E.g. a startPage of 0 becomes 1 and no jump is planned; a startPage of 12 plans a jump
        // that waits for the page to report ready.
        m_startJump = m_startPage > 1 ? StartJump::waiting : StartJump::none;

        ReaderReady readyState;
        readyState.book = content->book;
        readyState.controller = controller;
        // The state shows the saved page at once, before the web view has actually moved there.
        readyState.currentPage = m_startPage;
        readyState.totalPages = content->totalPages;
        readyState.tableOfContents = content->tableOfContents;
        readyState.isOnline = online;
        // The window may already be in fullscreen; the flag always tells the truth.
        readyState.isFullscreen = m_window->isFullScreen();
        readyState.isRemoteContent = remote;
        readyState.externalUrl = content->remoteUrl;
        // Ready is published before the subscriptions and the load, because handleLoadState and
        // handleMessage ignore every state except Ready.
        publish(readyState);

        m_loadStateSubscription = connect(
            controller.get(), &ReaderWebViewController::loadStateChanged, this,
            [this, remote](ReaderWebViewLoadState state) { handleLoadState(state, remote); });
        m_messageSubscription =
            connect(controller.get(), &ReaderWebViewController::messageReceived, this,
                    [this](const QVariantMap& message) { handleMessage(message); });

        if (remote) {
            auto loading = controller->loadUrl(*content->remoteUrl);
            co_await std::move(loading);
        } else {
            // A local book with no index page fails through the std::exception handler. Ready has
            // already been published by then, so publishError disposes the view.
            if (!content->localPath || content->localPath->isEmpty()) {
                throw std::runtime_error("the installed book has no index page");
            }
            auto loading = controller->loadLocalFile(*content->localPath,
                                                     content->localFolder.value_or(QString()));
            co_await std::move(loading);
        }
        // The timeout starts only after the load call has returned, and only for the opening that
        // is still current.
        if (!current()) {
            co_return;
        }
        m_timeout->start(loadTimeout, [this, remote] { handleTimeout(remote); });
    } catch (const ReaderWebViewUnavailableException& error) {
        if (!current()) {
            co_return;
        }
        log(QStringLiteral("WebView unavailable: ") + error.toString());
        // Without a usable web view the reader falls back to the browser: the remote URL, or for a
        // local book a file URL of its index page, whose path is kept for openExternally.
        std::optional<QString> url = content ? content->remoteUrl : std::nullopt;
        if (!url && content && content->localPath && !content->localPath->isEmpty()) {
            url = QUrl::fromLocalFile(QDir::fromNativeSeparators(*content->localPath)).toString();
            m_ownLocalFile = *content->localPath;
        }
        m_externalUrl = url;
        ReaderErrorReason reason = ReaderErrorReason::displayFailed;
        if (error.cause() == ReaderWebViewUnavailableCause::runtimeMissing) {
            reason = ReaderErrorReason::webViewRuntimeMissing;
        } else if (error.cause() == ReaderWebViewUnavailableCause::unsupportedSystem) {
            reason = ReaderErrorReason::webViewUnsupported;
        }
        publishError(ReaderError{
            reason, error.cause() != ReaderWebViewUnavailableCause::unsupportedSystem, url});
    } catch (const BookContentUnavailableException&) {
        if (!current()) {
            co_return;
        }
        log(QStringLiteral("Book has no local copy, path, or package — nothing to show"));
        // Nothing exists to show, so no retry and no browser address are offered.
        publishError(ReaderError{ReaderErrorReason::contentUnavailable, false, std::nullopt});
    } catch (const BookNotDownloadedException&) {
        if (!current()) {
            co_return;
        }
        log(QStringLiteral("No readable local or remote book content"));
        publishError(ReaderError{ReaderErrorReason::notDownloaded, false, std::nullopt});
    } catch (const std::exception& error) {
        if (!current()) {
            co_return;
        }
        log(QStringLiteral("Failed to open book: ") + QString::fromUtf8(error.what()));
        // Whether Ready was published decides who disposes the view. publishError disposes a view
        // that was published, and the branch below disposes one that never was.
        const bool published = ready() != nullptr;
        publishError(ReaderError{ReaderErrorReason::openFailed, true, std::nullopt});
        // A view that never became the state's still has to go.
        if (!published && controller) {
            auto disposing = disposeQuietly(controller);
            Q_UNUSED(disposing)
        }
    }
}

// Subscribes once per cubit; the subscription lasts until close.
void ReaderCubit::followWindowFullScreen() {
    if (m_fullScreenSubscription) {
        return;
    }
    // However the window leaves or enters fullscreen (Escape, the system), the flag follows.
    m_fullScreenSubscription = m_window->watchFullScreen(this, [this](bool fullScreen) {
        if (const ReaderReady* state = ready()) {
            ReaderReady next = *state;
            next.isFullscreen = fullScreen;
            publish(std::move(next));
        }
    });
}

// Events that arrive after the state has left Ready are ignored.
void ReaderCubit::handleLoadState(ReaderWebViewLoadState loadState, bool remote) {
    const ReaderReady* state = ready();
    if (!state) {
        return;
    }
    log(QStringLiteral("WebView state: ") + readerWebViewLoadStateName(loadState));
    switch (loadState) {
    case ReaderWebViewLoadState::loading:
        return;
    case ReaderWebViewLoadState::ready: {
        m_timeout->stop();
        auto controller = state->controller;
        if (state->isContentLoading) {
            ReaderReady next = *state;
            next.isContentLoading = false;
            publish(std::move(next));
        }
        // The jump runs at most once per opening: waiting becomes running here, so a later ready
        // event finds no waiting jump. E.g. a saved page of 40 with 35 reported pages jumps to 35;
        // with no report yet, 40 is tried as is.
        if (m_startJump == StartJump::waiting) {
            // A saved page past what the book now holds goes to its last page.
            m_startJump = StartJump::running;
            if (m_reportedTotal && *m_reportedTotal < m_startPage) {
                m_startPage = std::max(1, *m_reportedTotal);
            }
            // The opening number is passed so that the jump, when it finishes, only changes its
            // own opening.
            auto moving = jumpToStartPage(controller, m_startPage, m_opening);
            Q_UNUSED(moving)
        }
        return;
    }
    case ReaderWebViewLoadState::error:
        m_timeout->stop();
        // A load error is retryable. Only remote content offers its address for the browser.
        publishError(ReaderError{ReaderErrorReason::displayFailed, true,
                                 remote ? m_externalUrl : std::nullopt});
        return;
    }
}

// Fires into an error only while content is still loading; a view that has reported ready has
// already cleared the flag.
void ReaderCubit::handleTimeout(bool remote) {
    const ReaderReady* state = ready();
    if (!state || !state->isContentLoading) {
        return;
    }
    log(QStringLiteral("WebView load timed out after 20s"));
    publishError(
        ReaderError{ReaderErrorReason::displayFailed, true, remote ? m_externalUrl : std::nullopt});
}

// Only "page" messages with a valid current and total count; anything else, or any message outside
// Ready, is dropped.
void ReaderCubit::handleMessage(const QVariantMap& message) {
    const ReaderReady* state = ready();
    if (!state || message.value(QStringLiteral("type")).toString() != QLatin1String("page")) {
        return;
    }
    const auto current = pageNumber(message.value(QStringLiteral("current")));
    const auto total = pageNumber(message.value(QStringLiteral("total")));
    if (!current || !total) {
        return;
    }
    // Kept even during the jump, so that handleLoadState can clamp the saved page to the count the
    // page reports.
    m_reportedTotal = total;
    if (m_startJump == StartJump::waiting || m_startJump == StartJump::running) {
        // Trace with saved page 12: the page first reports 1 of 50 while waiting, so only the
        // total is updated and nothing is saved. After the jump it reports 12, which sets done and
        // falls through; 12 equals currentPage, so again nothing is saved. Only 13 and later pages
        // are saved.
        if (m_startJump == StartJump::running && *current == m_startPage) {
            m_startJump = StartJump::done;
        } else {
            // Where the page is before the jump lands is not the reader's position.
            if (*total != state->totalPages) {
                ReaderReady next = *state;
                next.totalPages = *total;
                publish(std::move(next));
            }
            return;
        }
    }
    if (*current == state->currentPage) {
        // The position did not move, but the first report of page 1 is the only place the
        // count is learnt: without it the reader could never page past its initial total of 1.
        if (*total != state->totalPages) {
            ReaderReady next = *state;
            next.totalPages = *total;
            publish(std::move(next));
        }
        return;
    }
    // A real move is published and saved in the background; a failure to save is only logged.
    ReaderReady next = *state;
    next.currentPage = *current;
    next.totalPages = *total;
    publish(std::move(next));
    auto saving = saveProgressQuietly(m_bookId, *current, *total);
    Q_UNUSED(saving)
}

QCoro::Task<> ReaderCubit::saveProgressQuietly(QString bookId, int page, int total) {
    try {
        auto saving = m_repository->saveProgress(bookId, page, total);
        co_await std::move(saving);
    } catch (const std::exception& error) {
        log(QStringLiteral("Could not save the reading position: ") +
            QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ReaderCubit::runPageScript(std::shared_ptr<ReaderWebViewController> controller,
                                         int page) {
    try {
        auto running = controller->executeScript(goToPageScript(page));
        co_await std::move(running);
    } catch (const std::exception& error) {
        log(QStringLiteral("Could not move the page: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ReaderCubit::jumpToStartPage(std::shared_ptr<ReaderWebViewController> controller,
                                           int page, int opening) {
    QPointer<ReaderCubit> self(this);
    auto moving = runPageScript(std::move(controller), page);
    co_await std::move(moving);
    // Once the jump has run, the page's next report is where it is, landed or not: a jump that
    // cannot land must not stop the position from being saved.
    if (self && self->m_opening == opening && self->m_startJump == StartJump::running) {
        self->m_startJump = StartJump::done;
    }
}

QCoro::Task<> ReaderCubit::nextPage() {
    if (const ReaderReady* state = ready()) {
        // No bounds are checked here; goToPage clamps, so next on the last page stays on it.
        auto moving = goToPage(state->currentPage + 1);
        co_await std::move(moving);
    }
}

QCoro::Task<> ReaderCubit::previousPage() {
    if (const ReaderReady* state = ready()) {
        // Previous on page 1 asks for page 0, which goToPage clamps back to 1.
        auto moving = goToPage(state->currentPage - 1);
        co_await std::move(moving);
    }
}

QCoro::Task<> ReaderCubit::goToPage(int page) {
    const ReaderReady* state = ready();
    if (!state) {
        co_return;
    }
    // E.g. page 0 gives 1, page 60 of 50 gives 50, and a total of 0 counts as 1.
    const int target = std::clamp(page, 1, std::max(1, state->totalPages));
    // The reader's own move ends any pending jump to the saved page.
    if (m_startJump != StartJump::none) {
        m_startJump = StartJump::done;
    }
    // currentPage is not changed here; it follows the page's next message.
    auto moving = runPageScript(state->controller, target);
    co_await std::move(moving);
}

QCoro::Task<> ReaderCubit::zoomTo(double factor) {
    const ReaderReady* state = ready();
    if (!state) {
        co_return;
    }
    // The factor is clamped to the range set by minZoom and maxZoom.
    const double clamped = std::clamp(factor, minZoom, maxZoom);
    auto controller = state->controller;
    QPointer<ReaderCubit> self(this);
    auto zooming = controller->setZoomFactor(clamped);
    co_await std::move(zooming);
    // The cubit may be gone after the await. The result is kept only if the same view is still
    // shown, so a zoom that finishes after a reopen does not mark the new view.
    if (!self) {
        co_return;
    }
    const ReaderReady* now = ready();
    if (now && now->controller == controller) {
        ReaderReady next = *now;
        next.zoomFactor = clamped;
        publish(std::move(next));
    }
}

QCoro::Task<> ReaderCubit::zoomIn() {
    if (const ReaderReady* state = ready()) {
        // The step is added to the published factor, and zoomTo clamps the sum.
        auto zooming = zoomTo(state->zoomFactor + zoomStep);
        co_await std::move(zooming);
    }
}

QCoro::Task<> ReaderCubit::zoomOut() {
    if (const ReaderReady* state = ready()) {
        auto zooming = zoomTo(state->zoomFactor - zoomStep);
        co_await std::move(zooming);
    }
}

QCoro::Task<> ReaderCubit::resetZoom() {
    // 1.0 is 100%.
    auto zooming = zoomTo(1.0);
    co_await std::move(zooming);
}

QCoro::Task<> ReaderCubit::toggleFullscreen() {
    const ReaderReady* state = ready();
    if (!state) {
        co_return;
    }
    const bool fullScreen = !state->isFullscreen;
    auto controller = state->controller;
    QPointer<ReaderCubit> self(this);
    auto switching = m_window->setFullScreen(fullScreen);
    co_await std::move(switching);
    if (!self) {
        co_return;
    }
    const ReaderReady* now = ready();
    if (now && now->controller == controller) {
        ReaderReady next = *now;
        // What the window really did, not what was asked.
        next.isFullscreen = m_window->isFullScreen();
        publish(std::move(next));
    }
}

QCoro::Task<> ReaderCubit::saveBookmark() {
    const ReaderReady* state = ready();
    if (!state) {
        co_return;
    }
    auto controller = state->controller;
    QPointer<ReaderCubit> self(this);
    // The bookmark is the saved reading position, the same write a page change makes. Unlike that
    // write, a failure here is not caught and reaches the caller, and the bookmark flag is not
    // set.
    auto saving = m_repository->saveProgress(m_bookId, state->currentPage, state->totalPages);
    co_await std::move(saving);
    if (!self) {
        co_return;
    }
    const ReaderReady* now = ready();
    if (now && now->controller == controller) {
        ReaderReady next = *now;
        next.isBookmarked = true;
        publish(std::move(next));
    }
}

QCoro::Task<> ReaderCubit::openExternally() {
    // The error view offers the browser too, with the address its state carries.
    std::optional<QString> url;
    // In Ready the address is the remote URL held by the cubit; in an error state it is the one
    // the error carries.
    if (ready()) {
        url = m_externalUrl;
    } else if (const auto* error = std::get_if<ReaderError>(&m_state)) {
        url = error->externalUrl;
    }
    // Nothing happens when the cubit is closed or the URL is missing or empty.
    if (m_closed || !url || url->isEmpty()) {
        co_return;
    }
    auto opening = m_window->openExternally(*url, m_ownLocalFile);
    co_await std::move(opening);
}

QCoro::Task<> ReaderCubit::close() {
    if (m_closed) {
        co_return;
    }
    // Advancing the opening number makes current() false for any openBook in progress, which then
    // disposes its own unpublished view at its next check.
    ++m_opening;
    cancelOpening();
    m_connectivityStream.reset();
    QObject::disconnect(m_fullScreenSubscription);
    std::shared_ptr<ReaderWebViewController> controller;
    if (const ReaderReady* state = ready()) {
        controller = state->controller;
    }
    m_closed = true;
    if (controller) {
        auto disposing = disposeQuietly(controller);
        co_await std::move(disposing);
    }
}

// The index of the state variant, so its values follow the order of the variant's alternatives;
// reordering them changes what the UI sees.
int ReaderCubit::kind() const {
    return static_cast<int>(m_state.index());
}

// Empty unless the state is an error.
QString ReaderCubit::errorReason() const {
    const auto* error = std::get_if<ReaderError>(&m_state);
    return error ? readerErrorReasonName(error->reason) : QString();
}

bool ReaderCubit::canRetry() const {
    const auto* error = std::get_if<ReaderError>(&m_state);
    return error && error->canRetry;
}

// In an error the error's own URL counts; in Ready the state's URL counts, which only remote
// content has.
bool ReaderCubit::hasExternalUrl() const {
    if (const auto* error = std::get_if<ReaderError>(&m_state)) {
        return error->externalUrl && !error->externalUrl->isEmpty();
    }
    const ReaderReady* state = ready();
    return state && state->externalUrl && !state->externalUrl->isEmpty();
}

QString ReaderCubit::bookTitle() const {
    const ReaderReady* state = ready();
    // The title is chosen by the fixed language codes "en" and "ar" for the two getters, not by
    // the interface language.
    return state ? state->book.displayTitle(QStringLiteral("en")) : QString();
}

QString ReaderCubit::bookTitleAr() const {
    const ReaderReady* state = ready();
    return state ? state->book.displayTitle(QStringLiteral("ar")) : QString();
}

ReaderWebViewController* ReaderCubit::controller() const {
    const ReaderReady* state = ready();
    return state ? state->controller.get() : nullptr;
}

int ReaderCubit::currentPage() const {
    const ReaderReady* state = ready();
    // Outside Ready the page getters report 1, the same starting values an opening uses.
    return state ? state->currentPage : 1;
}

int ReaderCubit::totalPages() const {
    const ReaderReady* state = ready();
    return state ? state->totalPages : 1;
}

double ReaderCubit::zoomFactor() const {
    const ReaderReady* state = ready();
    return state ? state->zoomFactor : 1.0;
}

bool ReaderCubit::isOnline() const {
    const ReaderReady* state = ready();
    return state && state->isOnline;
}

bool ReaderCubit::isBookmarked() const {
    const ReaderReady* state = ready();
    return state && state->isBookmarked;
}

bool ReaderCubit::isFullscreen() const {
    const ReaderReady* state = ready();
    return state && state->isFullscreen;
}

bool ReaderCubit::isRemoteContent() const {
    const ReaderReady* state = ready();
    return state && state->isRemoteContent;
}

bool ReaderCubit::isContentLoading() const {
    const ReaderReady* state = ready();
    return state && state->isContentLoading;
}

// ICU's percent format for the locale, e.g. 1.25 gives "125%" in English; other locales may use
// other digits, signs or spacing. If ICU cannot build a formatter, the fallback is the rounded
// number followed by "%", e.g. 0.8 gives "80%".
QString ReaderCubit::zoomText(const QString& localeName, double factor) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createPercentInstance(
        icu::Locale(localeName.toLatin1().constData()), status));
    if (U_FAILURE(status) || !format) {
        return QString::number(qRound(factor * 100)) + QLatin1Char('%');
    }
    icu::UnicodeString out;
    format->format(factor, out);
    // UnicodeString holds UTF-16, the same code units as QChar, so the buffer is copied over
    // directly.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString ReaderCubit::zoomLabel(const QString& localeName) const {
    return zoomText(localeName, zoomFactor());
}
