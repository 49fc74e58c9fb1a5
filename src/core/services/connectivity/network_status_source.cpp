/*
 * Reports the operating system's network status as a list of ConnectionKind. The Qt-backed source
 * loads a reachability backend once. It maps QNetworkInformation's reachability, then its
 * transport medium, onto a single kind, and re-emits kindsChanged whenever either changes. The
 * fake source holds a list that tests replace, with or without a signal.
 */
#include "core/services/connectivity/network_status_source.h"

#include "core/utils/log_categories.h"

#include <QDebug>
#include <QNetworkInformation>

QtNetworkStatusSource::QtNetworkStatusSource(QObject* parent)
    : NetworkStatusSource(parent) {
    // QNetworkInformation is process-wide: a backend is loaded only when none exists yet, so later
    // sources reuse the first one's backend.
    if (QNetworkInformation::instance() == nullptr) {
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    auto* info = QNetworkInformation::instance();
    m_available = info != nullptr && info->supports(QNetworkInformation::Feature::Reachability);
    if (!m_available) {
        // Function-local static, so the notice appears once per process however many sources are
        // built; without a backend no signal is connected and kindsChanged never fires.
        static bool logged = false;
        if (!logged) {
            logged = true;
            qCInfo(lcConnectivity).noquote() << "no network status backend; treating the network "
                                                "as connected";
        }
        return;
    }
    // Both signals re-read the whole state through currentKinds(), so a medium change while
    // Disconnected still reports none.
    const auto notify = [this] { Q_EMIT kindsChanged(currentKinds()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, notify);
    connect(info, &QNetworkInformation::transportMediumChanged, this, notify);
}

QList<NetworkStatusSource::ConnectionKind> QtNetworkStatusSource::currentKinds() const {
    auto* info = QNetworkInformation::instance();
    if (!m_available || info == nullptr) {
        return {ConnectionKind::unknown};
    }
    // Reachability decides first: Disconnected and Unknown win whatever the medium; Local, Site
    // and Online fall through to the medium.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectionKind::none};
    case QNetworkInformation::Reachability::Unknown:
        return {ConnectionKind::unknown};
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectionKind::bluetooth};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    // Reached for an Unknown medium on a connected network, e.g. Online with medium Unknown gives
    // {other}.
    return {ConnectionKind::other};
}

FakeNetworkStatusSource::FakeNetworkStatusSource(QList<ConnectionKind> kinds, QObject* parent)
    : NetworkStatusSource(parent)
    , m_kinds(std::move(kinds)) {}

// Emits even when the new list equals the old one, unlike setKindsSilently.
void FakeNetworkStatusSource::change(QList<ConnectionKind> kinds) {
    m_kinds = std::move(kinds);
    Q_EMIT kindsChanged(m_kinds);
}
