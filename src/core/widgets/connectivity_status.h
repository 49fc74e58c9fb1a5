#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ConnectivityStream;

// The online status for QML, from one ConnectivityStream of its own taken when the element is
// created. `known` stays false until the first value.
class ConnectivityStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
public:
    using StreamProvider = std::function<std::unique_ptr<ConnectivityStream>()>;

    // Takes a stream from the provider if one is set, else from the registry's
    // ConnectivityService; without either it stays unknown.
    explicit ConnectivityStatus(QObject* parent = nullptr);
    ~ConnectivityStatus() override;

    // Where new elements take their stream from; an empty function restores the registry lookup.
    static void setStreamProvider(StreamProvider provider);
    // Replaces the stream (and forgets the status it had).
    void setStream(std::unique_ptr<ConnectivityStream> stream);

    [[nodiscard]] bool known() const { return m_known; }
    [[nodiscard]] bool online() const { return m_online; }

Q_SIGNALS:
    void changed();

private:
    void apply(bool online);

    std::unique_ptr<ConnectivityStream> m_stream;
    bool m_known = false;
    bool m_online = false;
};
