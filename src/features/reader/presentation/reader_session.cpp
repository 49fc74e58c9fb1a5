/*
 * Turns each reader action into a detached call on a ReaderCubit, so callers never wait for or see
 * the result of an operation. Each session takes its cubit at construction, either from the
 * process-wide provider, when one has been set, or otherwise from the ServiceRegistry. Setting a
 * provider only affects sessions constructed afterwards. Destroying a session starts the cubit's
 * close and does not wait for it, just as close() does.
 */
#include "reader_session.h"

#include "core/di/service_registry.h"
#include "core/utils/fire_and_forget.h"

namespace {

// A function-local static, so the provider exists on first use whatever the order of static
// initialization; it starts empty, which means the registry is used.
ReaderSession::CubitProvider& provider() {
    static ReaderSession::CubitProvider instance;
    return instance;
}

// Operations run on; the cubit guards itself after every wait. What one throws is logged.
void detach(QCoro::Task<> task, const char* what) {
    fireAndForget(std::move(task), QStringLiteral("READER/session"), QString::fromUtf8(what));
}

} // namespace

// Replaces the provider for later constructions only; sessions that already exist keep the cubit
// they were given.
void ReaderSession::setCubitProvider(CubitProvider newProvider) {
    provider() = std::move(newProvider);
}

// An empty provider falls back to the registry; a set one is called once per session to make that
// session's cubit.
ReaderSession::ReaderSession(QObject* parent)
    : QObject(parent)
    , m_cubit(provider() ? provider()() : ServiceRegistry::instance().create<ReaderCubit>()) {}

// Close is started here and not awaited; whatever it throws is logged under "closing the reader".
ReaderSession::~ReaderSession() {
    detach(m_cubit->close(), "closing the reader");
}

void ReaderSession::openBook(const QString& bookId) {
    detach(m_cubit->openBook(bookId), "opening a book");
}
void ReaderSession::nextPage() {
    detach(m_cubit->nextPage(), "next page");
}
void ReaderSession::previousPage() {
    detach(m_cubit->previousPage(), "previous page");
}
void ReaderSession::goToPage(int page) {
    detach(m_cubit->goToPage(page), "going to a page");
}
void ReaderSession::zoomIn() {
    detach(m_cubit->zoomIn(), "zoom in");
}
void ReaderSession::zoomOut() {
    detach(m_cubit->zoomOut(), "zoom out");
}
void ReaderSession::resetZoom() {
    detach(m_cubit->resetZoom(), "reset zoom");
}
void ReaderSession::toggleFullscreen() {
    detach(m_cubit->toggleFullscreen(), "fullscreen");
}
void ReaderSession::saveBookmark() {
    detach(m_cubit->saveBookmark(), "saving a bookmark");
}
void ReaderSession::openExternally() {
    detach(m_cubit->openExternally(), "opening externally");
}
void ReaderSession::close() {
    detach(m_cubit->close(), "closing the reader");
}
