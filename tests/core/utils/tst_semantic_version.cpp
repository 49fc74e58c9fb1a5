/*
 * Tests SemanticVersion. normalize turns loose version text into a three-part core. tryParse
 * rejects text that is still not a valid version. isApiNewer and the comparison operators follow
 * semantic version precedence. Text that cannot be read gives an empty result, not an error.
 */
#include "core/utils/semantic_version.h"

#include <QTest>

class TestSemanticVersion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized"); // "-" for nothing
        // Going by the rows, normalize trims, removes one leading v or V, drops everything from
        // "+", pads missing pieces with 0 and keeps the pre-release after the dash. For example,
        // "2.1-rc-1+build.7" loses "+build.7", and "2.1" is padded, giving "2.1.0-rc-1".
        QTest::newRow("full") << "1.2.3"
                              << "1.2.3";
        QTest::newRow("capital V, one piece") << "V2"
                                              << "2.0.0";
        QTest::newRow("lower v, spaces") << "  v1.4 "
                                         << "1.4.0";
        QTest::newRow("build metadata") << "1.4+17"
                                        << "1.4.0";
        QTest::newRow("pre-release keeps its dash") << "2.1-beta.1"
                                                    << "2.1.0-beta.1";
        QTest::newRow("pre-release then metadata") << "2.1-rc-1+build.7"
                                                   << "2.1.0-rc-1";
        // Rejected shapes: more than three pieces, a letter or empty piece, a trailing dot, a
        // second v, blank text and a signed piece.
        QTest::newRow("four pieces") << "1.2.3.4"
                                     << "-";
        QTest::newRow("letter piece") << "1.x"
                                      << "-";
        QTest::newRow("empty piece") << "1..2"
                                     << "-";
        QTest::newRow("trailing dot") << "1.2."
                                      << "-";
        QTest::newRow("only one v removed") << "vv1"
                                            << "-";
        QTest::newRow("empty") << "   "
                               << "-";
        QTest::newRow("signed piece") << "1.+2"
                                      << "-";
    }
    void normalize() {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        const auto result = SemanticVersion::normalize(text);
        // value_or turns an empty result into "-", so rejected rows compare as "-".
        QCOMPARE(result.value_or(QStringLiteral("-")), normalized);
    }

    // Normalised texts that are still not versions give nothing rather than an error.
    void tryParseRejectsInvalidVersions_data() {
        QTest::addColumn<QString>("text");
        // These fail precise rules: numeric parts with leading zeros, an empty pre-release or
        // identifier, characters outside the allowed set, and a line break.
        QTest::newRow("leading zero") << "1.02.0";
        QTest::newRow("empty pre-release") << "1.0.0-";
        QTest::newRow("empty identifier") << "1.0.0-beta..1";
        QTest::newRow("numeric identifier with leading zero") << "1.0.0-01";
        QTest::newRow("bad character") << "1.0.0-beta_1";
        QTest::newRow("line break in pre-release") << "1.0.0-beta\n.1";
        QTest::newRow("not a version") << "latest";
    }
    void tryParseRejectsInvalidVersions() {
        QFETCH(QString, text);
        QVERIFY(!SemanticVersion::tryParse(text));
    }

    void precedence_data() {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        // newer is true only when the api version ranks strictly above the installed one. A
        // pre-release ranks below its own release, and "+" metadata is ignored.
        QTest::newRow("patch above") << "1.3.0"
                                     << "1.2.9" << true;
        QTest::newRow("equal") << "1.3.0"
                               << "1.3.0" << false;
        QTest::newRow("pre-release below its release") << "1.3.0-beta"
                                                       << "1.3.0" << false;
        QTest::newRow("release above its pre-release") << "1.3.0"
                                                       << "1.3.0-beta" << true;
        QTest::newRow("loose forms") << "V1.4"
                                     << "1.3.2+45" << true;
        QTest::newRow("metadata ignored") << "1.3.0+99"
                                          << "1.3.0+1" << false;
        QTest::newRow("numbers, not text") << "1.10.0"
                                           << "1.9.0" << true;
        QTest::newRow("older") << "1.2.0"
                               << "1.10.0" << false;
        // Per these rows, numeric identifiers compare as numbers (11 > 2) and rank below
        // alphanumeric ones. When the shared identifiers are equal, the longer pre-release ranks
        // higher.
        QTest::newRow("numeric identifiers as numbers") << "1.0.0-beta.11"
                                                        << "1.0.0-beta.2" << true;
        QTest::newRow("numeric below alphanumeric") << "1.0.0-alpha.beta"
                                                    << "1.0.0-alpha.1" << true;
        QTest::newRow("longer pre-release above") << "1.0.0-alpha.1"
                                                  << "1.0.0-alpha" << true;
        // These pieces go past the 64-bit unsigned range (about 1.8e19), yet they must still order
        // correctly.
        QTest::newRow("huge numbers") << "1.99999999999999999999.0"
                                      << "1.99999999999999999998.0" << true;
        // If either side does not parse, the result is false.
        QTest::newRow("empty server version") << ""
                                              << "1.0.0" << false;
        QTest::newRow("server version not a version") << "soon"
                                                      << "1.0.0" << false;
        QTest::newRow("installed unknown") << "9.0.0"
                                           << "" << false;
    }
    void precedence() {
        QFETCH(QString, api);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(SemanticVersion::isApiNewer(api, installed), newer);
    }

    void comparesBothWays() {
        const auto a = SemanticVersion::tryParse(QStringLiteral("1.0.0-rc.1"));
        // "v1" normalises to 1.0.0, which ranks above its pre-release 1.0.0-rc.1.
        const auto b = SemanticVersion::tryParse(QStringLiteral("v1"));
        QVERIFY(a && b);
        QVERIFY(*a < *b);
        QVERIFY(!(*b < *a));
        // Build metadata plays no part in equality.
        QVERIFY(*b == *SemanticVersion::tryParse(QStringLiteral("1.0.0+build")));
        QCOMPARE(a->toString(), QStringLiteral("1.0.0-rc.1"));
    }
};

QTEST_APPLESS_MAIN(TestSemanticVersion)
#include "tst_semantic_version.moc"
