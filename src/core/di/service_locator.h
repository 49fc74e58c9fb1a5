#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class LocalStorageService;
class NetworkStatusSource;
class ReducedMotionSource;
class SecureTokenStorage;

// What the application takes from its surroundings. The defaults are the real ones; tests
// replace them (in-memory stores, the local platform server's address, a scripted network).
struct ServiceLocatorOptions {
    // Opens the key-value store; the default opens the on-disk store.
    std::function<QCoro::Task<std::shared_ptr<LocalStorageService>>()> openLocalStorage;
    // The default is the operating system's secret store.
    std::shared_ptr<SecureTokenStorage> secureStorage;
    // The default is the build's API base URL.
    std::optional<QString> apiBaseUrl;
    // The default follows the operating system's network status.
    std::shared_ptr<NetworkStatusSource> networkStatus;
    // The default sends HEAD to the API server.
    std::function<QCoro::Task<bool>()> reachabilityCheck;
    // The default is the build's version; "" stands for a version that cannot be read.
    std::optional<QString> installedVersion;
    // The operating system's call that opens a web link; the default is the desktop's handler.
    std::function<bool(const QUrl&)> openExternalUrl;
    // The default reads the system's reduced-motion setting.
    std::shared_ptr<ReducedMotionSource> reducedMotion;
};

// Registers every long-lived object of the application, in a fixed order. Only the key-value
// store is opened now; everything else is built on first request.
QCoro::Task<> setupServiceLocator(ServiceLocatorOptions options = {});
