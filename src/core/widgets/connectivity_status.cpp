/*
 * Gives each QML element a connectivity stream of its own. The stream comes from a process-wide
 * provider when one is set, otherwise from the registry's ConnectivityService. setStream forgets
 * the old status and takes the stream's last value as the new one. apply then records each later
 * status.
 */
#include "core/widgets/connectivity_status.h"

#include "core/di/service_registry.h"
#include "core/services/connectivity/connectivity_service.h"

namespace {

ConnectivityStatus::StreamProvider& provider() {
    static ConnectivityStatus::StreamProvider instance;
    return instance;
}

std::unique_ptr<ConnectivityStream> streamFromRegistry() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ConnectivityService>()) {
        return nullptr;
    }
    return registry.get<ConnectivityService>()->onStatusChanged();
}

} // namespace

ConnectivityStatus::ConnectivityStatus(QObject* parent)
    : QObject(parent) {
    // The provider is checked at each construction, so a provider set later affects only elements
    // made after it.
    setStream(provider() ? provider()() : streamFromRegistry());
}

ConnectivityStatus::~ConnectivityStatus() = default;

void ConnectivityStatus::setStreamProvider(StreamProvider newProvider) {
    provider() = std::move(newProvider);
}

void ConnectivityStatus::setStream(std::unique_ptr<ConnectivityStream> stream) {
    m_stream = std::move(stream);
    const bool wasKnown = m_known;
    m_known = false;
    m_online = false;
    if (m_stream) {
        connect(m_stream.get(), &ConnectivityStream::statusChanged, this,
                &ConnectivityStatus::apply);
        if (const auto last = m_stream->lastValue()) {
            m_known = true;
            m_online = *last;
        }
    }
    // A change is signalled only when the status was or now is known. Going from unknown to
    // unknown stays silent.
    if (wasKnown || m_known) {
        Q_EMIT changed();
    }
}

void ConnectivityStatus::apply(bool online) {
    // Once the status is known, a repeated value is ignored. The first value always signals, even
    // false, because `known` turns true.
    if (m_known && m_online == online) {
        return;
    }
    m_known = true;
    m_online = online;
    Q_EMIT changed();
}
