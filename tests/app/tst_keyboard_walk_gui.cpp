#include "core/cubit/locale_cubit.h"
#include "core/di/service_registry.h"
#include "core/enums/user_role.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "features/library/presentation/library_screen_support.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Every screen walked as a keyboard and screen-reader user would, in both languages: each control
// a screen reader offers has a name and is reached with Tab, in reading order; dialogs keep the
// focus and close with Escape; a running download is announced in steps. (The arrow keys between
// cards are walked by an end-to-end journey.)
class TestKeyboardWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestRig> m_rig;
    AppWindowFixture* m_app = nullptr;
    AppRouter* m_router = nullptr;
    QQuickWindow* m_window = nullptr;
    bool m_signedIn = false;

    [[nodiscard]] QQuickItem* findItem(const QString& name) const {
        return m_app->findItem(name, true);
    }
    static void setLocale(SupportedLocale locale) {
        runTask(ServiceRegistry::instance().get<LocaleCubit>()->setLocale(locale));
    }
    [[nodiscard]] QQuickItem* focused() const { return m_window->activeFocusItem(); }
    [[nodiscard]] static int indexIn(const QList<QQuickItem*>& walk, QQuickItem* control) {
        for (int i = 0; i < walk.size(); ++i) {
            if (walk[i] == control || control->isAncestorOf(walk[i])) {
                return i;
            }
        }
        return -1;
    }
    [[nodiscard]] static QString nameOf(QQuickItem* item) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        return node ? node->text(QAccessible::Name) : QString();
    }

    // Waits for the screen's marker, then checks it in English and Arabic.
    void walkScreen(const QString& marker) {
        QTRY_VERIFY_WITH_TIMEOUT(findItem(marker) != nullptr, 10000);
        for (auto locale : {SupportedLocale::en, SupportedLocale::ar}) {
            setLocale(locale);
            QTest::qWait(100);
            const QStringList unnamed = m_app->unnamedControls();
            QVERIFY2(unnamed.isEmpty(), qPrintable(marker + QStringLiteral(": unnamed ") +
                                                   unnamed.join(QLatin1String(", "))));
            const QList<QQuickItem*> walk = m_app->tabWalk();
            QVERIFY2(walk.size() > 1, qPrintable(marker + QStringLiteral(": Tab goes nowhere")));
            const QStringList unreachable = m_app->unreachableControls(walk);
            QVERIFY2(unreachable.isEmpty(),
                     qPrintable(marker + QStringLiteral(" (") + SupportedLocales::name(locale) +
                                QStringLiteral("): Tab misses ") +
                                unreachable.join(QLatin1String(", "))));
        }
        setLocale(SupportedLocale::en);
    }

    void ensureSignedIn() {
        if (!m_signedIn) {
            m_signedIn = WindowTestRig::signIn(SeededAccounts::mona);
        }
        QVERIFY(m_signedIn);
    }

    // The controls' places in a walk, in the order given; each must be reached.
    void verifyReadingOrder(const QList<QQuickItem*>& walk, const QStringList& names,
                            const QString& where) {
        QStringList steps;
        for (QQuickItem* step : walk) {
            steps << step->objectName() + QLatin1Char('/') +
                         QString::fromLatin1(step->metaObject()->className());
        }
        const QString walked =
            QStringLiteral(" (Tab: ") + steps.join(QLatin1String(", ")) + QLatin1Char(')');
        QList<int> order;
        for (const QString& name : names) {
            QQuickItem* control = findItem(name);
            QVERIFY2(control, qPrintable(where + QStringLiteral(": no ") + name));
            // A control that cannot be used now (Previous on the first page) is rightly skipped.
            if (!control->isEnabled()) {
                continue;
            }
            order << indexIn(walk, control);
            QVERIFY2(order.last() >= 0,
                     qPrintable(where + QStringLiteral(": Tab misses ") + name + walked));
        }
        QVERIFY2(std::is_sorted(order.begin(), order.end()),
                 qPrintable(where + QStringLiteral(": out of reading order") + walked));
    }

    // Opens a dialog with Enter on the control that opens it, as a keyboard user would, in both
    // languages: the focus goes into the dialog and stays there, Tab reaches every control in it,
    // each is named, and Escape closes it with the focus back on the screen.
    void walkDialog(const QString& opener, const QString& inside) {
        for (auto locale : {SupportedLocale::en, SupportedLocale::ar}) {
            setLocale(locale);
            const QString where =
                inside + QStringLiteral(" (") + SupportedLocales::name(locale) + QLatin1Char(')');
            QTRY_VERIFY(findItem(opener) != nullptr);
            findItem(opener)->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_VERIFY2(findItem(inside) != nullptr, qPrintable(where));
            QQuickItem* layer = m_app->overlay();
            QVERIFY(layer);
            QTRY_VERIFY2(focused() && layer->isAncestorOf(focused()),
                         qPrintable(where + QStringLiteral(": the focus is not in the dialog")));
            const QStringList unnamed = m_app->unnamedControls();
            QVERIFY2(unnamed.isEmpty(), qPrintable(where + QStringLiteral(": unnamed ") +
                                                   unnamed.join(QLatin1String(", "))));
            const QList<QQuickItem*> walk = m_app->tabWalk();
            QVERIFY2(walk.size() > 1, qPrintable(where + QStringLiteral(": Tab goes nowhere")));
            for (QQuickItem* step : walk) {
                QVERIFY2(layer->isAncestorOf(step),
                         qPrintable(where + QStringLiteral(": Tab leaves the dialog for ") +
                                    step->objectName()));
            }
            const QStringList unreachable = m_app->unreachableControls(walk, layer);
            QVERIFY2(unreachable.isEmpty(), qPrintable(where + QStringLiteral(": Tab misses ") +
                                                       unreachable.join(QLatin1String(", "))));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY2(findItem(inside) == nullptr,
                         qPrintable(where + QStringLiteral(": Escape leaves it open")));
            QTRY_VERIFY2(focused() && !layer->isAncestorOf(focused()),
                         qPrintable(where + QStringLiteral(": the focus stays in the overlay")));
        }
        setLocale(SupportedLocale::en);
    }

