// The baselines of the start-up benchmarks: a bare Qt Quick window with one text. Built twice:
// as is, and linking and initialising the web engine, which can then show a bare web view.
//
//   --quit-after-first-frame   report the first frame and end (cold start)
// Commands on standard input (web engine build): "open <url> <page>", "go <url> <page>"; each
// reports "tap" and then "drawn" when the page's colour is on screen; "close" drops the view.
// "quit" ends.
#include "baseline_protocol.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#ifdef BENCH_WITH_WEB_ENGINE
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#endif

int main(int argc, char** argv) {
    const long long started = BenchProtocol::steadyNs();
#ifdef BENCH_WITH_WEB_ENGINE
#ifdef Q_OS_UNIX
    // As the application does: no sandbox only when running as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
    QtWebEngineQuick::initialize();
#endif
    QGuiApplication app(argc, argv);
    const bool quitAfterFirstFrame =
        QCoreApplication::arguments().contains(QStringLiteral("--quit-after-first-frame"));
    BenchProtocol::report("started", started);

    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(R"(
import QtQuick
Window {
    width: 1280; height: 800; visible: true; color: "white"
    title: "Bare window"
    Text { anchors.centerIn: parent; text: "Tallowmere Books"; font.pixelSize: 32 }
})"));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [quitAfterFirstFrame] {
            BenchProtocol::report("first-frame");
            if (quitAfterFirstFrame) {
                QCoreApplication::quit();
            }
        },
        Qt::SingleShotConnection);

    QQuickItem* view = nullptr;
    BenchProtocol::readCommands(window, [&](const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "quit") {
            QCoreApplication::quit();
            return;
        }
#ifdef BENCH_WITH_WEB_ENGINE
        if (words.value(0) == "close" && view) {
            view->deleteLater();
            view = nullptr;
            return;
        }
        if (words.size() == 3 && (words[0] == "open" || words[0] == "go")) {
            const QUrl url(QString::fromUtf8(words[1]));
            const int page = words[2].toInt();
            BenchProtocol::report("tap");
            if (!view) {
                QQmlComponent component(&engine);
                component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtWebEngine
WebEngineView { anchors.fill: parent })"),
                                  QUrl());
                view = qobject_cast<QQuickItem*>(component.create());
                if (!view) {
                    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
                    QCoreApplication::exit(1);
                    return;
                }
                view->setParentItem(window->contentItem());
            }
            BenchProtocol::reportWhenShown(
                window, [&view] { return view; }, page, "drawn");
            view->setProperty("url", url);
        }
#else
        Q_UNUSED(view);
#endif
    });
    return QGuiApplication::exec();
}
