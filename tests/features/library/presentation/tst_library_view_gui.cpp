#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_locator.h"
#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/theme/kit_setup.h"
#include "core/theme/toast_center.h"
#include "core/utils/app_paths.h"
#include "core/utils/window_setup.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/library/data/datasources/library_book_store.h"
#include "support/gui_test_main.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

// The library screen in the whole window, signed in as Mona against the local platform server.
class TestLibraryView : public QObject {
    Q_OBJECT

    std::unique_ptr<PlatformServerFixture> m_server;
    QTemporaryDir m_supportDir;
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    std::unique_ptr<QSignalSpy> m_toasts;

    void clickItem(QQuickItem* item) {
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (item->objectName() == name && item->isVisible()) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findIn(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    QQuickItem* findItem(const QString& name) const {
        return findIn(m_window->contentItem(), name);
    }
    static void collectTexts(QQuickItem* item, QStringList& texts) {
        if (!item->isVisible()) {
            return;
        }
        const QVariant text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty()) {
            texts.append(text.toString());
        }
        for (QQuickItem* child : item->childItems()) {
            collectTexts(child, texts);
        }
    }
    QStringList visibleTexts() const {
        QStringList texts;
        collectTexts(m_window->contentItem(), texts);
        return texts;
    }

    void saveScreenshots(const QString& name) {
        const QString folder = qEnvironmentVariable("TALLOWMERE_SCREENSHOTS");
        if (folder.isEmpty()) {
            return;
        }
        auto& registry = ServiceRegistry::instance();
        auto locale = registry.get<LocaleCubit>();
        auto theme = registry.get<ThemeCubit>();
        for (auto lang : {SupportedLocale::en, SupportedLocale::ar}) {
            for (auto pref : {AppThemePreference::light, AppThemePreference::dark}) {
                runTask(locale->setLocale(lang));
                runTask(theme->setTheme(pref));
                QTest::qWait(400);
                m_window->grabWindow().save(
                    QStringLiteral("%1/%2_%3_%4.png")
                        .arg(folder, name, SupportedLocales::name(lang),
                             pref == AppThemePreference::dark ? "dark" : "light"));
            }
        }
        runTask(locale->setLocale(SupportedLocale::en));
        runTask(theme->setTheme(AppThemePreference::light));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
        AppPaths::setApplicationSupportDirOverride(m_supportDir.path());
        KitSetup::loadFonts();
        m_storage = std::make_shared<InMemoryLocalStorageService>(
            QHash<QString, QString>{{"tallowmere.settings.locale", "en"}});
        auto storage = m_storage;
        ServiceLocatorOptions options;
        options.openLocalStorage =
            [storage]() -> QCoro::Task<std::shared_ptr<LocalStorageService>> { co_return storage; };
        options.apiBaseUrl = m_server->baseUrl().toString();
        options.secureStorage = std::make_shared<InMemorySecureTokenStorage>();
        runTask(setupServiceLocator(options));
        auto& registry = ServiceRegistry::instance();
        m_router = std::make_shared<AppRouter>(registry.get<CurrentSessionService>().get());
        registry.registerSingleton<AppRouter>(m_router);

        const auto signedIn = runTask(
            registry.get<LoginUseCase>()->call(UserRole::student, "mona.adel", "Mona@12345", true));
        QVERIFY(signedIn.isSuccess());
        registry.get<CurrentSessionService>()->setCurrentAccount(signedIn.data());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        configureMainWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        const int toastsType = qmlTypeId("Tallowmere.Kit", 1, 0, "Toasts");
        auto* toasts = m_engine->singletonInstance<ToastCenter*>(toastsType);
        QVERIFY(toasts);
        m_toasts = std::make_unique<QSignalSpy>(toasts, &ToastCenter::requested);
    }

    void cleanupTestCase() {
        m_engine.reset();
        libraryBookStore().clear();
        ServiceRegistry::instance().reset();
    }

    void showsTheSeededBooks() {
        m_router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_4") != nullptr, 10000);
        QTRY_COMPARE(findItem("libraryCount")->property("text").toString(),
                     QStringLiteral("4 books in your library"));
        const QStringList texts = visibleTexts();
        QVERIFY(texts.contains(QStringLiteral("The Nile Adventure")));
        QVERIFY(texts.contains(QStringLiteral("Numbers Around Us")));
        QVERIFY(texts.contains(QStringLiteral("All Books")));
        QVERIFY(texts.contains(QStringLiteral("Grade 3")));
        QVERIFY(texts.contains(QStringLiteral("Last synced just now")));
        QVERIFY(findItem("bookCard_7") == nullptr);
        saveScreenshots(QStringLiteral("library"));
    }

    void arabicCountUsesTheDualForm() {
        QCOMPARE(AppLocalizations::forLocale(SupportedLocale::ar)->libraryBooksCount(2),
                 QStringLiteral("كتابان في مكتبتك"));
        auto locale = ServiceRegistry::instance().get<LocaleCubit>();
        runTask(locale->setLocale(SupportedLocale::ar));
        QTRY_COMPARE(findItem("libraryCount")->property("text").toString(),
                     QStringLiteral("4 كتب في مكتبتك"));
        runTask(locale->setLocale(SupportedLocale::en));
    }

    void downloadingABookShowsItsJourneyAndThenOpensIt() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("bookCard_2") != nullptr);
        QQuickItem* card = findItem("bookCard_2");
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(visibleTexts().contains(QStringLiteral("Downloaded")), 20000);
        card = findItem("bookCard_2");
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
        QTRY_COMPARE(m_router->location(), Routes::readerPath(QStringLiteral("2")));
        m_router->pop();