private Q_SLOTS:
    void initTestCase() {
        m_rig = std::make_unique<WindowTestRig>();
        QVERIFY(m_rig->open());
        m_app = m_rig->app();
        m_router = m_app->router();
        m_window = m_app->window();
    }

    // A failed check must not leave the next test in Arabic.
    void cleanup() { setLocale(SupportedLocale::en); }

    void cleanupTestCase() { m_rig.reset(); }

    void signedOutScreensAreNamedAndReachable() {
        m_router->go(Routes::welcome);
        walkScreen(QStringLiteral("welcomeView"));
        m_router->go(Routes::loginPath(UserRole::student));
        walkScreen(QStringLiteral("loginView"));
        m_router->go(Routes::forgotPasswordPath(UserRole::student));
        walkScreen(QStringLiteral("forgotPasswordView"));
        m_router->go(Routes::registerPath(UserRole::student));
        walkScreen(QStringLiteral("registrationView"));
    }

    // The sign-in form is walked in reading order, which a right-to-left layout keeps.
    void theSignInFormIsWalkedInReadingOrder() {
        for (auto locale : {SupportedLocale::en, SupportedLocale::ar}) {
            setLocale(locale);
            m_router->go(Routes::loginPath(UserRole::student));
            QTRY_VERIFY(findItem(QStringLiteral("signInButton")) != nullptr);
            // From the back button, which comes before the form.
            findItem(QStringLiteral("loginBackButton"))->forceActiveFocus(Qt::TabFocusReason);
            const QList<QQuickItem*> walk = m_app->tabWalk();
            QList<int> order;
            for (const char* name : {"identifierField", "passwordField", "rememberMeBox",
                                     "forgotPasswordLink", "signInButton"}) {
                QQuickItem* control = findItem(QString::fromLatin1(name));
                QVERIFY2(control, name);
                order << indexIn(walk, control);
                QVERIFY2(order.last() >= 0, name);
            }
            QVERIFY2(std::is_sorted(order.begin(), order.end()),
                     qPrintable(SupportedLocales::name(locale)));
            // Space ticks the box the focus is on, as it would a standard check box.
            QQuickItem* remember = findItem(QStringLiteral("rememberMeBox"));
            while (focused() != remember) {
                QTest::keyClick(m_window, Qt::Key_Tab);
            }
            const bool before = remember->property("checked").toBool();
            QTest::keyClick(m_window, Qt::Key_Space);
            QCOMPARE(remember->property("checked").toBool(), !before);
        }
        setLocale(SupportedLocale::en);
    }

    void signedInScreensAreNamedAndReachable() {
        ensureSignedIn();
        m_router->go(Routes::home);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("bookCard_1")) != nullptr, 10000);
        walkScreen(QStringLiteral("bookCard_1"));
        m_router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("bookCard_4")) != nullptr, 10000);
        walkScreen(QStringLiteral("bookCard_4"));
    }

    // A screen reader hears the journey box change at each stage and tenth of the way, and
    // otherwise at most every two seconds, not on every one of the many progress updates.
    void aRunningDownloadIsAnnouncedInSteps() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem(QStringLiteral("bookCard_1")) != nullptr);
        auto downloads = ServiceRegistry::instance().get<BookAssetDownloadService>();
        BookDownloadUpdate update;
        update.bookId = QStringLiteral("1");
        update.userId = QStringLiteral("1");
        update.stage = BookDownloadStage::downloading;
        update.totalBytes = 10 * 1048576;
        const auto send = [&](double progress, BookDownloadStage stage) {
            update.progress = progress;
            update.stage = stage;
            update.downloadedBytes = static_cast<qint64>(progress * update.totalBytes);
            Q_EMIT downloads->updated(update);
        };
        send(0.42, BookDownloadStage::downloading);
        QTRY_VERIFY(findItem(QStringLiteral("bookDownloadJourney")) != nullptr);
        QQuickItem* journey = findItem(QStringLiteral("bookDownloadJourney"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(journey);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::StatusBar);
        QTRY_VERIFY(nameOf(journey).startsWith(QStringLiteral("Downloading, 42")));

        send(0.45, BookDownloadStage::downloading);
        QTest::qWait(200);
        QVERIFY2(nameOf(journey).startsWith(QStringLiteral("Downloading, 42")),
                 qPrintable(nameOf(journey)));
        send(0.51, BookDownloadStage::downloading);
        QTRY_VERIFY(nameOf(journey).startsWith(QStringLiteral("Downloading, 51")));
        send(0.53, BookDownloadStage::downloading);
        QTest::qWait(200);
        QVERIFY(nameOf(journey).startsWith(QStringLiteral("Downloading, 51")));
        // The last value is still said, once the two seconds are over.
        QTRY_VERIFY_WITH_TIMEOUT(nameOf(journey).startsWith(QStringLiteral("Downloading, 53")),
                                 4000);
        send(0.54, BookDownloadStage::extracting);
        QTRY_VERIFY(nameOf(journey).startsWith(QStringLiteral("Extracting book, 54")));

        update.phase = BookDownloadPhase::failed;
        Q_EMIT downloads->updated(update);
        QTRY_VERIFY(findItem(QStringLiteral("bookDownloadJourney")) == nullptr);
    }

    // The profile, its avatar, theme, language and sign-out dialogs, and the edit screen.
    void profileScreensAreNamedAndReachable() {
        ensureSignedIn();
        m_router->go(Routes::profile);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("profileFullName")) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("profileFieldLoading_school")) == nullptr,
                                 10000);
        walkScreen(QStringLiteral("profileFullName"));
        for (auto locale : {SupportedLocale::en, SupportedLocale::ar}) {
            setLocale(locale);
            findItem(QStringLiteral("profileAvatarButton"))->forceActiveFocus(Qt::TabFocusReason);
            verifyReadingOrder(
                m_app->tabWalk(),
                {QStringLiteral("profileEditButton"), QStringLiteral("profileSignOutButton"),
                 QStringLiteral("profileLanguageRow"), QStringLiteral("profileThemeRow")},
                QStringLiteral("profile ") + SupportedLocales::name(locale));
        }
        setLocale(SupportedLocale::en);
        walkDialog(QStringLiteral("profileAvatarButton"), QStringLiteral("avatarDialogCancel"));
        walkDialog(QStringLiteral("profileThemeRow"), QStringLiteral("themeOption_cancel"));
        walkDialog(QStringLiteral("profileLanguageRow"), QStringLiteral("languageOption_cancel"));
        walkDialog(QStringLiteral("profileSignOutButton"), QStringLiteral("dialogConfirm"));

        m_router->push(QStringLiteral("/profile/edit"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("editSaveButton")) != nullptr, 10000);
        walkScreen(QStringLiteral("editSaveButton"));
        for (auto locale : {SupportedLocale::en, SupportedLocale::ar}) {
            setLocale(locale);
            findItem(QStringLiteral("editNameField"))->forceActiveFocus(Qt::TabFocusReason);
            QList<QQuickItem*> walk{focused()};
            walk << m_app->tabWalk();
            verifyReadingOrder(
                walk,
                {QStringLiteral("editNameField"), QStringLiteral("editUsernameField"),
                 QStringLiteral("editEmailField"), QStringLiteral("editOldPasswordField"),
                 QStringLiteral("editNewPasswordField"), QStringLiteral("editConfirmPasswordField"),
                 QStringLiteral("editSaveButton")},
                QStringLiteral("edit profile ") + SupportedLocales::name(locale));
        }
        setLocale(SupportedLocale::en);
        m_router->pop();
        QTRY_COMPARE(m_router->location(), QString(Routes::profile));
    }

    // The reader with a downloaded book, its web view running: the toolbar in reading order, in
    // both languages; the web view's page takes the focus and gives it back.
    void theReaderIsNamedAndReachable() {
        ensureSignedIn();
        m_router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("bookCard_2")) != nullptr, 10000);
        if (!LibraryScreen::visibleTexts(m_window->contentItem())
                 .contains(QStringLiteral("Downloaded"))) {
            m_app->click(findItem(QStringLiteral("bookCard_2")));
            QTRY_VERIFY_WITH_TIMEOUT(LibraryScreen::visibleTexts(m_window->contentItem())
                                         .contains(QStringLiteral("Downloaded")),
                                     30000);
        }
        // Opened over the library, as a card opens it, so that its back button has a way back.
        m_router->push(Routes::readerPath(QStringLiteral("2")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("readerPageLabel")) != nullptr &&
                                     findItem(QStringLiteral("readerPageLabel"))
                                         ->property("text")
                                         .toString()
                                         .startsWith(QStringLiteral("Page ")),
                                 60000);
        // The walk starts on the toolbar: a Tab inside the page is the web engine's, which
        // answers after the key press returns.
        for (auto locale : {SupportedLocale::en, SupportedLocale::ar}) {
            setLocale(locale);
            const QString where = QStringLiteral("reader ") + SupportedLocales::name(locale);
            const QStringList unnamed = m_app->unnamedControls();
            QVERIFY2(unnamed.isEmpty(), qPrintable(where + QStringLiteral(": unnamed ") +
                                                   unnamed.join(QLatin1String(", "))));
            findItem(QStringLiteral("readerLibraryButton"))->forceActiveFocus(Qt::TabFocusReason);
            QList<QQuickItem*> walk{focused()};
            walk << m_app->tabWalk();
            const QStringList unreachable = m_app->unreachableControls(walk);
            QVERIFY2(unreachable.isEmpty(), qPrintable(where + QStringLiteral(": Tab misses ") +
                                                       unreachable.join(QLatin1String(", "))));
            verifyReadingOrder(
                walk,
                {QStringLiteral("readerLibraryButton"), QStringLiteral("readerPreviousPage"),
                 QStringLiteral("readerNextPage"), QStringLiteral("readerContentsButton"),
                 QStringLiteral("readerZoomOut"), QStringLiteral("readerZoomIn"),
                 QStringLiteral("readerFitToWidth"), QStringLiteral("readerSaveButton"),
                 QStringLiteral("readerFullscreen")},
                where);
        }
        // The page gives the focus back: Tab from it reaches the toolbar again.
        QQuickItem* page = LibraryScreen::findBelow(m_window->contentItem(), [](QQuickItem* item) {
            return item->inherits("QQuickWebEngineView");
        });
        QVERIFY(page);
        page->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY2_WITH_TIMEOUT(focused() && focused() != page && !page->isAncestorOf(focused()),
                                  "Tab stays in the page", 10000);
        setLocale(SupportedLocale::en);
        // Enter on the back button leaves the reader.
        findItem(QStringLiteral("readerLibraryButton"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        // The reader saves the position before it goes.
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QString(Routes::library), 20000);
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestKeyboardWalk)
#include "tst_keyboard_walk_gui.moc"
