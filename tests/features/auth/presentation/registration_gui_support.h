/*
 * Opens the full application window against the local platform server through WindowTestRig and
 * gives the account-screen tests helpers to find items, click, type and read the toast. The device
 * always reports no network connection, while the reachability check answers from the shared
 * online flag, which a test can flip at any time. If the window fails to open, app stays null and
 * isReady is false; every other accessor dereferences app and needs isReady first.
 */
#pragma once

#include "core/router/app_router.h"
#include "core/services/connectivity/network_status_source.h"
#include "support/app_window_fixture.h"
#include "support/platform_server_fixture.h"
#include "support/window_test_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The whole window against the local platform server, with what the account screens' tests do
// in it: find items, click, type and read the toast. The test says whether the server counts as
// reachable.
class AccountScreensHarness {
public:
    explicit AccountScreensHarness(QStringList serverArgs = {}) {
        m_rig = std::make_unique<WindowTestRig>(std::move(serverArgs));
        ServiceLocatorOptions options = m_rig->options();
        options.networkStatus = std::make_shared<FakeNetworkStatusSource>(
            QList{NetworkStatusSource::ConnectionKind::none});
        // The lambda holds its own copy of the shared flag, which already exists because member
        // initialisers run before the constructor body, so it sees later changes.
        options.reachabilityCheck = [online = online]() -> QCoro::Task<bool> { co_return *online; };
        if (m_rig->open(std::move(options))) {
            app = m_rig->app();
        }
    }

    [[nodiscard]] bool isReady() const { return app != nullptr; }
    [[nodiscard]] AppRouter* router() const { return app->router(); }
    [[nodiscard]] QQuickWindow* window() const { return app->window(); }
    [[nodiscard]] PlatformServerFixture& server() const { return m_rig->server(); }

    [[nodiscard]] QQuickItem* find(const char* name) const {
        return app->findItem(QLatin1String(name), true);
    }
    void click(QQuickItem* item) const { app->click(item); }
    void screenshots(const QString& name) const { app->saveScreenshots(name, SupportedLocale::en); }

    // The text input inside an AppTextFormField (or one of its wrappers).
    [[nodiscard]] static QQuickItem* inputOf(QQuickItem* field) {
        if (!field) {
            return nullptr;
        }
        // Looks first for a field property, then for an input property and recurses into that, and
        // otherwise takes the item itself.
        if (auto* input = field->property("field").value<QQuickItem*>()) {
            return input;
        }
        if (auto* wrapped = field->property("input").value<QQuickItem*>()) {
            return inputOf(wrapped);
        }
        return field;
    }
    // Focuses the field, selects what it holds and types over it.
    void typeInto(QQuickItem* field, const QString& text) const {
        QQuickItem* input = inputOf(field);
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        // Ctrl+A selects the old text so the first key replaces it; for empty text a Backspace
        // deletes the selection instead.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) {
            QTest::keyClick(window(), Qt::Key_Backspace);
        }
        for (const QChar c : text) {
            // Each character is sent as its Latin-1 key.
            QTest::keyClick(window(), c.toLatin1());
        }
    }
    void typeInto(const char* name, const QString& text) const {
        QQuickItem* field = find(name);
        // On a missing item the test fails here with the item's name as the message.
        QVERIFY2(field, name);
        typeInto(field, text);
    }
    void key(Qt::Key key) const { QTest::keyClick(window(), key); }

    // The window's toast host (the item that shows Toasts' messages).
    [[nodiscard]] QQuickItem* toast() const { return findToast(window()->contentItem()); }
    [[nodiscard]] QString toastText() const {
        QQuickItem* host = toast();
        // A hidden toast reads as empty text even if a message is still set.
        return host && host->property("shown").toBool()
                   ? host->property("currentMessage").toString()
                   : QString();
    }
    void dismissToast() const {
        if (QQuickItem* host = toast()) {
            QMetaObject::invokeMethod(host, "dismiss");
        }
    }

    std::shared_ptr<bool> online = std::make_shared<bool>(true);
    AppWindowFixture* app = nullptr;

private:
    // Depth-first: the first item, starting with the root, that declares a currentMessage property
    // is taken as the host.
    static QQuickItem* findToast(QQuickItem* item) {
        if (item->metaObject()->indexOfProperty("currentMessage") >= 0) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findToast(child)) {
                return found;
            }
        }
        return nullptr;
    }

    std::unique_ptr<WindowTestRig> m_rig;
};
