#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The operating system's view of the network: the kinds of connection that are up. The list holds
// only `none` when the system has no network.
class NetworkStatusSource : public QObject {
    Q_OBJECT
public:
    enum class ConnectionKind { none, wifi, ethernet, mobile, bluetooth, other, unknown };
    Q_ENUM(ConnectionKind)

    using QObject::QObject;

    [[nodiscard]] virtual QList<ConnectionKind> currentKinds() const = 0;

Q_SIGNALS:
    void kindsChanged(const QList<NetworkStatusSource::ConnectionKind>& kinds);
    // The source could not report; listeners receive it as an error, the stream stays open.
    void failed(const QString& message);
};

// Over QNetworkInformation. Without a usable backend (Linux without a network daemon) the status
// reads as "connected, kind unknown", which leaves online/offline to the server probe never; this
// is logged once.
class QtNetworkStatusSource : public NetworkStatusSource {
    Q_OBJECT
public:
    explicit QtNetworkStatusSource(QObject* parent = nullptr);

    [[nodiscard]] QList<ConnectionKind> currentKinds() const override;

private:
    bool m_available = false;
};

// A source whose status a test sets.
class FakeNetworkStatusSource : public NetworkStatusSource {
    Q_OBJECT
public:
    explicit FakeNetworkStatusSource(QList<ConnectionKind> kinds = {ConnectionKind::wifi},
                                     QObject* parent = nullptr);

    [[nodiscard]] QList<ConnectionKind> currentKinds() const override { return m_kinds; }
    // Changes the status without telling anyone (the network came back silently).
    void setKindsSilently(QList<ConnectionKind> kinds) { m_kinds = std::move(kinds); }
    // Changes the status and emits the change.
    void change(QList<ConnectionKind> kinds);
    void fail(const QString& message) { Q_EMIT failed(message); }

private:
    QList<ConnectionKind> m_kinds;
};
