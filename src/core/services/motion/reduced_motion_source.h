#pragma once

#include <QObject>

#ifdef TALLOWMERE_HAS_DBUS
#include <QDBusVariant>
#endif

// Whether the system asks applications to keep motion to a minimum. Qt has no call for it, so
// each platform's setting is read here; when it cannot be read, motion stays on.
class ReducedMotionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool reducedMotion() const { return m_reduced; }

Q_SIGNALS:
    void changed();

protected:
    void setReducedMotion(bool reduced);

private:
    bool m_reduced = false;
};

// A value a test (or a platform without the setting) decides.
class FixedReducedMotionSource : public ReducedMotionSource {
    Q_OBJECT
public:
    explicit FixedReducedMotionSource(bool reduced = false, QObject* parent = nullptr);
    void set(bool reduced) { setReducedMotion(reduced); }
};

// Windows: "show animations in Windows" (SPI_GETCLIENTAREAANIMATION), read once. Linux: the
// desktop's org.gnome.desktop.interface enable-animations through the settings portal, read
// without blocking and followed while the program runs.
class SystemReducedMotionSource : public ReducedMotionSource {
    Q_OBJECT
public:
    explicit SystemReducedMotionSource(QObject* parent = nullptr);

private:
    void readPortal();

#ifdef TALLOWMERE_HAS_DBUS
private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
#endif
};
