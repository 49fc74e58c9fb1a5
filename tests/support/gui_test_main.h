#pragma once

#include "core/di/app_startup.h"
#include "features/reader/presentation/reader_web_engine_loader.h"

#include <QGuiApplication>
#include <QTest>

// Screens may open the reader, whose web engine needs the program's process settings before the
// application object exists, and its plugin from the build tree. Under a root test account the
// engine cannot start its sandbox, so GUI tests run without it.
inline void prepareWebEngineForTests() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    AppStartup::prepareProcess();
    ReaderWebEngineLoader::addSearchFolder(QStringLiteral(TALLOWMERE_READER_ENGINE_DIR));
}

// QTEST_MAIN for tests that show screens.
#define TALLOWMERE_GUI_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char** argv) {                                                              \
        prepareWebEngineForTests();                                                                \
        QGuiApplication app(argc, argv);                                                           \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
