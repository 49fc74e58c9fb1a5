/*
 * Reports whether the desktop asks for reduced motion, taken as the inverse of the platform's
 * animations-enabled setting. The base keeps the flag and emits changed only when it flips, and
 * the fixed source sets the flag directly. The system source reads the Windows parameter once, or
 * asks the settings portal over D-Bus and then follows its change signal. A value that cannot be
 * read, or that is not a boolean, leaves the flag as it was.
 */
#include "core/services/motion/reduced_motion_source.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifdef TALLOWMERE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace {

#ifdef TALLOWMERE_HAS_DBUS
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Read answers a variant inside a variant on older portals, ReadOne a plain one.
QVariant unwrap(QVariant value) {
    // Peels nested D-Bus variants until a plain value remains, whatever the depth of the portal's
    // answer.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}
#endif

} // namespace

void ReducedMotionSource::setReducedMotion(bool reduced) {
    // Equal values are dropped, so a fixed source built with false emits nothing.
    if (reduced == m_reduced) {
        return;
    }
    m_reduced = reduced;
    Q_EMIT changed();
}

FixedReducedMotionSource::FixedReducedMotionSource(bool reduced, QObject* parent)
    : ReducedMotionSource(parent) {
    setReducedMotion(reduced);
}

SystemReducedMotionSource::SystemReducedMotionSource(QObject* parent)
    : ReducedMotionSource(parent) {
#ifdef Q_OS_WIN
    BOOL animations = TRUE;
    // If the call fails, the flag keeps its default of false.
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) {
        setReducedMotion(!animations);
    }
#else
    readPortal();
#endif
}

void SystemReducedMotionSource::readPortal() {
#ifdef TALLOWMERE_HAS_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // Subscribed before the read is sent, so changes made while the read is pending are also seen.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << interfaceNamespace << animationsKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                // The watcher is parented to this and freed on a later loop pass after its answer.
                call->deleteLater();
                const QDBusPendingReply<QVariant> reply = *call;
                if (reply.isError()) {
                    return; // no portal, or no such setting: motion stays on
                }
                const QVariant value = unwrap(reply.value());
                if (value.typeId() == QMetaType::Bool) {
                    setReducedMotion(!value.toBool());
                }
            });
#endif
}

#ifdef TALLOWMERE_HAS_DBUS
void SystemReducedMotionSource::onSettingChanged(const QString& group, const QString& key,
                                                 const QDBusVariant& value) {
    // The signal carries any setting's change; only this group and key are used.
    if (group != interfaceNamespace || key != animationsKey) {
        return;
    }
    const QVariant setting = unwrap(value.variant());
    if (setting.typeId() == QMetaType::Bool) {
        setReducedMotion(!setting.toBool());
    }
}
#endif
