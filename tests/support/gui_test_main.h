#pragma once

#include <QGuiApplication>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// Screens may open the reader, whose web engine must be initialised before the application
// object exists. Under a root test account the engine cannot start its sandbox, so GUI tests run
// without it.
inline void prepareWebEngineForTests() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    QtWebEngineQuick::initialize();
}

// QTEST_MAIN for tests that show screens.
#define TALLOWMERE_GUI_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char** argv) {                                                              \
        prepareWebEngineForTests();                                                                \
        QGuiApplication app(argc, argv);                                                           \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
