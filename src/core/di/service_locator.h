#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class LocalStorageService;
class SecureTokenStorage;

struct ServiceLocatorOptions {
    // Opens the key-value store; the default opens the on-disk store, tests pass their own.
    std::function<QCoro::Task<std::shared_ptr<LocalStorageService>>()> openLocalStorage;
    // Test hooks: the API base URL (empty: the build setting) and the secret store (null: the
    // operating system's).
    QString apiBaseUrl;
    std::shared_ptr<SecureTokenStorage> secureTokenStorage;
};

// Registers every long-lived object of the application, in a fixed order. Only the key-value
// store is opened now; everything else is built on first request.
QCoro::Task<> setupServiceLocator(ServiceLocatorOptions options = {});
