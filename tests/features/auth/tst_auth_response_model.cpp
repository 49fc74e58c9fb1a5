/*
 * Checks how AuthResponseModel::fromJson reads sign-in answers of differing shapes: which key and
 * level supplies the token, which object counts as the user record, and where the account type
 * comes from. One data-driven test covers the accepted shapes and the inputs that must throw
 * AuthResponseFormatError; two short tests cover the call that does not demand a token and the
 * exact error text. The rows pin down lookup order, so reordering the searched keys or levels
 * changes results here.
 */
#include "features/auth/data/models/auth_response_model.h"

#include <QTest>

// Tolerant reading of sign-in answers: where the token, the user record and its type are found.
class TestAuthResponseModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsing_data() {
        QTest::addColumn<QString>("body");
        // The sentinel "<error>" makes the row expect an exception, and the other columns are then
        // ignored.
        QTest::addColumn<QString>("token"); // "<error>" when parsing must fail
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("type"); // "<none>" for nothing

        const char* flat = "{\"token\": \"T1\", \"user\": {\"id\": 5, \"name\": \"Ada\", "
                           "\"email\": \"a@x.io\", \"type\": \"teacher\"}}";
        QTest::newRow("top-level token and user") << flat << "T1"
                                                  << "5"
                                                  << "Ada"
                                                  << "teacher";
        QTest::newRow("enveloped")
            << "{\"status\": true, \"data\": {\"token\": \"T1\", \"user\": {\"id\": 5, "
               "\"name\": \"Ada\", \"email\": \"a@x.io\", \"type\": \"teacher\"}}}"
            << "T1"
            << "5"
            << "Ada"
            << "teacher";
        // For the same key, a top-level token beats one inside data.
        QTest::newRow("top level wins over data")
            << "{\"token\": \"TOP\", \"data\": {\"token\": \"INNER\", \"email\": \"e\"}}"
            << "TOP"
            << ""
            << ""
            << "<none>";
        // An empty top-level token stops the search for that key inside data, so INNER is never
        // used, and access_token is found inside data under the next key tried.
        QTest::newRow("empty top-level token hides the inner one")
            << "{\"token\": \"\", \"data\": {\"token\": \"INNER\", \"access_token\": \"A\"}}"
            << "A"
            << ""
            << ""
            << "<none>";
        // A null top-level token counts as absent, so the search falls through to data.
        QTest::newRow("null top-level token falls to data")
            << "{\"token\": null, \"data\": {\"token\": \"INNER\"}}"
            << "INNER"
            << ""
            << ""
            << "<none>";
        // Token text is kept exactly, surrounding spaces included.
        QTest::newRow("token not trimmed") << "{\"plainTextToken\": \" p \"}"
                                           << " p "
                                           << ""
                                           << ""
                                           << "<none>";
        // A non-string token is skipped and the next key, api_token, supplies it.
        QTest::newRow("token a number is skipped") << "{\"token\": 5, \"api_token\": \"K\"}"
                                                   << "K"
                                                   << ""
                                                   << ""
                                                   << "<none>";
        QTest::newRow("no token") << "{\"user\": {\"email\": \"a\"}}"
                                  << "<error>"
                                  << ""
                                  << ""
                                  << "";
        // A record holding only an id is passed over, while the account record is taken even
        // though its name is null.
        QTest::newRow("user with only id is skipped")
            << "{\"token\": \"T\", \"user\": {\"id\": 1}, \"account\": {\"id\": 2, \"name\": "
               "null}}"
            << "T"
            << "2"
            << ""
            << "<none>";
        // The token may sit inside data under accessToken, the record under profile, and a type
        // given under role is trimmed.
        QTest::newRow("profile inside data")
            << "{\"data\": {\"accessToken\": \"T\", \"profile\": {\"id\": 3, \"username\": "
               "\"u\", \"role\": \" student \"}}}"
            << "T"
            << "3"
            << ""
            << "student";
        // When no nested record qualifies, data itself, and in the next row the whole body, is
        // read as the user; full_name there fills fullName.
        QTest::newRow("data itself is the user")
            << "{\"token\": \"T\", \"data\": {\"id\": 4, \"email\": \"e\", \"type\": "
               "\"teacher\"}}"
            << "T"
            << "4"
            << ""
            << "teacher";
        QTest::newRow("body itself is the user")
            << "{\"token\": \"T\", \"id\": 6, \"full_name\": \"Bo\", \"type\": \"student\"}"
            << "T"
            << "6"
            << "Bo"
            << "student";
        // The type is read only from the chosen record, never from beside it.
        QTest::newRow("type beside the record is not seen")
            << "{\"token\": \"T\", \"type\": \"teacher\", \"user\": {\"id\": 5, \"email\": "
               "\"e\"}}"
            << "T"
            << "5"
            << ""
            << "<none>";
        // type is tried before role and its case is kept as given.
        QTest::newRow("type before role")
            << "{\"token\": \"T\", \"user\": {\"email\": \"e\", \"type\": \"Teacher\", "
               "\"role\": \"student\"}}"
            << "T"
            << ""
            << ""
            << "Teacher";
        // A blank type counts as none and does not fall back to role, so the teacher role is
        // ignored.
        QTest::newRow("blank type is nothing")
            << "{\"token\": \"T\", \"user\": {\"email\": \"e\", \"type\": \"  \", \"role\": "
               "\"teacher\"}}"
            << "T"
            << ""
            << ""
            << "<none>";
        // A body that is not an object has no token to find and throws.
        QTest::newRow("not an object") << "[1]"
                                       << "<error>"
                                       << ""
                                       << ""
                                       << "";
    }
    void parsing() {
        QFETCH(QString, body);
        QFETCH(QString, token);
        QFETCH(QString, userId);
        QFETCH(QString, fullName);
        QFETCH(QString, type);
        const Json json = Json::parse(body.toStdString());
        if (token == QLatin1String("<error>")) {
            // QVERIFY_THROWS_EXCEPTION passes only for exactly this exception type being thrown.
            QVERIFY_THROWS_EXCEPTION(AuthResponseFormatError, AuthResponseModel::fromJson(json));
            return;
        }
        const AuthResponseModel response = AuthResponseModel::fromJson(json);
        QCOMPARE(response.token, token);
        QCOMPARE(response.user.id, userId);
        QCOMPARE(response.user.fullName, fullName);
        QCOMPARE(response.type.value_or(QStringLiteral("<none>")), type);
    }

    // Passing false lets an answer without a token parse, giving an empty token while the user
    // record is still read.
    void tokenOptional() {
        const AuthResponseModel response =
            AuthResponseModel::fromJson(Json::parse("{\"user\": {\"email\": \"e\"}}"), false);
        QCOMPARE(response.token, QString());
        QCOMPARE(response.user.email, QStringLiteral("e"));
    }

    // An empty object has no token, so the exception is certain and only its message is under
    // test.
    void formatErrorText() {
        try {
            (void)AuthResponseModel::fromJson(Json::object());
            QFAIL("expected a format error");
        } catch (const AuthResponseFormatError& error) {
            QCOMPARE(QString::fromLatin1(error.what()),
                     QStringLiteral("Auth response did not contain a recognizable token."));
        }
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_GUILESS_MAIN(TestAuthResponseModel)
#include "tst_auth_response_model.moc"
