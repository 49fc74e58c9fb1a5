/*
 * Checks how UserAccountModel reads and writes JSON, and checks the UserRoles helpers. fromJson
 * reads each field from a list of other keys in turn, taking the first key that holds a usable
 * value, and fieldRules_data pins these fallbacks one case at a time. toJson writes a fixed set of
 * keys that fromJson reads back into an equal model. JSON that is not an object throws
 * UserAccountFormatError, and copyWith replaces only the fields it is given.
 */
#include "core/entities/user_account_model.h"

#include <QTest>

namespace {
// Only shortens the calls in notAnObjectIsRejected.
Json parsed(const char* text) {
    return Json::parse(text);
}
} // namespace

class TestUserAccountModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // tryParse accepts only the exact lowercase role name, so capitals or surrounding spaces give
    // no value. label gives the display name for each locale.
    void roles() {
        QCOMPARE(UserRoles::tryParse(QStringLiteral("teacher")), UserRole::teacher);
        QVERIFY(!UserRoles::tryParse(QStringLiteral("Teacher")).has_value());
        QVERIFY(!UserRoles::tryParse(QStringLiteral(" teacher")).has_value());
        QCOMPARE(UserRoles::label(UserRole::student, SupportedLocale::en),
                 QStringLiteral("Student"));
        QCOMPARE(UserRoles::label(UserRole::teacher, SupportedLocale::en),
                 QStringLiteral("Teacher"));
        QCOMPARE(UserRoles::label(UserRole::student, SupportedLocale::ar), QStringLiteral("طالب"));
        QCOMPARE(UserRoles::label(UserRole::teacher, SupportedLocale::ar), QStringLiteral("معلّم"));
    }

    // One field read from a record; the column names the field, the value its text form
    // ("<none>" for nothing).
    void fieldRules_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // A numeric id is turned into its decimal text.
        QTest::newRow("numeric id") << R"({"id": 42})"
                                    << "id"
                                    << "42";
        // A null id does not count, so the next key, user_id, supplies the value.
        QTest::newRow("id null falls back") << R"({"id": null, "user_id": "u7"})"
                                            << "id"
                                            << "u7";
        // With no id key at all, the id is an empty string rather than a missing value.
        QTest::newRow("no id") << R"({})"
                               << "id"
                               << "";
        // A null fullName is skipped, but an empty string under name counts as found, so full_name
        // after it is never reached.
        QTest::newRow("empty name wins over full_name")
            << R"({"fullName": null, "name": "", "full_name": "Ada"})"
            << "fullName"
            << "";
        QTest::newRow("full_name last") << R"({"full_name": "Ada"})"
                                        << "fullName"
                                        << "Ada";
        // A number under username is used as its text, before user_name is tried.
        QTest::newRow("username not a string") << R"({"username": 12, "user_name": "x"})"
                                               << "username"
                                               << "12";
        // A null email gives an empty string.
        QTest::newRow("email null") << R"({"email": null})"
                                    << "email"
                                    << "";
        // A role that does not parse, here because of the capital letter, gives student instead of
        // failing.
        QTest::newRow("Teacher capital") << R"({"role": "Teacher"})"
                                         << "role"
                                         << "student";
        // role is read before type.
        QTest::newRow("role before type") << R"({"role": "student", "type": "teacher"})"
                                          << "role"
                                          << "student";
        // Only when role is null does type decide.
        QTest::newRow("type when role null") << R"({"role": null, "type": "teacher"})"
                                             << "role"
                                             << "teacher";
        // A blank school is skipped in favour of school_name, whose value is trimmed.
        QTest::newRow("blank school skipped") << R"({"school": "  ", "school_name": " Nile "})"
                                              << "school"
                                              << "Nile";
        // A number under school is not taken as a name, unlike username, so the school stays
        // empty.
        QTest::newRow("no school") << R"({"school": 3})"
                                   << "school"
                                   << "";
        // A city of only one space is skipped. city_name may hold an object, whose name member is
        // trimmed.
        QTest::newRow("city object trimmed")
            << R"({"city": " ", "city_name": {"name": "  Giza  "}})"
            << "city"
            << "Giza";
        // An object with no name member is skipped, and the next key's text is used.
        QTest::newRow("city object without name") << R"({"city": {"id": 3}, "city_name": "Cairo"})"
                                                  << "city"
                                                  << "Cairo";
        QTest::newRow("no city") << R"({"city": {"name": " "}})"
                                 << "city"
                                 << "<none>";
        // The zone key fills region.
        QTest::newRow("zone as region") << R"({"zone": "East"})"
                                        << "region"
                                        << "East";
        QTest::newRow("country name") << R"({"country_name": "Egypt"})"
                                      << "country"
                                      << "Egypt";
        // Text under countryId that is not a number is skipped. The text under country_id is
        // trimmed and parsed, giving 12.
        QTest::newRow("countryId text fallback") << R"({"countryId": "abc", "country_id": " 12 "})"
                                                 << "countryId"
                                                 << "12";
        // A floating-point id such as 7.0 is skipped even though it is whole, so city_id supplies
        // 8.
        QTest::newRow("real id skipped") << R"({"cityId": 7.0, "city_id": 8})"
                                         << "cityId"
                                         << "8";
        // A boolean is never taken as an id.
        QTest::newRow("boolean id skipped") << R"({"cityId": true})"
                                            << "cityId"
                                            << "<none>";
        // "x" under zone_id does not parse, so region_id, read last, gives 4.
        QTest::newRow("region_id last") << R"({"zone_id": "x", "region_id": 4})"
                                        << "zoneId"
                                        << "4";
        // A null schoolId is skipped, and the text "9" under school_id is parsed.
        QTest::newRow("school id") << R"({"schoolId": null, "school_id": "9"})"
                                   << "schoolId"
                                   << "9";
    }
    void fieldRules() {
        QFETCH(QString, json);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const UserAccountModel model = UserAccountModel::fromJson(Json::parse(json.toStdString()));
        const auto text = [](const auto& value) -> QString {
            if (!value) {
                return QStringLiteral("<none>");
            }
            if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>) {
                return *value;
            } else {
                return QString::number(*value);
            }
        };
        // Maps each column name to the model's field as text. The role is shown by its name.
        const QMap<QString, QString> fields{
            {"id", model.id},
            {"fullName", model.fullName},
            {"username", model.username},
            {"email", model.email},
            {"school", model.school},
            {"role", UserRoles::name(model.role)},
            {"city", text(model.city)},
            {"region", text(model.region)},
            {"country", text(model.country)},
            {"countryId", text(model.countryId)},
            {"cityId", text(model.cityId)},
            {"zoneId", text(model.zoneId)},
            {"schoolId", text(model.schoolId)},
        };
        // Rejects a row whose field name is not in the map, since value() would otherwise return
        // an empty string and match an expected "".
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    void notAnObjectIsRejected() {
        // An array and a bare string both throw.
        QVERIFY_THROWS_EXCEPTION(UserAccountFormatError, UserAccountModel::fromJson(parsed("[]")));
        QVERIFY_THROWS_EXCEPTION(UserAccountFormatError,
                                 UserAccountModel::fromJson(parsed("\"x\"")));
    }

    // toJson writes all thirteen keys even when they are unset: texts as empty strings, unset
    // optionals as null, the role by name and ids as numbers.
    void toJsonWritesThirteenKeysInOrder() {
        UserAccountModel model;
        model.id = "5";
        model.fullName = "Ada";
        model.role = UserRole::teacher;
        model.countryId = 12;
        QCOMPARE(
            QString::fromStdString(model.toJson().dump()),
            QStringLiteral(R"({"id":"5","fullName":"Ada","username":"","email":"","school":"",)"
                           R"("role":"teacher","city":null,"region":null,"country":null,)"
                           R"("countryId":12,"cityId":null,"zoneId":null,"schoolId":null})"));
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("json");
        // Uses the server's other keys, an object for school_name and text ids. After one
        // fromJson, the keys written by toJson must read back into the same model.
        QTest::newRow("server record")
            << R"({"user_id": 77, "name": " Ada ", "user_name": "ada", "email": "a@x.io",
                  "school_name": {"name": "Nile"}, "type": "teacher", "city": {"name": "Giza"},
                  "region_name": "East", "country": "Egypt", "country_id": "12", "city_id": 3,
                  "region_id": " 4 ", "school_id": 9})";
        // A record with only an id tests the empty and null defaults.
        QTest::newRow("sparse record") << R"({"id": "s1"})";
    }
    void roundTrip() {
        QFETCH(QString, json);
        const UserAccountModel model = UserAccountModel::fromJson(Json::parse(json.toStdString()));
        // Reading toJson's output back must give an equal model and identical JSON text, so both
        // methods agree on key names and value forms.
        const UserAccountModel again = UserAccountModel::fromJson(model.toJson());
        QCOMPARE(again, model);
        QCOMPARE(QString::fromStdString(again.toJson().dump()),
                 QString::fromStdString(model.toJson().dump()));
    }

    void copyWithReplacesOnlyGivenFields() {
        UserAccountModel model;
        model.id = "1";
        model.school = "Old";
        model.city = "Giza";
        model.countryId = 12;
        // The arguments fill school, city and region. std::nullopt keeps the current city, as the
        // check below shows, and fields not passed, such as country and countryId, keep their
        // values too.
        const UserAccountModel copy =
            model.copyWith(QStringLiteral("New"), std::nullopt, QStringLiteral("East"));
        QCOMPARE(copy.school, QStringLiteral("New"));
        QCOMPARE(copy.city, std::optional<QString>("Giza"));
        QCOMPARE(copy.region, std::optional<QString>("East"));
        QCOMPARE(copy.country, std::nullopt);
        QCOMPARE(copy.countryId, std::optional<qint64>(12));
        QCOMPARE(copy.id, QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestUserAccountModel)
#include "tst_user_account_model.moc"
