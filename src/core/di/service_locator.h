#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class LocalStorageService;

struct ServiceLocatorOptions {
    // Opens the key-value store; the default opens the on-disk store, tests pass their own.
    std::function<QCoro::Task<std::shared_ptr<LocalStorageService>>()> openLocalStorage;
};

// Registers every long-lived object of the application, in a fixed order. Only the key-value
// store is opened now; everything else is built on first request.
QCoro::Task<> setupServiceLocator(ServiceLocatorOptions options = {});
