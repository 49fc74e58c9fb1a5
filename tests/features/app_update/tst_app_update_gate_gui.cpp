/*
 * Runs the whole application window against the local platform server fixture, which publishes an
 * app version and a download link as settings, and finds the update prompt by its object name. The
 * server starts once. Each test publishes fresh settings, then openWindow builds a new window with
 * the chosen language stored and records every URL handed to the system. openWindow also hooks
 * FrameCounter to the window's frames and to the prompt's opening, so the prompt can be checked
 * against the frames already drawn. cleanup drops the window between tests. The cubit is read from
 * the window's appUpdateCubit property so its final state can be checked.
 */
#include "core/build/build_info.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "features/app_update/presentation/app_update_cubit.h"
#include "features/auth/app_logger_capture.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/platform_server_fixture.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// An https download link, which the prompt offers to open.
const QString secureLink = QStringLiteral("https://downloads.tallowmere.test/setup.exe");
} // namespace

// How many frames the window had drawn when the prompt first opened.
class FrameCounter : public QObject {
    Q_OBJECT
public:
    // Counts the frames swapped so far.
    int frames = 0;
    // Stays -1 until the prompt first changes its opened state, then keeps the frame count from
    // that moment. Later changes never overwrite it.
    int atPrompt = -1;
public Q_SLOTS:
    void frame() { ++frames; }
    void promptChanged() {
        if (atPrompt < 0) {
            atPrompt = frames;
        }
    }
};

// The update prompt over the whole window, as the application builds it, against the local
// platform server publishing a newer version.
class TestAppUpdateGate : public QObject {
    Q_OBJECT

    std::unique_ptr<PlatformServerFixture> m_server;
    std::unique_ptr<AppWindowFixture> m_app;
    QList<QUrl> m_opened;
    std::unique_ptr<FrameCounter> m_frames;

    // A window in `language` whose check meets the server's current settings.
    void openWindow(const QString& language, std::optional<QString> installedVersion = {}) {
        m_opened.clear();
        m_frames = std::make_unique<FrameCounter>();
        ServiceLocatorOptions options;
        // Points the application's API at the local server.
        options.apiBaseUrl = m_server->baseUrl().toString();
        // The locale is stored before the window is built, so the prompt comes up in that
        // language.
        options.openLocalStorage =
            AppWindowFixture::inMemoryStore(std::make_shared<InMemoryLocalStorageService>(
                QHash<QString, QString>{{"tallowmere.settings.locale", language}}));
        // Empty means the build's own version.
        options.installedVersion = std::move(installedVersion);
        // Reports success for every URL, so the test sees exactly what reached the system.
        options.openExternalUrl = [this](const QUrl& url) {
            m_opened.append(url);
            return true;
        };
        m_app = std::make_unique<AppWindowFixture>(std::move(options));
        QVERIFY(m_app->isReady());
        // DirectConnection counts each frame on the thread that swaps it, without waiting for this
        // thread's event loop.
        connect(m_app->window(), &QQuickWindow::frameSwapped, m_frames.get(), &FrameCounter::frame,
                Qt::DirectConnection);
        QObject* dialog = prompt();
        QVERIFY(dialog);
        // The dialog's opened property is declared in QML, so the string-based connect finds its
        // notify signal by name.
        connect(dialog, SIGNAL(openedChanged()), m_frames.get(), SLOT(promptChanged()));
    }

    [[nodiscard]] QObject* prompt() const {
        return m_app->window()->findChild<QObject*>(QStringLiteral("appUpdateDialog"));
    }
    [[nodiscard]] bool promptOpen() const { return prompt()->property("opened").toBool(); }
    [[nodiscard]] AppUpdateCubit* cubit() const {
        return m_app->window()->property("appUpdateCubit").value<AppUpdateCubit*>();
    }
    [[nodiscard]] AppUpdateStatus::Kind kind() const { return cubit()->state().kind; }

    void publish(const QJsonObject& settings) {
        // Resetting first clears any settings and faults left by an earlier test.
        QVERIFY(m_server->reset());
        QVERIFY(m_server->setSettings(settings));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }
    void cleanup() { m_app.reset(); }

