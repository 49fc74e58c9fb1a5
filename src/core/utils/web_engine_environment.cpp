/*
 * Before the application object exists, disables the browser engine's sandbox for root on Unix
 * unless already configured.
 */
#include "core/utils/web_engine_environment.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void WebEngineEnvironment::relaxSandboxForRoot() {
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
}
