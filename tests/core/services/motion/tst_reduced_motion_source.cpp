#include "core/services/motion/reduced_motion_source.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The desktop's settings portal, as far as the source asks it. Like older portals, Read answers
// a variant inside a variant.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    bool animations = true;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        reads << group + QLatin1Char('/') + key;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

public:
    QStringList reads;
};

} // namespace

// The system's reduced-motion setting, read from the settings portal on the test's own session
// bus (no display needed).
class TestReducedMotionSource : public QObject {
    Q_OBJECT
private:
    [[nodiscard]] static QDBusConnection bus() { return QDBusConnection::sessionBus(); }

private Q_SLOTS:
    void initTestCase() {
        if (!bus().isConnected()) {
            QSKIP("no session bus");
        }
        // The test session's bus is private; a desktop's own portal would answer for real.
        if (bus().interface()->isServiceRegistered(portalService)) {
            QSKIP("a real settings portal answers on this bus");
        }
    }

    void withoutAPortalMotionStaysOn() {
        SystemReducedMotionSource source;
        QTest::qWait(200);
        QVERIFY(!source.reducedMotion());
    }

    void followsTheDesktopsAnimationSetting() {
        FakeSettingsPortal portal;
        portal.animations = false;
        QVERIFY(bus().registerObject(portalPath, &portal,
                                     QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllSignals));
        QVERIFY(bus().registerService(portalService));

        SystemReducedMotionSource source;
        QTRY_VERIFY(source.reducedMotion());
        QCOMPARE(portal.reads, QStringList{interfaceNamespace + QLatin1Char('/') + animationsKey});

        // Turned back on while the application runs; other settings change nothing.
        QSignalSpy changes(&source, &ReducedMotionSource::changed);
        Q_EMIT portal.SettingChanged(interfaceNamespace, QStringLiteral("cursor-size"),
                                     QDBusVariant(QVariant(false)));
        Q_EMIT portal.SettingChanged(interfaceNamespace, animationsKey,
                                     QDBusVariant(QVariant(true)));
        QTRY_VERIFY(!source.reducedMotion());
        QCOMPARE(changes.count(), 1);

        bus().unregisterService(portalService);
        bus().unregisterObject(portalPath);
    }
};

QTEST_GUILESS_MAIN(TestReducedMotionSource)
#include "tst_reduced_motion_source.moc"
