/*
 * Checks how location and school records are read from server answers: LocationModel::listFromJson
 * finds the list, LocationModel::fromJson turns each record into an entity or drops it, and
 * ApiNameParser turns a name value into a display label and a two-language text. The rows fix
 * which keys are tried and in what order for ids and names at each LocationLevel, when a record is
 * dropped, and how single-language or plain names fill both languages. The school test adds the
 * rule that a school needs a region or zone id.
 */
#include "features/auth/data/models/api_name_parser.h"
#include "features/auth/data/models/location_model.h"

#include <QTest>

// Registering LocationLevel lets it be stored in a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(LocationLevel)

namespace {
Json parse(const char* text) {
    return Json::parse(text);
}
// Reducing results to their ids lets list rows be compared without spelling out names.
QList<qint64> idsOf(const QList<LocationEntity>& list) {
    QList<qint64> ids;
    for (const LocationEntity& entry : list) {
        ids.append(entry.id);
    }
    return ids;
}
} // namespace

// Reading the location lists whatever layout the server chose.
class TestLocationModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listIsFoundUnderAnyKnownKey_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<qint64>>("ids");
        const QList<qint64> both{3, 4};
        const char* list = R"([{"id": 3, "name": "Giza"}, {"id": 4, "name": "Cairo"}])";
        QTest::newRow("array") << QString::fromLatin1(list) << both;
        // %1 is replaced by the same raw JSON array, so each row tests only where the list sits.
        QTest::newRow("under data") << QStringLiteral(R"({"data": %1})").arg(list) << both;
        QTest::newRow("data then cities")
            << QStringLiteral(R"({"data": {"cities": %1}})").arg(list) << both;
        QTest::newRow("under results") << QStringLiteral(R"({"results": %1})").arg(list) << both;
        // The first matching key holding an object decides, even when it finds nothing.
        QTest::newRow("object without list wins")
            << QStringLiteral(R"({"data": {"total": 2}, "items": %1})").arg(list)
            << QList<qint64>{};
        // With no known key, or a top-level string instead of a container, the result is an empty
        // list rather than an error.
        QTest::newRow("no list") << QStringLiteral(R"({"total": 2})") << QList<qint64>{};
        QTest::newRow("not a container") << QStringLiteral(R"("cities")") << QList<qint64>{};
        // Entries that are not objects are skipped one by one, keeping the valid record after
        // them.
        QTest::newRow("non-objects skipped")
            << QStringLiteral(R"([1, "x", null, {"id": 4, "name": "Cairo"}])") << QList<qint64>{4};
    }
    void listIsFoundUnderAnyKnownKey() {
        QFETCH(QString, body);
        QFETCH(QList<qint64>, ids);
        const Json json = Json::parse(body.toStdString());
        QCOMPARE(idsOf(LocationModel::listFromJson(json, LocationLevel::city)), ids);
    }

    void recordIdsAndNames_data() {
        QTest::addColumn<LocationLevel>("level");
        QTest::addColumn<QString>("record");
        // A negative expected id means fromJson must return nothing for that record.
        QTest::addColumn<qint64>("id"); // -1: the record is dropped
        QTest::addColumn<QString>("label");
        QTest::newRow("number id")
            << LocationLevel::country << R"({"id": 7, "name": "Egypt"})" << qint64(7) << "Egypt";
        QTest::newRow("text id with spaces")
            << LocationLevel::country << R"({"id": " 12 ", "name": "Egypt"})" << qint64(12)
            << "Egypt";
        // A fractional id drops the record instead of being cut to 7.
        QTest::newRow("fractional id")
            << LocationLevel::country << R"({"id": 7.5, "name": "Egypt"})" << qint64(-1) << "";
        QTest::newRow("unparsable id")
            << LocationLevel::country << R"({"id": "seven", "name": "Egypt"})" << qint64(-1) << "";
        // The first present key decides; a later one does not rescue an unparsable id.
        QTest::newRow("unparsable first id")
            << LocationLevel::country << R"({"id": "x", "value": 3, "name": "Egypt"})" << qint64(-1)
            << "";
        // A null id counts as missing, so the next key, value, supplies 3.
        QTest::newRow("null id skipped")
            << LocationLevel::country << R"({"id": null, "value": 3, "name": "Egypt"})" << qint64(3)
            << "Egypt";
        // A city's own key, never its country's.
        QTest::newRow("city without id")
            << LocationLevel::city << R"({"country_id": 1, "city_id": 5, "name": "Giza"})"
            << qint64(5) << "Giza";
        // country_id is never read as the city's own id, so this record is dropped.
        QTest::newRow("city with only parent id")
            << LocationLevel::city << R"({"country_id": 1, "name": "Giza"})" << qint64(-1) << "";
        // A zone takes its id from region_id and ignores the parent city_id.
        QTest::newRow("zone by region_id")
            << LocationLevel::zone << R"({"city_id": 2, "region_id": 9, "name": "Dokki"})"
            << qint64(9) << "Dokki";
        // title is used when name is missing and is trimmed.
        QTest::newRow("title when no name")
            << LocationLevel::zone << R"({"id": 9, "title": "  Dokki  "})" << qint64(9) << "Dokki";
        // A record without a usable name is dropped even with a valid id.
        QTest::newRow("no name") << LocationLevel::zone << R"({"id": 9})" << qint64(-1) << "";
        QTest::newRow("blank name")
            << LocationLevel::zone << R"({"id": 9, "name": "  "})" << qint64(-1) << "";
    }
    void recordIdsAndNames() {
        QFETCH(LocationLevel, level);
        QFETCH(QString, record);
        QFETCH(qint64, id);
        QFETCH(QString, label);
        const auto parsed = LocationModel::fromJson(Json::parse(record.toStdString()), level);
        if (id < 0) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->id, id);
        QCOMPARE(parsed->label, label);
    }

    void namesInOneOrTwoLanguages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ar");
        // The label prefers English, while each language field is filled only from its own key in
        // this row.
        QTest::newRow("both") << R"({"en": "Cairo", "ar": "القاهرة"})"
                              << "Cairo"
                              << "Cairo"
                              << "القاهرة";
        // With only Arabic, the label falls back to it but the English field stays empty.
        QTest::newRow("only ar") << R"({"ar": "القاهرة"})"
                                 << "القاهرة"
                                 << ""
                                 << "القاهرة";
        QTest::newRow("en null") << R"({"en": null, "ar": "القاهرة"})"
                                 << "القاهرة"
                                 << ""
                                 << "القاهرة";
        // A single name under an unknown language key is trimmed and fills the label and both
        // languages.
        QTest::newRow("other language") << R"({"fr": " Le Caire "})"
                                        << "Le Caire"
                                        << "Le Caire"
                                        << "Le Caire";
        // name_en and name_ar inside the object are read like en and ar.
        QTest::newRow("name_en inside") << R"({"name_en": "Cairo", "name_ar": "القاهرة"})"
                                        << "Cairo"
                                        << "Cairo"
                                        << "القاهرة";
        // A plain string or number is used for both languages, strings trimmed and numbers turned
        // into text.
        QTest::newRow("plain") << R"("  Cairo ")"
                               << "Cairo"
                               << "Cairo"
                               << "Cairo";
        QTest::newRow("number") << "12"
                                << "12"
                                << "12"
                                << "12";
        // An empty object or null gives an empty label and empty texts.
        QTest::newRow("empty object") << "{}"
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("null") << "null"
                              << ""
                              << ""
                              << "";
    }
    void namesInOneOrTwoLanguages() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, en);
        QFETCH(QString, ar);
        const Json value = Json::parse(name.toStdString());
        QCOMPARE(ApiNameParser::extract(value), label);
        QCOMPARE(ApiNameParser::extractLocalized(value), (LocalizedText{en, ar}));
    }

    // A top-level name_ar beside a plain string name is ignored, so Arabic repeats the English
    // name.
    void topLevelArabicBesidePlainNameIsNotUsed() {
        const auto city = LocationModel::fromJson(
            parse(R"({"id": 1, "name": "Cairo", "name_ar": "القاهرة"})"), LocationLevel::city);
        QVERIFY(city);
        QCOMPARE(city->name, (LocalizedText{QStringLiteral("Cairo"), QStringLiteral("Cairo")}));
    }

    // Of five schools, three are kept: the one with no region or zone is dropped, and so is the
    // one named only under text, while school_id and label are accepted as id and name.
    void schoolsNeedARegion() {
        const QList<SchoolEntity> schools = SchoolModel::listFromJson(parse(R"({"schools": [
            {"id": 1, "name": {"en": "Nile School", "ar": "مدرسة النيل"}, "region_id": 4},
            {"id": 2, "name": "Delta School", "zone_id": " 5 "},
            {"id": 3, "name": "Nowhere School"},
            {"school_id": 6, "label": "Oasis School", "region_id": 4},
            {"id": 7, "text": "Text only", "region_id": 4}
        ]})"));
        QCOMPARE(schools.size(), 3);
        // The expected entity lists the id, label, region 4 and the two-language name built from
        // the en and ar keys.
        QCOMPARE(schools[0],
                 (SchoolEntity{1,
                               QStringLiteral("Nile School"),
                               4,
                               {QStringLiteral("Nile School"), QStringLiteral("مدرسة النيل")}}));
        // zone_id " 5 " is trimmed and parsed into zoneId.
        QCOMPARE(schools[1].zoneId, qint64(5));
        QCOMPARE(schools[2].id, qint64(6));
    }
};

QTEST_GUILESS_MAIN(TestLocationModels)
#include "tst_location_models.moc"