        // Removing asks first; the card then offers the download again.
        QTRY_VERIFY(findItem("bookDeleteButton") != nullptr);
        clickItem(findItem("bookDeleteButton"));
        QTRY_VERIFY(findItem("removeDownloadConfirm") != nullptr);
        saveScreenshots(QStringLiteral("library_remove"));
        clickItem(findItem("removeDownloadConfirm"));
        QTRY_VERIFY(findItem("bookDeleteButton") == nullptr);
        QVERIFY(!visibleTexts().contains(QStringLiteral("Downloaded")));
    }

    void anAccessCodeAddsABook() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("libraryAddCode") != nullptr);
        clickItem(findItem("libraryAddCode"));
        QTRY_VERIFY(findItem("accessCodeField") != nullptr);
        QQuickItem* unlock = findItem("accessCodeUnlock");
        QVERIFY(!unlock->property("hasAction").toBool());
        findItem("accessCodeField")->setProperty("text", QStringLiteral(" tmb-engl-5555 "));
        QTRY_VERIFY(unlock->property("hasAction").toBool());
        saveScreenshots(QStringLiteral("library_code"));
        m_toasts->clear();
        clickItem(unlock);
        QTRY_VERIFY_WITH_TIMEOUT(!m_toasts->isEmpty(), 10000);
        QCOMPARE(m_toasts->first().at(0).toString(), QStringLiteral("success"));
        QCOMPARE(m_toasts->first().at(1).toString(),
                 QStringLiteral("\"English Words Every Day\" added to your library!"));
        QTRY_VERIFY(findItem("bookCard_5") != nullptr);
        QTRY_COMPARE(findItem("libraryCount")->property("text").toString(),
                     QStringLiteral("5 books in your library"));
    }

    void aRunningDownloadShowsItsJourneyAndAnUnavailableBookItsDialog() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("bookCard_1") != nullptr);
        auto downloads = ServiceRegistry::instance().get<BookAssetDownloadService>();
        BookDownloadUpdate update;
        update.bookId = QStringLiteral("1");
        update.userId = QStringLiteral("1");
        update.progress = 0.42;
        update.stage = BookDownloadStage::extracting;
        update.downloadedBytes = 3 * 1048576;
        Q_EMIT downloads->updated(update);
        QTRY_VERIFY(findItem("bookDownloadJourney") != nullptr);
        QTRY_VERIFY(visibleTexts().contains(QStringLiteral("Extracting book")));
        saveScreenshots(QStringLiteral("library_downloading"));

        // Two books turning unavailable at once show one dialog.
        update.phase = BookDownloadPhase::failed;
        update.contentUnavailable = true;
        Q_EMIT downloads->updated(update);
        update.bookId = QStringLiteral("3");
        Q_EMIT downloads->updated(update);
        QTRY_VERIFY(
            visibleTexts().contains(QStringLiteral("This book has no data available right now.")));
        QCOMPARE(visibleTexts().count(QStringLiteral("This book has no data available right now.")),
                 1);
        QVERIFY(visibleTexts().contains(QStringLiteral("Content unavailable")));
        saveScreenshots(QStringLiteral("library_unavailable"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(
            !visibleTexts().contains(QStringLiteral("This book has no data available right now.")));
    }

    void searchWithoutMatchesKeepsTheCount() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("librarySearch") != nullptr);
        QQuickItem* search = findItem("librarySearch");
        QQuickItem* input = nullptr;
        for (QQuickItem* child : search->findChildren<QQuickItem*>()) {
            if (child->inherits("QQuickTextInput")) {
                input = child;
            }
        }
        QVERIFY(input);
        const QString count = findItem("libraryCount")->property("text").toString();
        input->forceActiveFocus();
        for (char c : {'z', 'z', 'z'}) {
            QTest::keyClick(m_window, c);
        }
        QTRY_VERIFY(findItem("libraryNoMatch") != nullptr);
        QCOMPARE(findItem("libraryCount")->property("text").toString(), count);
        saveScreenshots(QStringLiteral("library_nomatch"));
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestLibraryView)
#include "tst_library_view_gui.moc"
