#pragma once

#include "core/di/service_locator.h"

#include <functional>

class QQuickWindow;

// The program's start-up, shared by the entry point and the start-up benchmarks so that both
// measure the same path.
namespace AppStartup {

struct Options {
    // The surroundings of the registry; the defaults are the real ones.
    ServiceLocatorOptions services;
    // Called once the main window exists, before it is shown.
    std::function<void(QQuickWindow*)> onWindow;
    // Called after the first frame once the session is restored and the router made, just
    // before the root QML loads.
    std::function<void(QQuickWindow*)> onRootLoading;
};

// Before the application object exists: the browser engine's process settings.
void prepareProcess();

// With the application object made: log, registry, window; after its first frame, session,
// router and root; then the event loop until the window closes. Returns the exit code.
int run(Options options = {});

} // namespace AppStartup
