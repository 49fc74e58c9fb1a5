/*
 * Locates the browser-engine plugin file named by the build info and loads it at most once per
 * process. The search walks the folders in order and loads the first file that exists. The result,
 * engine or null, is kept in a function-local static, so both the search and its warning happen
 * only on the first engine() call. Folders added after that first call are listed by
 * searchFolders() but never searched.
 */
#include "reader_web_engine_loader.h"

#include "core/build/build_info.h"
#include "core/utils/log_categories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

// Filled by addSearchFolder and appended by searchFolders after the two fixed folders.
QStringList& addedFolders() {
    static QStringList folders;
    return folders;
}

ReaderWebEngine* load() {
    const QString fileName = QString::fromUtf8(BuildInfo::readerEngineFileName());
    QStringList tried;
    for (const QString& folder : ReaderWebEngineLoader::searchFolders()) {
        const QString path = QDir(folder).filePath(fileName);
        // Missing files are collected so the final warning can list every path that was looked at.
        if (!QFileInfo::exists(path)) {
            tried.append(path);
            continue;
        }
        // The plugin stays loaded for the rest of the run: views made from it may outlive any
        // one reader.
        QPluginLoader loader(path);
        QObject* instance = loader.instance();
        auto* engine = qobject_cast<ReaderWebEngine*>(instance);
        // An existing file that is not a loadable ReaderWebEngine ends the search; later folders
        // are not tried.
        if (!engine) {
            qCWarning(lcReaderWebView).noquote()
                << "cannot load the web engine plugin" << path << ":" << loader.errorString();
            return nullptr;
        }
        return engine;
    }
    qCWarning(lcReaderWebView).noquote()
        << "no web engine plugin found; looked for" << tried.join(QStringLiteral(", "));
    return nullptr;
}

} // namespace

ReaderWebEngine* ReaderWebEngineLoader::engine() {
    // The static is initialized once, and a null result is cached too, so a failed load is neither
    // retried nor logged again.
    static ReaderWebEngine* const loaded = load();
    return loaded;
}

void ReaderWebEngineLoader::addSearchFolder(const QString& folder) {
    addedFolders().append(folder);
}

// For example, with the application in /opt/app, the order is /opt/app, then /opt/app joined with
// the installed-folder name, then each added folder in the order it was added.
QStringList ReaderWebEngineLoader::searchFolders() {
    const QString appFolder = QCoreApplication::applicationDirPath();
    QStringList folders{appFolder, QDir(appFolder).filePath(QString::fromUtf8(
                                       BuildInfo::readerEngineInstalledFolder()))};
    folders.append(addedFolders());
    return folders;
}
