#pragma once

#include "reader_web_engine.h"

#include <QString>
#include <QStringList>

// Finds and loads the browser-engine plugin on first use; later calls return the same engine.
// It is looked for beside the executable, then in the installed library folder, then in folders
// the process added (the build tree's tests and benches).
namespace ReaderWebEngineLoader {

// The loaded engine, or null (the reason is logged once).
ReaderWebEngine* engine();

// Where else to look, before the first engine() call.
void addSearchFolder(const QString& folder);

// The folders engine() looks in, in order.
QStringList searchFolders();

} // namespace ReaderWebEngineLoader
