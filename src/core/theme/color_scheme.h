#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// Tones of one hue and chroma, in the manner of Material 3 tonal palettes. Tone is CIELAB
// lightness L* (0 black .. 100 white), as in HCT; hue and chroma are taken in CIELAB LCh rather
// than CAM16, an approximation that keeps tones exact and hues close. A colour that would fall
// outside sRGB keeps its tone and hue and loses chroma until it fits.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma) {}
    [[nodiscard]] static TonalPalette fromColor(const QColor& color);
    [[nodiscard]] QColor tone(double tone) const;
    [[nodiscard]] double hue() const { return m_hue; }
    [[nodiscard]] double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

// The colour roles of one theme: the fixed brand colours plus the roles derived from the seed.
// Role names never begin with "on" (QML would read them as signal handlers): the colour drawn on
// a role X is "textOnX".
struct AppColorScheme {
    // Every role, in a stable order: (name, colour).
    QList<QPair<QString, QColor>> roles;

    [[nodiscard]] QColor color(const QString& name) const;
    [[nodiscard]] QVariantMap toVariantMap() const;

    [[nodiscard]] static const AppColorScheme& light();
    [[nodiscard]] static const AppColorScheme& dark();
};
