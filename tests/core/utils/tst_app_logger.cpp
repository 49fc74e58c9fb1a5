/*
 * Tests AppLogger's level filter, its message format and its JSON redaction. Before each test the
 * logger's global sink is replaced with a lambda that records every message and level pair, and
 * afterwards it is cleared. The data rows show that debug and information messages never reach the
 * sink. Warning and error messages arrive formatted with their tag. The redaction cases show which
 * keys are masked and at what depth, and that the input Json is left as it was.
 */
#include "core/utils/app_logger.h"

#include <QTest>

#include <vector>

class TestAppLogger : public QObject {
    Q_OBJECT

private:
    struct Entry {
        QString message;
        QString level;
    };
    std::vector<Entry> m_entries;

private slots:
    void init() {
        m_entries.clear();
        // init runs before every test function and every data row, so each row starts with an
        // empty list and a fresh sink.
        AppLogger::setSink([this](const QString& message, const QString& level) {
            m_entries.push_back({message, level});
        });
    }
    // Clears the global sink so that it does not keep a lambda holding this test object.
    void cleanup() { AppLogger::setSink({}); }

    void levelsAndFormat_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expectedMessage"); // empty: nothing reaches the sink
        QTest::addColumn<QString>("expectedLevel");
        // Debug and information messages must not reach the sink at all.
        QTest::newRow("debug") << "d" << QString() << QString();
        QTest::newRow("information") << "i" << QString() << QString();
        // The tag is written in square brackets in front of the message.
        QTest::newRow("warning") << "w"
                                 << "[AUTH/offline] signed in offline"
                                 << "WARN";
        // The error is appended as " error=<text>" and the stack trace follows on its own line.
        QTest::newRow("error with everything")
            << "e-full"
            << "[AUTH/repo] login failed error=timeout\n#0 main()"
            << "ERROR";
        // An empty error and an empty stack add nothing to the message.
        QTest::newRow("error without extras") << "e-bare"
                                              << "[AUTH/repo] login failed"
                                              << "ERROR";
    }

    void levelsAndFormat() {
        QFETCH(QString, call);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, expectedLevel);
        if (call == QLatin1String("d")) {
            AppLogger::d(QStringLiteral("signed in offline"), QStringLiteral("AUTH/offline"));
        } else if (call == QLatin1String("i")) {
            AppLogger::i(QStringLiteral("signed in offline"), QStringLiteral("AUTH/offline"));
        } else if (call == QLatin1String("w")) {
            AppLogger::w(QStringLiteral("signed in offline"), QStringLiteral("AUTH/offline"));
        } else if (call == QLatin1String("e-full")) {
            AppLogger::e(QStringLiteral("login failed"), QStringLiteral("timeout"),
                         QStringLiteral("#0 main()"), QStringLiteral("AUTH/repo"));
        } else {
            AppLogger::e(QStringLiteral("login failed"), {}, {}, QStringLiteral("AUTH/repo"));
        }
        if (expectedMessage.isEmpty()) {
            // 0u matches the unsigned size of std::vector, as QCOMPARE needs both types to agree.
            QCOMPARE(m_entries.size(), 0u);
        } else {
            QCOMPARE(m_entries.size(), 1u);
            QCOMPARE(m_entries[0].message, expectedMessage);
            QCOMPARE(m_entries[0].level, expectedLevel);
        }
    }

    void noSinkMeansNothing() {
        AppLogger::setSink({});
        // Logging with no sink must not fail, and nothing is recorded; init left the list empty.
        AppLogger::e(QStringLiteral("dropped"));
        QCOMPARE(m_entries.size(), 0u);
    }

    void redact_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Null values stay null instead of being masked.
        QTest::newRow("null password stays null") << R"({"email":"a@b.c","password":null})"
                                                  << R"({"email":"a@b.c","password":null})";
        // Numeric values are also replaced, and the mask is always the string "***".
        QTest::newRow("code and numeric otp") << R"({"code":"123456","otp":4321})"
                                              << R"({"code":"***","otp":"***"})";
        // Keys match only in their exact case, so these capitalised keys stay as they are.
        QTest::newRow("comparison is case-sensitive")
            << R"({"Password":"x","TOKEN":"y","Code":"z"})"
            << R"({"Password":"x","TOKEN":"y","Code":"z"})";
        // The expected dump keeps the input's key order, with only the values of masked keys
        // changed.
        QTest::newRow("order kept")
            << R"({"z":1,"password":"p","a":[1,2],"token":"t","m":true})"
            << R"({"z":1,"password":"***","a":[1,2],"token":"***","m":true})";
        QTest::newRow("every listed key")
            << R"({"password":"1","password_confirmation":"2","old_password":"3","current_password":"4","confirmPassword":"5","confirm_password":"6","token":"7","access_token":"8","accessToken":"9","code":"10","otp":"11","email":"e"})"
            << R"({"password":"***","password_confirmation":"***","old_password":"***","current_password":"***","confirmPassword":"***","confirm_password":"***","token":"***","access_token":"***","accessToken":"***","code":"***","otp":"***","email":"e"})";
        // Keys are masked at any depth inside objects and lists, but a plain string element "code"
        // is a value, not a key, and stays.
        QTest::newRow("nested objects and lists")
            << R"({"user":{"name":"n","password":"p"},"items":[{"otp":"1"},"code"]})"
            << R"({"user":{"name":"n","password":"***"},"items":[{"otp":"***"},"code"]})";
        // A top-level array is returned unchanged, even when it holds a string such as "password".
        QTest::newRow("not an object") << R"(["password",1])"
                                       << R"(["password",1])";
    }

    void redact() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const Json body = Json::parse(input.toStdString());
        const Json redacted = AppLogger::redact(body);
        QCOMPARE(QString::fromStdString(redacted.dump()), expected);
        // redact must leave its input alone: body still dumps the same as a fresh parse of the
        // input.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QString::fromStdString(Json::parse(input.toStdString()).dump()));
    }
};

QTEST_GUILESS_MAIN(TestAppLogger)

#include "tst_app_logger.moc"
