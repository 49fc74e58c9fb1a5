/*
 * Checks how SettingsResponseModel::fromJson picks the app version and download link out of parsed
 * JSON: for each value the candidate members are tried in order, snake case first, then camel
 * case, then version or url. A null member is skipped, but a present member of the wrong type ends
 * the search and yields an empty version or no link. Text is trimmed, a link that is blank after
 * trimming counts as absent, and a payload that is not an object gives both empty.
 */
#include "features/app_update/data/models/settings_response_model.h"

#include <QTest>

// Only the first member that is present and not null counts, whatever the later ones hold.
class TestSettingsResponseModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFirstPresentMember_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("downloadLink"); // "-" for nothing
        QTest::newRow("snake case, trimmed")
            << QByteArray(
                   "{\"app_version\":\" 1.4.0 \",\"download_link\":\" https://a.example/x \"}")
            << "1.4.0"
            << "https://a.example/x";
        QTest::newRow("camel case")
            << QByteArray("{\"appVersion\":\"2\",\"downloadLink\":\"u\"}") << "2"
            << "u";
        QTest::newRow("last fallbacks")
            << QByteArray("{\"version\":\"3.1\",\"url\":\"https://b\"}") << "3.1"
            << "https://b";
        QTest::newRow("null skipped") << QByteArray("{\"app_version\":null,\"appVersion\":\"1.5\","
                                                    "\"download_link\":null,\"url\":\"w\"}")
                                      << "1.5"
                                      << "w";
        // The number 1.5 in app_version wins over the text in version, so no version is read;
        // likewise 7 in download_link hides the url.
        QTest::newRow("number in the first member hides later text")
            << QByteArray(
                   "{\"app_version\":1.5,\"version\":\"1.5.0\",\"download_link\":7,\"url\":\"w\"}")
            << ""
            << "-";
        QTest::newRow("empty link is nothing")
            << QByteArray("{\"app_version\":\"1\",\"download_link\":\"   \"}") << "1"
            << "-";
        QTest::newRow("nothing present") << QByteArray("{\"other\":\"x\"}") << ""
                                         << "-";
        QTest::newRow("payload is a list") << QByteArray("[\"1.0.0\"]") << ""
                                           << "-";
        QTest::newRow("payload is null") << QByteArray("null") << ""
                                         << "-";
    }
    void readsFirstPresentMember() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, appVersion);
        QFETCH(QString, downloadLink);
        const SettingsResponseModel model =
            SettingsResponseModel::fromJson(JsonText::parse(payload));
        QCOMPARE(model.appVersion, appVersion);
        QCOMPARE(model.downloadLink.value_or(QStringLiteral("-")), downloadLink);
    }
};

QTEST_APPLESS_MAIN(TestSettingsResponseModel)
#include "tst_settings_response_model.moc"
