/*
 * Drives the library screen in one application window that initTestCase opens once for the whole
 * class, signed in to a seeded account against the local platform server. Every test shares that
 * window, its router and one toast spy, so each test routes to the library and waits for its cards
 * before acting. Items are found by object name, taps are fixture clicks or mouse events at scene
 * points, and results are read from visible texts, item properties, the screen's LibraryCubitHost
 * or recorded toasts. Slots run in declaration order and state carries over between them:
 * showsTheSeededBooks expects four books, anAccessCodeAddsABook adds a fifth, and the locale tests
 * switch back to English.
 */
#include "core/cubit/locale_cubit.h"
#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/theme/toast_center.h"
#include "features/library/presentation/cubit/library_cubit_host.h"
#include "library_screen_support.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QColor>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// The library screen in the whole window, signed in as Mona against the local platform server.
class TestLibraryView : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestRig> m_rig;
    AppWindowFixture* m_app = nullptr;
    AppRouter* m_router = nullptr;
    QQuickWindow* m_window = nullptr;
    // Records each ToastCenter::requested emission; the access-code test reads argument 0 as the
    // toast's kind and argument 1 as its text.
    std::unique_ptr<QSignalSpy> m_toasts;

    [[nodiscard]] QQuickItem* findItem(const QString& name) const {
        return m_app->findItem(name, true);
    }
    void clickItem(QQuickItem* item) const { m_app->click(item); }
    // A book card's tap area, above its status row and delete button.
    void tapCard(QQuickItem* card) const {
        // The click is at half the width and a third of the height, mapped into the scene; a
        // 200×300 card is hit at (100, 100) in its own coordinates.
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
    }
    [[nodiscard]] QStringList visibleTexts() const {
        return LibraryScreen::visibleTexts(m_window->contentItem());
    }
    // The library screen's state holder host, once the screen is shown.
    [[nodiscard]] LibraryCubitHost* libraryHost() const {
        QQuickItem* view = m_app->findItem("libraryView");
        // Null while the library screen is not shown, since the host is found as a child of
        // libraryView.
        return view ? view->findChild<LibraryCubitHost*>() : nullptr;
    }
    void saveScreenshots(const QString& name) const {
        m_app->saveScreenshots(name, SupportedLocale::en);
    }

