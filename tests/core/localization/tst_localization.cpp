/*
 * Checks the localization layer's output in English and Arabic: parsing a stored locale code,
 * choosing between the two sides of a LocalizedText, formatting percentages and file sizes, plural
 * wording for the library count, error text per failure kind, and the completeness and loading of
 * the text tables. Most checks are data-driven: a _data slot lists rows, and its partner fetches
 * the columns and compares them with QTEST. The Arabic rows spell out the exact digits, separators
 * and marks the formatters must produce.
 */
#include "core/localization/app_localizations.h"
#include "core/localization/failure_l10n.h"
#include "core/localization/locale_formatting.h"
#include "core/localization/localized_text.h"
#include "core/localization/supported_locale.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Arabic-Indic digits as the Arabic table writes them.
static QString arabicDigits(const QString& latin) {
    QString out;
    for (QChar c : latin) {
        // Each Latin digit d maps to code point U+0660 + d, so "150" becomes U+0661 U+0665 U+0660.
        // Spaces and letters pass through unchanged, which keeps unit names such as MB in Latin.
        out += c.isDigit() ? QChar(0x0660 + c.digitValue()) : c;
    }
    return out;
}

class TestLocalization : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Absent, empty and unrecognised codes all fall back to English. Surrounding whitespace,
    // including a newline, is trimmed, but case is not folded, so "AR" stays English.
    void fromStorage_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<SupportedLocale>("expected");
        QTest::newRow("absent") << std::optional<QString>() << SupportedLocale::en;
        QTest::newRow("empty") << std::optional<QString>(QString()) << SupportedLocale::en;
        QTest::newRow("ar with spaces")
            << std::optional<QString>(QStringLiteral("  ar \n")) << SupportedLocale::ar;
        QTest::newRow("upper-case AR")
            << std::optional<QString>(QStringLiteral("AR")) << SupportedLocale::en;
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("fr"))
                                 << SupportedLocale::en;
    }
    void fromStorage() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(SupportedLocale, expected);
        QCOMPARE(SupportedLocales::fromStorage(stored), expected);
    }

    // Each side is trimmed, and a blank side falls back to the other language. In the "english
    // blank" row, English therefore shows the Arabic text, and an entry counts as empty only when
    // both sides are blank.
    void localizedText_data() {
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ar");
        QTest::addColumn<QString>("inEnglish");
        QTest::addColumn<QString>("inArabic");
        QTest::addColumn<bool>("empty");
        QTest::newRow("both") << " Cairo "
                              << " القاهرة"
                              << "Cairo"
                              << "القاهرة" << false;
        QTest::newRow("arabic blank") << "  Giza "
                                      << "   "
                                      << "Giza"
                                      << "Giza" << false;
        QTest::newRow("english blank") << ""
                                       << "الجيزة"
                                       << "الجيزة"
                                       << "الجيزة" << false;
        QTest::newRow("both blank") << " "
                                    << ""
                                    << ""
                                    << "" << true;
    }
    void localizedText() {
        QFETCH(QString, en);
        QFETCH(QString, ar);
        const LocalizedText text{en, ar};
        QTEST(text.resolve(SupportedLocale::en), "inEnglish");
        QTEST(text.resolve(SupportedLocale::ar), "inArabic");
        QTEST(text.isEmpty(), "empty");
    }

    // Values are clamped to 0..100 and NaN counts as 0, so 150 gives "100%" and -5 gives "0%".
    // Arabic writes the clamped number in Arabic-Indic digits, followed by the Arabic percent sign
    // and then U+061C, the Arabic letter mark.
    void percent_data() {
        QTest::addColumn<SupportedLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en 42") << SupportedLocale::en << 42.0 << "42%";
        QTest::newRow("en over 100 clamps") << SupportedLocale::en << 150.0 << "100%";
        QTest::newRow("en negative clamps") << SupportedLocale::en << -5.0 << "0%";
        QTest::newRow("en not a number") << SupportedLocale::en << qQNaN() << "0%";
        QTest::newRow("ar 100") << SupportedLocale::ar << 150.0 << QStringLiteral("١٠٠٪\u061C");
        QTest::newRow("ar 42") << SupportedLocale::ar << 42.0 << QStringLiteral("٤٢٪\u061C");
    }
    void percent() {
        QFETCH(SupportedLocale, locale);
        QFETCH(double, value);
        QTEST(LocaleFormatting::percent(locale, value), "expected");
    }

    // Below 1024, sizes print as whole bytes with B. From 1024 up, the size is divided by 1024 per
    // step through KB and MB up to GB. A zero decimal is dropped, so 1 MiB prints "1 MB", and
    // negative sizes print "0 B".
    void fileSize_data() {
        QTest::addColumn<SupportedLocale>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        constexpr qint64 kib = 1024;
        QTest::newRow("zero") << SupportedLocale::en << qint64(0) << "0 B";
        QTest::newRow("negative") << SupportedLocale::en << qint64(-10) << "0 B";
        QTest::newRow("512") << SupportedLocale::en << qint64(512) << "512 B";
        QTest::newRow("1023") << SupportedLocale::en << qint64(1023) << "1023 B";
        QTest::newRow("1024") << SupportedLocale::en << kib << "1 KB";
        QTest::newRow("1536") << SupportedLocale::en << qint64(1536) << "1.5 KB";
        QTest::newRow("1 MiB") << SupportedLocale::en << kib * kib << "1 MB";
        QTest::newRow("150 MiB") << SupportedLocale::en << 150 * kib * kib << "150 MB";
        // 102360 / 1024 = 99.96, which rounds to 100 and still prints in KB instead of moving up
        // to MB.
        QTest::newRow("99.96 KiB rounds") << SupportedLocale::en << qint64(102360) << "100 KB";
        // GB is the largest unit: 5 * 1024^4 bytes divided by 1024^3 gives 5120.
        QTest::newRow("5 TiB stays in GB")
            << SupportedLocale::en << 5 * kib * kib * kib * kib << "5120 GB";
        // Arabic uses Arabic-Indic digits and the Arabic decimal separator but keeps the Latin
        // unit letters.
        QTest::newRow("ar 1536") << SupportedLocale::ar << qint64(1536) << QStringLiteral("١٫٥ KB");
        QTest::newRow("ar 150 MiB")
            << SupportedLocale::ar << 150 * kib * kib << arabicDigits(QStringLiteral("150 MB"));
    }
    void fileSize() {
        QFETCH(SupportedLocale, locale);
        QFETCH(qint64, bytes);
        QTEST(LocaleFormatting::fileSize(bytes, locale), "expected");
    }

    // English wording differs for 0, 1 and more. In Arabic, 0, 1 and 2 each have their own
    // sentence, and 2 carries no digits. Counts 3 to 10 take the few form, 11 to 99 the many form,
    // and 100 to 102 the other form. 103 is few again because its last two digits are 03. The
    // number itself stays in Latin digits in these rows.
    void libraryBooksCount_data() {
        QTest::addColumn<SupportedLocale>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en 0") << SupportedLocale::en << 0 << "No books in your library";
        QTest::newRow("en 1") << SupportedLocale::en << 1 << "1 book in your library";
        QTest::newRow("en 2") << SupportedLocale::en << 2 << "2 books in your library";
        QTest::newRow("en 5") << SupportedLocale::en << 5 << "5 books in your library";
        QTest::newRow("ar 0") << SupportedLocale::ar << 0 << "لا توجد كتب في مكتبتك";
        QTest::newRow("ar 1") << SupportedLocale::ar << 1 << "كتاب واحد في مكتبتك";
        QTest::newRow("ar 2 has no digits") << SupportedLocale::ar << 2 << "كتابان في مكتبتك";
        QTest::newRow("ar 3 few") << SupportedLocale::ar << 3 << "3 كتب في مكتبتك";
        QTest::newRow("ar 10 few") << SupportedLocale::ar << 10 << "10 كتب في مكتبتك";
        QTest::newRow("ar 11 many") << SupportedLocale::ar << 11 << "11 كتابًا في مكتبتك";
        QTest::newRow("ar 99 many") << SupportedLocale::ar << 99 << "99 كتابًا في مكتبتك";
        QTest::newRow("ar 100 other") << SupportedLocale::ar << 100 << "100 كتاب في مكتبتك";
        QTest::newRow("ar 101 other") << SupportedLocale::ar << 101 << "101 كتاب في مكتبتك";
        QTest::newRow("ar 102 other") << SupportedLocale::ar << 102 << "102 كتاب في مكتبتك";
        QTest::newRow("ar 103 few") << SupportedLocale::ar << 103 << "103 كتب في مكتبتك";
    }
    void libraryBooksCount() {
        QFETCH(SupportedLocale, locale);
        QFETCH(int, count);
        QTEST(AppLocalizations::forLocale(locale)->libraryBooksCount(count), "expected");
    }

    // kind is a plain int: 0 network, 1 bad request, 2 unauthorized, 3 server, 4 unknown, and any
    // other value, such as 9, reads as unknown. Only bad request shows the passed message, and
    // only when it has non-blank text. Every other kind ignores the message and returns a fixed
    // sentence.
    void errorStateText_data() {
        QTest::addColumn<SupportedLocale>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString serverText = QStringLiteral("Server detail");
        QTest::newRow("network") << SupportedLocale::en << 0 << serverText
                                 << "No internet connection.";
        QTest::newRow("badRequest shows message")
            << SupportedLocale::en << 1 << "The code is wrong."
            << "The code is wrong.";
        // A message made only of spaces counts as blank, so the generic sentence is shown.
        QTest::newRow("badRequest spaces only") << SupportedLocale::en << 1 << "   "
                                                << "Something went wrong. Please try again.";
        QTest::newRow("unauthorized") << SupportedLocale::en << 2 << serverText
                                      << "Your session has expired. Please sign in again.";
        QTest::newRow("server") << SupportedLocale::en << 3 << serverText
                                << "Something went wrong on our end. Please try again shortly.";
        QTest::newRow("unknown") << SupportedLocale::en << 4 << serverText
                                 << "Something went wrong. Please try again.";
        QTest::newRow("out of range reads as unknown")
            << SupportedLocale::en << 9 << serverText << "Something went wrong. Please try again.";
        QTest::newRow("ar network")
            << SupportedLocale::ar << 0 << serverText << "لا يوجد اتصال بالإنترنت.";
        QTest::newRow("ar server")
            << SupportedLocale::ar << 3 << serverText << "حصل خطأ عندنا. حاول تاني بعد شوية.";
        // A null message for bad request also falls back to the generic sentence in Arabic.
        QTest::newRow("ar badRequest empty")
            << SupportedLocale::ar << 1 << QString() << "حصل خطأ ما. حاول تاني.";
    }
    void errorStateText() {
        QFETCH(SupportedLocale, locale);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QTEST(FailureL10n::errorStateText(locale, kind, message), "expected");
    }

    // Both tables carry the same keys and the same plural shape, and no text is blank.
    void tablesAreComplete() {
        const auto en = AppLocalizations::forLocale(SupportedLocale::en);
        const auto ar = AppLocalizations::forLocale(SupportedLocale::ar);
        // The count floor rules out a table that came back empty or nearly so. The key lists must
        // then match exactly between the two languages.
        QVERIFY(en->keys().size() > 20);
        QCOMPARE(en->keys(), ar->keys());
        for (const auto& table : {en, ar}) {
            for (const QString& key : table->keys()) {
                const auto forms = table->pluralForms(key);
                // A key without plural forms is plain text and must not be blank after trimming. A
                // plural key must have non-blank zero, one and other forms, and a failure prints
                // the key and form.
                if (forms.isEmpty()) {
                    QVERIFY2(!table->text(key).trimmed().isEmpty(), qPrintable(key));
                    continue;
                }
                for (const char* needed : {"zero", "one", "other"}) {
                    QVERIFY2(!forms.value(QLatin1String(needed)).trimmed().isEmpty(),
                             qPrintable(key + QLatin1Char('/') + QLatin1String(needed)));
                }
            }
        }
    }

    void textsAreExactAndMissingKeysComeBack() {
        const auto en = AppLocalizations::forLocale(SupportedLocale::en);
        QCOMPARE(en->text(QStringLiteral("connectivityStatusPrefix")),
                 QStringLiteral("Connection status: "));
        QCOMPARE(en->text(QStringLiteral("navMyBooks")), QStringLiteral("My Books"));
        QCOMPARE(AppLocalizations::forLocale(SupportedLocale::ar)->text(QStringLiteral("ok")),
                 QStringLiteral("حسنًا"));
        // The first lookup of an unknown key logs one warning naming it and returns the key itself
        // as the text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("missing text noSuchKey"));
        QCOMPARE(en->text(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
        // Reported once only: a second lookup must not warn again (ignoreMessage would fail).
        QCOMPARE(en->text(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
        // roleLabel turns a UserRole into the label of the table's language.
        QCOMPARE(en->roleLabel(UserRole::teacher), QStringLiteral("Teacher"));
        QCOMPARE(AppLocalizations::forLocale(SupportedLocale::ar)->roleLabel(UserRole::teacher),
                 QStringLiteral("معلّم"));
    }

    void tablesMergeFilesByKey() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The QFile is a local of the lambda, so each file is closed and complete before the
        // folder is read.
        auto write = [&](const QString& name, const QByteArray& json) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(json);
        };
        write(QStringLiteral("app_en.json"), R"({"ok": "OK", "shared": "from app"})");
        write(QStringLiteral("auth_en.json"), R"({"signIn": "Sign in", "shared": "from auth"})");
        // auth_ar.json must not feed the English table: signIn keeps the value from auth_en.json.
        write(QStringLiteral("auth_ar.json"), R"({"signIn": "ignored for English"})");
        // shared appears in both English files. Loading warns that it is defined twice and keeps
        // the value from app_en.json, and the merged key list holds each key once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("shared.*defined twice"));
        const auto table = AppLocalizations::fromFolder(SupportedLocale::en, dir.path());
        QCOMPARE(table->keys(), QStringList({QStringLiteral("ok"), QStringLiteral("shared"),
                                             QStringLiteral("signIn")}));
        QCOMPARE(table->text(QStringLiteral("shared")), QStringLiteral("from app"));
        QCOMPARE(table->text(QStringLiteral("signIn")), QStringLiteral("Sign in"));
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
