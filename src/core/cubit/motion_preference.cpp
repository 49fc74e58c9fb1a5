/*
 * Exposes the reduced-motion source to QML. Its changed signal is forwarded as
 * reducedMotionChanged, and the value reads false when there is no source.
 */
#include "core/cubit/motion_preference.h"

#include "core/di/service_registry.h"
#include "core/services/motion/reduced_motion_source.h"

MotionPreference::MotionPreference(ReducedMotionSource* source, QObject* parent)
    : QObject(parent)
    , m_source(source) {
    if (m_source) {
        connect(m_source, &ReducedMotionSource::changed, this,
                &MotionPreference::reducedMotionChanged);
    }
}

MotionPreference* MotionPreference::create(QQmlEngine* engine, QJSEngine*) {
    // The source is the registry's and lives for the process.
    return new MotionPreference(ServiceRegistry::instance().get<ReducedMotionSource>().get(),
                                engine);
}

bool MotionPreference::reducedMotion() const {
    // m_source is a QPointer, so a source that has been destroyed also reads as false instead of
    // being called through a dangling pointer.
    return m_source && m_source->reducedMotion();
}
