#include "reader_session.h"

#include "core/di/service_registry.h"

namespace {

ReaderSession::CubitProvider& provider() {
    static ReaderSession::CubitProvider instance;
    return instance;
}

// Operations run on; the cubit guards itself after every wait.
void detach(QCoro::Task<> task) {
    Q_UNUSED(task)
}

} // namespace

void ReaderSession::setCubitProvider(CubitProvider newProvider) {
    provider() = std::move(newProvider);
}

ReaderSession::ReaderSession(QObject* parent)
    : QObject(parent)
    , m_cubit(provider() ? provider()() : ServiceRegistry::instance().create<ReaderCubit>()) {}

ReaderSession::~ReaderSession() {
    detach(m_cubit->close());
}

void ReaderSession::openBook(const QString& bookId) {
    detach(m_cubit->openBook(bookId));
}
void ReaderSession::nextPage() {
    detach(m_cubit->nextPage());
}
void ReaderSession::previousPage() {
    detach(m_cubit->previousPage());
}
void ReaderSession::goToPage(int page) {
    detach(m_cubit->goToPage(page));
}
void ReaderSession::zoomIn() {
    detach(m_cubit->zoomIn());
}
void ReaderSession::zoomOut() {
    detach(m_cubit->zoomOut());
}
void ReaderSession::resetZoom() {
    detach(m_cubit->resetZoom());
}
void ReaderSession::toggleFullscreen() {
    detach(m_cubit->toggleFullscreen());
}
void ReaderSession::saveBookmark() {
    detach(m_cubit->saveBookmark());
}
void ReaderSession::openExternally() {
    detach(m_cubit->openExternally());
}
void ReaderSession::close() {
    detach(m_cubit->close());
}