private Q_SLOTS:
    void initTestCase() {
        m_rig = std::make_unique<WindowTestRig>();
        QVERIFY(m_rig->open(SeededAccounts::mona));
        m_app = m_rig->app();
        m_router = m_app->router();
        m_window = m_app->window();
        // If the type is not registered, no singleton is returned and QVERIFY stops the class
        // before any test runs.
        const int toastsType = qmlTypeId("Tallowmere.Kit", 1, 0, "Toasts");
        auto* toasts = m_app->engine()->singletonInstance<ToastCenter*>(toastsType);
        QVERIFY(toasts);
        m_toasts = std::make_unique<QSignalSpy>(toasts, &ToastCenter::requested);
    }

    void cleanupTestCase() {
        // The spy is dropped before the rig, so it never outlives the ToastCenter it is connected
        // to.
        m_toasts.reset();
        m_rig.reset();
    }

    void showsTheSeededBooks() {
        m_router->go(Routes::library);
        // The longer timeout covers the first request to the server.
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_4") != nullptr, 10000);
        QTRY_COMPARE(findItem("libraryCount")->property("text").toString(),
                     QStringLiteral("4 books in your library"));
        const QStringList texts = visibleTexts();
        QVERIFY(texts.contains(QStringLiteral("The Nile Adventure")));
        QVERIFY(texts.contains(QStringLiteral("Numbers Around Us")));
        QVERIFY(texts.contains(QStringLiteral("All Books")));
        QVERIFY(texts.contains(QStringLiteral("Grade 3")));
        QVERIFY(texts.contains(QStringLiteral("Last synced just now")));
        // Book 7 exists but is not in this account's library.
        QVERIFY(findItem("bookCard_7") == nullptr);
        saveScreenshots(QStringLiteral("library"));
    }

    // "Last synced …" moves on only while it can be seen: its clock stops while another screen
    // is shown and starts again, with the line brought up to date, when the library comes back.
    void theSyncClockRunsOnlyWhileTheLineIsOnView() {
        m_router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("librarySynced") != nullptr, 10000);
        const QPointer<LibraryCubitHost> host = libraryHost();
        QVERIFY(host);
        QVERIFY(host->syncClockRunning());
        m_router->go(Routes::home);
        QTRY_VERIFY(!host || !host->syncClockRunning());
        m_router->go(Routes::library);
        // The same host must be alive again, so coming back reuses it rather than building a new
        // one.
        QTRY_VERIFY(host && host->syncClockRunning());
        QVERIFY(!host->syncedText().isEmpty());
    }

    void arabicCountUsesTheDualForm() {
        // Checked through the localizations directly, without changing the window's language; the
        // shown count below is 4, which uses a different form.
        QCOMPARE(AppLocalizations::forLocale(SupportedLocale::ar)->libraryBooksCount(2),
                 QStringLiteral("كتابان في مكتبتك"));
        auto locale = ServiceRegistry::instance().get<LocaleCubit>();
        runTask(locale->setLocale(SupportedLocale::ar));
        QTRY_COMPARE(findItem("libraryCount")->property("text").toString(),
                     QStringLiteral("4 كتب في مكتبتك"));
        // The first chip, every book, is named in the language; the books' own tags are not.
        QTRY_COMPARE(findItem("libraryTag_0")->property("text").toString(),
                     QStringLiteral("كل الكتب"));
        // Switching back keeps the English texts that the later tests look for.
        runTask(locale->setLocale(SupportedLocale::en));
        QTRY_COMPARE(findItem("libraryTag_0")->property("text").toString(),
                     QStringLiteral("All Books"));
    }

    // A card's face lies in its row's layer under all of the row's cards, and its status
    // badge's pill on that face: both stay where the card and the badge are, lifted under the
    // pointer and mirrored in Arabic.
    void cardFacesAndBadgePillsFollowTheirCards() {
        m_router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_4") != nullptr, 10000);
        // Looked up afresh each time: a change of language makes the cards anew.
        struct Parts {
            QQuickItem* card = nullptr;
            QQuickItem* face = nullptr;
            QQuickItem* pill = nullptr;
            QQuickItem* badge = nullptr;
        };
        // Looks the card up again on every call, because a language change replaces the cards.
        const auto parts = [this] {
            Parts p;
            p.card = findItem("bookCard_4");
            if (p.card) {
                p.face = p.card->findChild<QQuickItem*>("cardFace");
                p.pill = p.card->findChild<QQuickItem*>("bookStatusPill");
                p.badge = p.card->findChild<QQuickItem*>("bookStatusBadge");
            }
            return p;
        };
        const auto onScene = [](QQuickItem* item) {
            return QRectF(item->mapToScene(QPointF()), item->size());
        };
        // In place means the face's scene rectangle equals the card's, moved up by lift, and the
        // pill covers the badge exactly; for a card at (10, 100), a lift of 2 puts the face at
        // (10, 98).
        const auto inPlace = [&](qreal lift) {
            const Parts p = parts();
            return p.face && p.pill && p.badge &&
                   onScene(p.face) == onScene(p.card).translated(0, -lift) &&
                   onScene(p.pill) == onScene(p.badge);
        };
        Parts p = parts();
        QVERIFY(p.face && p.pill && p.badge);
        // The face is not drawn inside the card but in the row's separate layer, which is why its
        // position has to be compared in scene coordinates.
        QVERIFY(!p.card->isAncestorOf(p.face));
        QVERIFY(inPlace(0));
        QCOMPARE(p.pill->property("color").value<QColor>(),
                 p.badge->property("fill").value<QColor>());

        // Hovering 40 px into the card should lift its face by 2.
        QTest::mouseMove(m_window, p.card->mapToScene(QPointF(p.card->width() / 2, 40)).toPoint());
        QTRY_VERIFY(inPlace(2));
        // The bottom-left corner of the window is away from every card, so the hover ends.
        QTest::mouseMove(m_window, QPoint(2, m_window->height() - 2));
        QTRY_VERIFY(inPlace(0));

        auto locale = ServiceRegistry::instance().get<LocaleCubit>();
        runTask(locale->setLocale(SupportedLocale::ar));
        // The badge starts from the card's right.
        QTRY_VERIFY([&] {
            p = parts();
            return p.badge && onScene(p.badge).left() > onScene(p.card).center().x();
        }());
        QTRY_VERIFY(inPlace(0));
        runTask(locale->setLocale(SupportedLocale::en));
        QTRY_VERIFY(inPlace(0));
    }

    void downloadingABookShowsItsJourneyAndThenOpensIt() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("bookCard_2") != nullptr);
        // The first tap starts the download, and the 20 s timeout allows it to finish; the second
        // tap opens the reader.
        tapCard(findItem("bookCard_2"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleTexts().contains(QStringLiteral("Downloaded")), 20000);
        tapCard(findItem("bookCard_2"));
        QTRY_COMPARE(m_router->location(), Routes::readerPath(QStringLiteral("2")));
        m_router->pop();

        // Removing asks first; the card then offers the download again.
        QTRY_VERIFY(findItem("bookDeleteButton") != nullptr);
        // The first click only asks for confirmation; nothing is removed until the confirm button
        // is clicked.
        clickItem(findItem("bookDeleteButton"));
        QTRY_VERIFY(findItem("removeDownloadConfirm") != nullptr);
        saveScreenshots(QStringLiteral("library_remove"));
        clickItem(findItem("removeDownloadConfirm"));
        // The delete button is shown only for a downloaded book, so its disappearance shows the
        // removal finished.
        QTRY_VERIFY(findItem("bookDeleteButton") == nullptr);
        QVERIFY(!visibleTexts().contains(QStringLiteral("Downloaded")));
    }

    void anAccessCodeAddsABook() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("libraryAddCode") != nullptr);
        clickItem(findItem("libraryAddCode"));
        QTRY_VERIFY(findItem("accessCodeField") != nullptr);
        QQuickItem* unlock = findItem("accessCodeUnlock");
        // Unlock has no action while the field is empty.
        QVERIFY(!unlock->property("hasAction").toBool());
        // Lower case and surrounding spaces still enable the button, and the success toast shows
        // the server accepted the code.
        findItem("accessCodeField")->setProperty("text", QStringLiteral(" tmb-engl-5555 "));
        QTRY_VERIFY(unlock->property("hasAction").toBool());
        saveScreenshots(QStringLiteral("library_code"));
        // Cleared so that first() is the toast from this unlock and not one from an earlier test.
        m_toasts->clear();
        clickItem(unlock);
        QTRY_VERIFY_WITH_TIMEOUT(!m_toasts->isEmpty(), 10000);
        QCOMPARE(m_toasts->first().at(0).toString(), QStringLiteral("success"));
        QCOMPARE(m_toasts->first().at(1).toString(),
                 QStringLiteral("\"English Words Every Day\" added to your library!"));
        QTRY_VERIFY(findItem("bookCard_5") != nullptr);
        QTRY_COMPARE(findItem("libraryCount")->property("text").toString(),
                     QStringLiteral("5 books in your library"));

        // From the keyboard alone: the sheet opens ready for the code, Enter unlocks, and a
        // wrong code keeps the sheet open with the server's message.
        clickItem(findItem("libraryAddCode"));
        QTRY_VERIFY(findItem("accessCodeField") != nullptr);
        // Typed into the window with no click on the field, so this passes only if the sheet opens
        // with focus already in the field.
        for (const char c : QByteArrayLiteral("TMB-NOPE-0000")) {
            QTest::keyClick(m_window, c);
        }
        QTest::keyClick(m_window, Qt::Key_Return);
        // The field's error text is the server's message, and the sheet stays open.
        QTRY_COMPARE_WITH_TIMEOUT(findItem("accessCodeField")->property("errorText").toString(),
                                  QStringLiteral("Invalid access code."), 10000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(findItem("accessCodeField") == nullptr);
    }

    void aRunningDownloadShowsItsJourneyAndAnUnavailableBookItsDialog() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("bookCard_1") != nullptr);
        // The update is emitted straight on the service's signal, so the screen reacts as it would
        // to a real download without any transfer.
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
        // Exactly one copy of the text proves the two failures share one dialog.
        QCOMPARE(visibleTexts().count(QStringLiteral("This book has no data available right now.")),
                 1);
        QVERIFY(visibleTexts().contains(QStringLiteral("Content unavailable")));
        saveScreenshots(QStringLiteral("library_unavailable"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(
            !visibleTexts().contains(QStringLiteral("This book has no data available right now.")));
    }

    // Sorting gives the same number of books in another order: every card shows the book at
    // its place, read along the rows.
    void anotherOrderMovesTheBooksToTheirPlaces() {
        m_router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_4") != nullptr, 10000);
        const QPointer<LibraryCubitHost> host = libraryHost();
        QVERIFY(host);
        // Collects the visible cards and sorts them by scene y, then x, which gives reading order
        // along the rows; the id is what follows the 9-character "bookCard_" prefix, so
        // "bookCard_12" gives "12".
        const auto cardsInPlaceOrder = [this] {
            QList<QQuickItem*> cards;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                // Hidden subtrees are skipped, so cards that are not on view do not count.
                if (!item->isVisible()) {
                    return;
                }
                if (item->objectName().startsWith(QStringLiteral("bookCard_"))) {
                    cards.append(item);
                }
                for (QQuickItem* child : item->childItems()) {
                    walk(child);
                }
            };
            walk(m_window->contentItem());
            std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) {
                const QPointF pa = a->mapToScene({});
                const QPointF pb = b->mapToScene({});
                return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
            });
            QStringList ids;
            for (QQuickItem* card : cards) {
                ids.append(card->objectName().mid(int(qstrlen("bookCard_"))));
            }
            return ids;
        };
        const auto modelOrder = [&host] {
            QStringList ids;
            for (const BookEntity& book : host->cubit()->state().visibleBooks) {
                ids.append(book.id);
            }
            return ids;
        };
        QStringList orders;
        for (const auto option : {LibrarySortOption::TitleAZ, LibrarySortOption::RecentlyAdded}) {
            host->cubit()->changeSort(int(option));
            QTRY_COMPARE(host->cubit()->state().filters.sort, option);
            // With one book or none, any order would match, so the comparison would prove nothing.
            QVERIFY(modelOrder().size() > 1);
            QTRY_COMPARE(cardsInPlaceOrder(), modelOrder());
            orders.append(modelOrder().join(','));
        }
        // If both sorts gave the same sequence, the loop could pass even if the cards never moved.
        QVERIFY2(orders.first() != orders.last(), "the seed's two orders should differ");
    }

    void searchWithoutMatchesKeepsTheCount() {
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem("librarySearch") != nullptr);
        QQuickItem* search = findItem("librarySearch");
        QQuickItem* input = nullptr;
        // Keeps the last text input found under the search item.
        for (QQuickItem* child : search->findChildren<QQuickItem*>()) {
            if (child->inherits("QQuickTextInput")) {
                input = child;
            }
        }
        QVERIFY(input);
        // Captured before typing, so the comparison shows that the count is the library total and
        // not the number of matches.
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
