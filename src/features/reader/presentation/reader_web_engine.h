#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

// What the reader needs from the browser engine's own libraries. They hold a large share of the
// program's start-up time and memory, so they live in a plugin loaded when the first book opens
// (see ReaderWebEngineLoader); everything else talks to the view through QML and plain QObjects.
class ReaderWebEngine {
public:
    // A script run in every document (and frame) as it is created, in the page's own world.
    struct DocumentScript {
        QString name;
        QString source;
    };
    // Asked for every request a page makes; false refuses it.
    using RequestFilter = std::function<bool(const QUrl&)>;

    ReaderWebEngine() = default;
    ReaderWebEngine(const ReaderWebEngine&) = delete;
    ReaderWebEngine& operator=(const ReaderWebEngine&) = delete;
    ReaderWebEngine(ReaderWebEngine&&) = delete;
    ReaderWebEngine& operator=(ReaderWebEngine&&) = delete;
    virtual ~ReaderWebEngine() = default;

    // The engine's Chromium version.
    [[nodiscard]] virtual QString chromiumVersion() const = 0;
    // An off-the-record profile for a web view's `profile`: nothing a book does outlives it.
    // Null when the engine refuses the scripts.
    virtual QObject* createProfile(const QList<DocumentScript>& scripts, RequestFilter filter,
                                   QObject* parent) = 0;
};

#define ReaderWebEngine_iid "com.tallowmere.books.ReaderWebEngine/1"
Q_DECLARE_INTERFACE(ReaderWebEngine, ReaderWebEngine_iid)
