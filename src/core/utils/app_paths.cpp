#include "core/utils/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex overrideMutex;
QString overrideDir;
} // namespace

void AppPaths::applyApplicationIdentity() {
    QCoreApplication::setOrganizationName(organizationName);
    QCoreApplication::setApplicationName(applicationName);
}

QString AppPaths::applicationSupportDir() {
    {
        QMutexLocker lock(&overrideMutex);
        if (!overrideDir.isEmpty()) {
            return overrideDir;
        }
    }
    // Built from the generic folder rather than AppLocalDataLocation so that the result does not
    // depend on whether the application names were set yet; on every desktop platform
    // AppLocalDataLocation is exactly this path once they are.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(organizationName + QLatin1Char('/') + applicationName);
}

void AppPaths::setApplicationSupportDirOverride(const QString& path) {
    QMutexLocker lock(&overrideMutex);
    overrideDir = path;
}
