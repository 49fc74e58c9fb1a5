/*
 * Implements the reader's engine interface on the browser engine's Qt Quick API. createProfile
 * makes an off-the-record profile and gives it an interceptor that blocks every request the
 * supplied filter refuses. It then inserts each document script into the profile's userScripts
 * collection through a meta-object call. If the collection is missing or any insert fails, the
 * half-built profile is deleted and null is returned. The caller then owns the profile through the
 * parent it passed.
 */
#include "reader_web_engine_plugin.h"

#include <QMetaObject>
#include <QQuickWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

class FilteringInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    FilteringInterceptor(ReaderWebEngine::RequestFilter filter, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_filter(std::move(filter)) {}

    // An empty filter blocks every request, not none.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!m_filter || !m_filter(info.requestUrl())) {
            info.block(true);
        }
    }

private:
    ReaderWebEngine::RequestFilter m_filter;
};

// Injected at document creation into the page's main world and into every subframe, so the scripts
// run before the page's own and can share globals with it.
QWebEngineScript documentScript(const ReaderWebEngine::DocumentScript& source) {
    QWebEngineScript script;
    script.setName(source.name);
    script.setSourceCode(source.source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace

QString ReaderWebEnginePlugin::chromiumVersion() const {
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

QObject* ReaderWebEnginePlugin::createProfile(const QList<DocumentScript>& scripts,
                                              RequestFilter filter, QObject* parent) {
    // The profile is parented to the caller's object. The interceptor is parented to the profile,
    // so it lives exactly as long as the profile.
    auto* profile = new QQuickWebEngineProfile(parent);
    profile->setOffTheRecord(true);
    profile->setUrlRequestInterceptor(new FilteringInterceptor(std::move(filter), profile));
    // Downloads that are not accepted in the signal's handler are cancelled by the engine.
    auto* collection = profile->property("userScripts").value<QObject*>();
    // With an empty script list the loop never runs, so a profile is returned even if it has no
    // userScripts collection.
    for (const DocumentScript& script : scripts) {
        if (!collection ||
            !QMetaObject::invokeMethod(collection, "insert",
                                       Q_ARG(QWebEngineScript, documentScript(script)))) {
            // Deleting the profile also deletes its child interceptor.
            delete profile;
            return nullptr;
        }
    }
    return profile;
}
