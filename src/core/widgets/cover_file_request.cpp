#include "core/widgets/cover_file_request.h"

#include "core/di/service_registry.h"
#include "core/services/covers/cover_cache_service.h"

#include <QPointer>

CoverFileRequest::CoverFileRequest(QObject* parent)
    : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<CoverCacheService>()) {
        m_covers = registry.get<CoverCacheService>();
    }
}

void CoverFileRequest::setUserId(const QString& userId) {
    if (m_userId == userId) {
        return;
    }
    m_userId = userId;
    Q_EMIT userIdChanged();
    restart();
}

void CoverFileRequest::setBookId(const QString& bookId) {
    if (m_bookId == bookId) {
        return;
    }
    m_bookId = bookId;
    Q_EMIT bookIdChanged();
    restart();
}

void CoverFileRequest::setUrl(const QUrl& url) {
    if (m_url == url) {
        return;
    }
    m_url = url;
    Q_EMIT urlChanged();
    restart();
}

QString CoverFileRequest::localName() const {
    const QString folder = CoverCacheService::coversFolder() + QLatin1Char('/');
    const QString file = m_localSource.toLocalFile();
    return file.startsWith(folder) ? file.mid(folder.size()) : QString();
}

void CoverFileRequest::classBegin() {
    m_complete = false;
}

void CoverFileRequest::componentComplete() {
    m_complete = true;
    ++m_generation;
    m_pending = hasInputs();
    m_asked = !m_pending;
    if (m_pending) {
        // The inputs set at creation arrive together: asked at once (one signal, from the
        // answer or the fetch), so a cover already on the device shows without waiting a turn.
        askNow();
    } else {
        Q_EMIT answerChanged(); // no longer waiting, with nothing to ask
    }
}

bool CoverFileRequest::hasInputs() const {
    return !m_userId.isEmpty() && !m_bookId.isEmpty() && !m_url.isEmpty() && m_covers;
}

void CoverFileRequest::restart() {
    if (!m_complete) {
        return;
    }
    ++m_generation;
    const bool wasPending = m_pending;
    const bool wasWaiting = waiting();
    const bool hadFile = !m_localSource.isEmpty();
    m_localSource.clear();
    m_pending = hasInputs();
    m_asked = !m_pending;
    if (wasPending != m_pending || wasWaiting != waiting() || hadFile) {
        Q_EMIT answerChanged();
    }
    if (m_pending && !m_askQueued) {
        m_askQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_askQueued = false;
                askNow();
            },
            Qt::QueuedConnection);
    }
}

void CoverFileRequest::askNow() {
    if (!waiting()) {
        return;
    }
    m_asked = true;
    const quint64 generation = m_generation;
    // A file already cached answers before this returns; otherwise the network address stands
    // in while the cache fetches it.
    ask(generation, m_userId, m_bookId, m_url.toString());
    if (m_generation == generation && m_pending) {
        Q_EMIT answerChanged();
    }
}

QCoro::Task<> CoverFileRequest::ask(quint64 generation, QString userId, QString bookId,
                                    QString url) {
    QPointer<CoverFileRequest> self(this);
    std::optional<QString> path;
    try {
        auto service = m_covers;
        auto caching = service->ensureCached(std::move(userId), std::move(bookId), std::move(url));
        path = co_await std::move(caching);
    } catch (...) {
        // The cache never fails its caller; the network image stands in.
        path.reset();
    }
    if (self.isNull() || self->m_generation != generation) {
        co_return;
    }
    self->answer(path);
}

void CoverFileRequest::answer(const std::optional<QString>& path) {
    m_pending = false;
    m_localSource = path ? QUrl::fromLocalFile(*path) : QUrl();
    Q_EMIT answerChanged();
}
