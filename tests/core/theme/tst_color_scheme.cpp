/*
 * Checks the light and dark colour schemes: the same role names in both, with every colour valid
 * and opaque. A table pins each fixed role to an exact hex value in each theme. Derived container
 * roles are checked against lightness limits instead of exact values. Checks on TonalPalette cover
 * the two ends of its tone range and a colour asked for at a chroma beyond the sRGB gamut.
 */
#include "core/theme/color_scheme.h"

#include <QTest>

class TestColorScheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both themes define the same roles, every one a valid colour, and only the shadow and scrim
    // are black (a black text-on colour in the dark theme would be unreadable).
    void everyRoleIsDefinedInBothThemes() {
        const AppColorScheme& light = AppColorScheme::light();
        const AppColorScheme& dark = AppColorScheme::dark();
        // Roles are compared index by index, so both themes must list the same names in the same
        // order.
        QCOMPARE(light.roles.size(), dark.roles.size());
        for (qsizetype i = 0; i < light.roles.size(); ++i) {
            QCOMPARE(light.roles[i].first, dark.roles[i].first);
        }
        for (const AppColorScheme* scheme : {&light, &dark}) {
            for (const auto& [name, color] : scheme->roles) {
                QVERIFY2(color.isValid(), qPrintable(name));
                // Every role is fully opaque; an alpha below 255 fails.
                QCOMPARE(color.alpha(), 255);
                // Shadow and scrim are the only roles allowed to be pure black.
                if (name != QLatin1String("shadow") && name != QLatin1String("scrim")) {
                    QVERIFY2(color != QColor(Qt::black), qPrintable(name));
                }
            }
        }
    }

    void fixedColours_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        // QColor::name() yields lowercase #rrggbb, so each expected value must be written in that
        // form.
        QTest::newRow("primary") << "primary"
                                 << "#630004"
                                 << "#ffb3b0";
        QTest::newRow("textOnPrimary dark") << "textOnPrimary"
                                            << "#ffffff"
                                            << "#4a0002";
        QTest::newRow("secondary") << "secondary"
                                   << "#7a9b57"
                                   << "#b2d18c";
        QTest::newRow("tertiary") << "tertiary"
                                  << "#e8a33d"
                                  << "#ffc16a";
        QTest::newRow("error") << "error"
                               << "#ba1a1a"
                               << "#ffb4ab";
        QTest::newRow("surface") << "surface"
                                 << "#ffffff"
                                 << "#211b18";
        QTest::newRow("textOnSurface") << "textOnSurface"
                                       << "#33241f"
                                       << "#f8eee8";
        QTest::newRow("outline") << "outline"
                                 << "#ddd5cd"
                                 << "#8f817a";
        QTest::newRow("surfaceContainer") << "surfaceContainer"
                                          << "#f1e9de"
                                          << "#2b231f";
        QTest::newRow("surfaceContainerHighest") << "surfaceContainerHighest"
                                                 << "#f4e4e1"
                                                 << "#3a2b29";
        QTest::newRow("windowBackground") << "windowBackground"
                                          << "#fbf6f1"
                                          << "#171311";
        QTest::newRow("success") << "success"
                                 << "#2e6a3d"
                                 << "#9bd6a5";
        // Dark warning shares its value, #ffc16a, with dark tertiary.
        QTest::newRow("warning") << "warning"
                                 << "#8f4d00"
                                 << "#ffc16a";
        QTest::newRow("muted") << "muted"
                               << "#8a7a6b"
                               << "#c5b8ae";
    }
    void fixedColours() {
        QFETCH(QString, role);
        // QTEST compares the first argument with the current row's value in the column named by
        // the second.
        QTEST(AppColorScheme::light().color(role).name(), "light");
        QTEST(AppColorScheme::dark().color(role).name(), "dark");
    }

    // Derived containers keep the seed's hue family and sit at the right end of lightness: light
    // containers are light, dark containers are dark, and text on them contrasts.
    void derivedRolesFollowTheirTones() {
        const AppColorScheme& light = AppColorScheme::light();
        const AppColorScheme& dark = AppColorScheme::dark();
        // A light container must be very light (lightness above 0.8) and its text very dark (below
        // 0.2), and the dark theme reverses both.
        QVERIFY(light.color(QStringLiteral("primaryContainer")).lightnessF() > 0.8);
        QVERIFY(light.color(QStringLiteral("textOnPrimaryContainer")).lightnessF() < 0.2);
        QVERIFY(dark.color(QStringLiteral("primaryContainer")).lightnessF() < 0.35);
        QVERIFY(dark.color(QStringLiteral("textOnPrimaryContainer")).lightnessF() > 0.8);
        const QColor container = light.color(QStringLiteral("primaryContainer"));
        // The primary seed #630004 is red-dominant, so its container must keep red as its largest
        // channel.
        QVERIFY(container.red() > container.green() && container.red() > container.blue());
        // inverseSurface is the other way round from its own theme: light in the dark scheme, dark
        // in the light one.
        QVERIFY(dark.color(QStringLiteral("inverseSurface")).lightnessF() > 0.8);
        QVERIFY(light.color(QStringLiteral("inverseSurface")).lightnessF() < 0.25);
    }

    void tonalPaletteEnds() {
        const TonalPalette palette = TonalPalette::fromColor(QColor(QStringLiteral("#630004")));
        // Tone 100 is pure white and tone 0 pure black, whatever the hue.
        QCOMPARE(palette.tone(100).name(), QStringLiteral("#ffffff"));
        QCOMPARE(palette.tone(0).name(), QStringLiteral("#000000"));
        // A tone out of the sRGB gamut at full chroma still yields a colour of that lightness.
        const QColor mid = TonalPalette(palette.hue(), 150).tone(50);
        QVERIFY(mid.isValid());
        QVERIFY(qAbs(mid.lightnessF() - 0.45) < 0.2);
    }
};

QTEST_GUILESS_MAIN(TestColorScheme)
#include "tst_color_scheme.moc"