    // Once per run, after the first frame, in the chosen language; "Later" opens nothing.
    void promptsOnceAndLaterOpensNothing_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("later");
        QTest::newRow("en") << "en"
                            << "Update Available"
                            << "Later";
        QTest::newRow("ar") << "ar"
                            << "تحديث متاح"
                            << "لاحقًا";
    }
    void promptsOnceAndLaterOpensNothing() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, later);
        publish({{"app_version", "9.0.0"}, {"download_link", secureLink}});
        openWindow(language);
        // The check runs asynchronously, so the test waits for the prompt to open.
        QTRY_VERIFY(promptOpen());
        QVERIFY2(m_frames->atPrompt >= 1, "the prompt showed before the first frame");
        QCOMPARE(prompt()->property("title").toString(), title);
        QCOMPARE(prompt()->property("variant").toString(), QStringLiteral("confirm"));
        const QString message = prompt()->property("message").toString();
        // The message names both the build's version and the published one.
        QVERIFY2(message.contains(QString::fromUtf8(BuildInfo::version())) &&
                     message.contains(QStringLiteral("9.0.0")),
                 qPrintable(message));
        if (language == QLatin1String("en")) {
            m_app->saveScreenshots(QStringLiteral("app_update_confirm"), SupportedLocale::en);
        }
        QQuickItem* laterButton = m_app->findItem(QStringLiteral("dialogCancel"), true);
        QVERIFY(laterButton);
        QCOMPARE(laterButton->property("text").toString(), later);
        // "Later" closes the prompt and marks it Handled without opening anything.
        m_app->click(laterButton);
        QTRY_VERIFY(!promptOpen());
        QCOMPARE(kind(), AppUpdateStatus::Kind::Handled);
        QVERIFY(m_opened.isEmpty());
        // The window and its prompt were built without a QML error.
        QVERIFY2(m_app->qmlErrors().isEmpty(), qPrintable(m_app->qmlErrors().join('\n')));
        // Nothing brings it back in this run.
        cubit()->startCheck();
        QCoreApplication::processEvents();
        QVERIFY(!promptOpen());
        QCOMPARE(kind(), AppUpdateStatus::Kind::Handled);
    }

    void updateNowOpensTheLink() {
        publish({{"app_version", "9.0.0"}, {"download_link", secureLink}});
        openWindow(QStringLiteral("ar"));
        QTRY_VERIFY(promptOpen());
        QQuickItem* confirm = m_app->findItem(QStringLiteral("dialogConfirm"), true);
        QVERIFY(confirm);
        // The confirm button's text is checked in Arabic, the language chosen above.
        QCOMPARE(confirm->property("text").toString(), QStringLiteral("حدّث الآن"));
        m_app->click(confirm);
        // The confirmed link reaches the system exactly once.
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(secureLink)});
        QTRY_VERIFY(!promptOpen());
        QCOMPARE(kind(), AppUpdateStatus::Kind::Handled);
    }

    // A link that is not a secure web link is never handed to the system: the prompt only
    // informs.
    void unsafeLinksNeverReachTheSystem_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe";
        QTest::newRow("plain http to another host") << "http://downloads.tallowmere.test/s.exe";
    }
    void unsafeLinksNeverReachTheSystem() {
        QFETCH(QString, link);
        publish({{"app_version", "9.0.0"}, {"download_link", link}});
        openWindow(QStringLiteral("en"));
        QTRY_VERIFY(promptOpen());
        // A link that fails the check turns the prompt into the info variant, with one OK button
        // and a closing note in place of the link.
        QCOMPARE(prompt()->property("variant").toString(), QStringLiteral("info"));
        QVERIFY(prompt()->property("message").toString().endsWith(
            QStringLiteral("The download link is not available right now. Please try again "
                           "later.")));
        // Only one row saves screenshots.
        if (QByteArray(QTest::currentDataTag()) == "javascript") {
            m_app->saveScreenshots(QStringLiteral("app_update_info"), SupportedLocale::en);
        }
        QQuickItem* ok = m_app->findItem(QStringLiteral("dialogConfirm"), true);
        QVERIFY(ok);
        QCOMPARE(ok->property("text").toString(), QStringLiteral("OK"));
        m_app->click(ok);
        QTRY_VERIFY(!promptOpen());
        QCOMPARE(kind(), AppUpdateStatus::Kind::Handled);
        QVERIFY(m_opened.isEmpty());
    }

    // No prompt and nothing else on the screen; a failed check leaves one warning line.
    void noPrompt_data() {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("installed"); // "-" for the build's own
        QTest::addColumn<int>("logLines");
        // The rows are: nothing newer published, an installed version that cannot be read, a 500
        // answer, and a body cut short. Only the two failures leave a warning line.
        QTest::newRow("same version as the build") << QJsonObject{} << QJsonObject{} << "-" << 0;
        QTest::newRow("installed version unreadable")
            << QJsonObject{{"app_version", "9.0.0"}} << QJsonObject{} << "" << 0;
        QTest::newRow("server error")
            << QJsonObject{{"app_version", "9.0.0"}}
            << QJsonObject{{"type", "respond"}, {"status", 500}, {"body", "{}"}} << "-" << 1;
        QTest::newRow("malformed JSON")
            << QJsonObject{{"app_version", "9.0.0"}}
            << QJsonObject{{"type", "respond"}, {"status", 200}, {"body", "{\"data\":"}} << "-"
            << 1;
    }
    void noPrompt() {
        QFETCH(QJsonObject, settings);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, installed);
        QFETCH(int, logLines);
        publish(settings);
        // The fault replaces the answer to GET /api/settings for the window built below.
        if (!fault.isEmpty()) {
            QVERIFY(
                m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/settings"), fault));
        }
        // Created before the window, so the lines from the start-up check are captured.
        LogCapture log;
        // "-" keeps the build's version. Any other value, including an empty one, replaces it.
        openWindow(QStringLiteral("en"), installed == QLatin1String("-")
                                             ? std::nullopt
                                             : std::optional<QString>(installed));
        // Every row ends in NotRequired, whether the app was up to date, the version was
        // unreadable or the check failed.
        QTRY_COMPARE(kind(), AppUpdateStatus::Kind::NotRequired);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        QCoreApplication::processEvents();
        QVERIFY(!promptOpen());
        QVERIFY(m_opened.isEmpty());
        QStringList updateLines = log.lines.filter(QStringLiteral("[APP_UPDATE/"));
        QCOMPARE(updateLines.size(), logLines);
        // The two lists being equal means nothing was logged apart from the update lines.
        QCOMPARE(log.lines, updateLines);
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestAppUpdateGate)
#include "tst_app_update_gate_gui.moc"
