#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class ReducedMotionSource;

// The system's reduced-motion wish for QML; the application root passes it to the theme.
class MotionPreference : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)
public:
    explicit MotionPreference(ReducedMotionSource* source, QObject* parent = nullptr);
    static MotionPreference* create(QQmlEngine* engine, QJSEngine*);

    [[nodiscard]] bool reducedMotion() const;

Q_SIGNALS:
    void reducedMotionChanged();

private:
    QPointer<ReducedMotionSource> m_source;
};
