/*
 * Converts colours between sRGB and CIELAB relative to D65 white to build tonal palettes, and from
 * those the light and dark role tables. A palette keeps a seed's LCh hue and chroma; tone() turns
 * a lightness back into sRGB and lowers chroma by bisection when the colour falls outside the
 * gamut. buildLight and buildDark mix fixed hex colours with palette tones, and light() and dark()
 * each build their table once, on first use.
 */
#include "core/theme/color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// D65 reference white.
constexpr double whiteX = 0.95047;
constexpr double whiteY = 1.0;
constexpr double whiteZ = 1.08883;

// The sRGB transfer curve to linear light; the straight segment below 0.04045 avoids the power
// curve's steep slope near zero. Example: 0.5 gives (0.555 / 1.055)^2.4 ≈ 0.214.
double linearize(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The inverse of linearize: 0.214 gives 1.055 × 0.214^(1/2.4) − 0.055 ≈ 0.5.
double delinearize(double channel) {
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

// The CIELAB f(t): the cube root above e = 216/24389, otherwise a straight line using k = 24389/27
// ≈ 903.3, which keeps dark colours off the cube root's steep start.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

// Compares the cube against e instead of ft against its cube root; since cubing is monotonic, the
// two tests agree.
double labFInverse(double ft) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = ft * ft * ft;
    return cube > e ? cube : (116.0 * ft - 16.0) / k;
}

struct Lab {
    double l;
    double a;
    double b;
};

// Goes sRGB, then linear light, then XYZ through the sRGB D65 matrix, then Lab divided by the
// white point. White (1, 1, 1) gives XYZ equal to the white point, f = 1 on every axis, and Lab
// (100, 0, 0). Alpha is ignored.
Lab toLab(const QColor& color) {
    const double r = linearize(color.redF());
    const double g = linearize(color.greenF());
    const double b = linearize(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / whiteX);
    const double fy = labF(y / whiteY);
    const double fz = labF(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Linear sRGB of a Lab colour; false when it lies outside the sRGB cube.
bool toLinearRgb(const Lab& lab, std::array<double, 3>& rgb) {
    // Runs toLab's steps backwards: f values from L*, a and b, then XYZ, then the inverse matrix
    // to linear RGB.
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = labFInverse(fx) * whiteX;
    const double y = labFInverse(fy) * whiteY;
    const double z = labFInverse(fz) * whiteZ;
    rgb = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
           -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
           0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    // The tolerance absorbs rounding in the matrix round trip, so a colour on the edge of the cube
    // is not rejected over a tiny error.
    constexpr double slack = 1e-6;
    return std::all_of(rgb.begin(), rgb.end(),
                       [](double c) { return c >= -slack && c <= 1.0 + slack; });
}

// Clamping before delinearizing keeps the slack that toLinearRgb allows from producing a channel
// outside 0..255. Example: linear 0.214 gives 0.5, which becomes 127.5 and rounds to 128.
QColor fromLinearRgb(const std::array<double, 3>& rgb) {
    auto channel = [](double c) {
        return std::clamp(static_cast<int>(std::lround(delinearize(std::clamp(c, 0.0, 1.0)) * 255)),
                          0, 255);
    };
    return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

// Converts polar to rectangular coordinates: hue 90 with chroma 20 gives a ≈ 0 and b = 20.
Lab fromLch(double l, double chroma, double hue) {
    const double radians = hue * std::numbers::pi / 180.0;
    return {l, chroma * std::cos(radians), chroma * std::sin(radians)};
}

// fmod keeps the sign of its input, so −30 stays −30 and is shifted to 330, while 370 becomes 10.
double normalizedHue(double hue) {
    const double h = std::fmod(hue, 360.0);
    return h < 0 ? h + 360.0 : h;
}

} // namespace

// The hue is atan2(b, a) in degrees, normalized to [0, 360), and the chroma is the distance from
// the grey axis. A grey seed has a = b = 0, which gives chroma 0 and hue 0.
TonalPalette TonalPalette::fromColor(const QColor& color) {
    const Lab lab = toLab(color);
    const double hue = normalizedHue(std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi);
    return {hue, std::hypot(lab.a, lab.b)};
}

// The palette's own chroma is tried first; the search below runs only when that colour lies
// outside sRGB.
QColor TonalPalette::tone(double tone) const {
    std::array<double, 3> rgb{};
    if (toLinearRgb(fromLch(tone, m_chroma, m_hue), rgb)) {
        return fromLinearRgb(rgb);
    }
    // Largest chroma that stays inside sRGB at this tone and hue.
    double low = 0.0;
    double high = m_chroma;
    // low only ever moves to a chroma that passed the gamut test, and high only to one that
    // failed. Thirty halvings leave a gap of m_chroma / 2^30, about 4.5e-8 for chroma 48.
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2.0;
        if (toLinearRgb(fromLch(tone, mid, m_hue), rgb)) {
            low = mid;
        } else {
            high = mid;
        }
    }
    // rgb is recomputed for low because the loop's last test may have been at a rejected mid,
    // which would leave that colour in rgb.
    toLinearRgb(fromLch(tone, low, m_hue), rgb);
    return fromLinearRgb(rgb);
}

namespace {

struct Palettes {
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;
};

// The seed's core palettes: primary keeps at least a vivid chroma, secondary is a muted version
// of the seed, tertiary turns the hue by 60 degrees, the neutrals are near-grey.
Palettes palettesFor(const QColor& seed) {
    const TonalPalette source = TonalPalette::fromColor(seed);
    const double hue = source.hue();
    // Error always uses hue 25 and chroma 84, whatever the seed. A seed with chroma 30 gets
    // primary chroma 48, while one with chroma 70 keeps 70.
    return {TonalPalette(hue, std::max(48.0, source.chroma())),
            TonalPalette(hue, 16.0),
            TonalPalette(normalizedHue(hue + 60.0), 24.0),
            TonalPalette(hue, 4.0),
            TonalPalette(hue, 8.0),
            TonalPalette(25.0, 84.0)};
}

// Parses the text through QColor's string form; text that cannot be parsed gives an invalid
// QColor.
QColor hex(const char* text) {
    return QColor(QString::fromLatin1(text));
}

AppColorScheme buildLight() {
    // The seed matches the fixed primary colour, so the derived primary tones share its hue.
    // Containers and text on strong colours use light tones (90–100), and text on containers uses
    // tone 10.
    const Palettes p = palettesFor(hex("#630004"));
    AppColorScheme s;
    s.roles = {
        {QStringLiteral("primary"), hex("#630004")},
        {QStringLiteral("textOnPrimary"), p.primary.tone(100)},
        {QStringLiteral("primaryContainer"), p.primary.tone(90)},
        {QStringLiteral("textOnPrimaryContainer"), p.primary.tone(10)},
        {QStringLiteral("inversePrimary"), p.primary.tone(80)},
        {QStringLiteral("secondary"), hex("#7A9B57")},
        {QStringLiteral("textOnSecondary"), p.secondary.tone(100)},
        {QStringLiteral("secondaryContainer"), p.secondary.tone(90)},
        {QStringLiteral("textOnSecondaryContainer"), p.secondary.tone(10)},
        {QStringLiteral("tertiary"), hex("#E8A33D")},
        {QStringLiteral("textOnTertiary"), p.tertiary.tone(100)},
        {QStringLiteral("tertiaryContainer"), p.tertiary.tone(90)},
        {QStringLiteral("textOnTertiaryContainer"), p.tertiary.tone(10)},
        {QStringLiteral("error"), hex("#BA1A1A")},
        {QStringLiteral("textOnError"), p.error.tone(100)},
        {QStringLiteral("errorContainer"), p.error.tone(90)},
        {QStringLiteral("textOnErrorContainer"), p.error.tone(10)},
        {QStringLiteral("surface"), hex("#FFFFFF")},
        {QStringLiteral("textOnSurface"), hex("#33241F")},
        {QStringLiteral("textOnSurfaceVariant"), p.neutralVariant.tone(30)},
        {QStringLiteral("surfaceContainerLowest"), p.neutral.tone(100)},
        {QStringLiteral("surfaceContainerLow"), p.neutral.tone(96)},
        {QStringLiteral("surfaceContainer"), hex("#F1E9DE")},
        {QStringLiteral("surfaceContainerHigh"), p.neutral.tone(92)},
        {QStringLiteral("surfaceContainerHighest"), hex("#F4E4E1")},
        {QStringLiteral("outline"), hex("#DDD5CD")},
        {QStringLiteral("outlineVariant"), p.neutralVariant.tone(80)},
        {QStringLiteral("inverseSurface"), p.neutral.tone(20)},
        {QStringLiteral("textOnInverseSurface"), p.neutral.tone(95)},
        {QStringLiteral("windowBackground"), hex("#FBF6F1")},
        {QStringLiteral("shadow"), QColor(0, 0, 0)},
        {QStringLiteral("scrim"), QColor(0, 0, 0)},
        {QStringLiteral("success"), hex("#2E6A3D")},
        {QStringLiteral("warning"), hex("#8F4D00")},
        {QStringLiteral("muted"), hex("#8A7A6B")},
    };
    return s;
}

AppColorScheme buildDark() {
    // The dark table reverses the tone choices: containers at 30, text on them at 90, and neutral
    // surfaces between 4 and 17.
    const Palettes p = palettesFor(hex("#FFB3B0"));
    AppColorScheme s;
    s.roles = {
        {QStringLiteral("primary"), hex("#FFB3B0")},
        {QStringLiteral("textOnPrimary"), hex("#4A0002")},
        {QStringLiteral("primaryContainer"), p.primary.tone(30)},
        {QStringLiteral("textOnPrimaryContainer"), p.primary.tone(90)},
        {QStringLiteral("inversePrimary"), p.primary.tone(40)},
        {QStringLiteral("secondary"), hex("#B2D18C")},
        {QStringLiteral("textOnSecondary"), p.secondary.tone(20)},
        {QStringLiteral("secondaryContainer"), p.secondary.tone(30)},
        {QStringLiteral("textOnSecondaryContainer"), p.secondary.tone(90)},
        {QStringLiteral("tertiary"), hex("#FFC16A")},
        {QStringLiteral("textOnTertiary"), p.tertiary.tone(20)},
        {QStringLiteral("tertiaryContainer"), p.tertiary.tone(30)},
        {QStringLiteral("textOnTertiaryContainer"), p.tertiary.tone(90)},
        {QStringLiteral("error"), hex("#FFB4AB")},
        {QStringLiteral("textOnError"), p.error.tone(20)},
        {QStringLiteral("errorContainer"), p.error.tone(30)},
        {QStringLiteral("textOnErrorContainer"), p.error.tone(90)},
        {QStringLiteral("surface"), hex("#211B18")},
        {QStringLiteral("textOnSurface"), hex("#F8EEE8")},
        {QStringLiteral("textOnSurfaceVariant"), p.neutralVariant.tone(80)},
        {QStringLiteral("surfaceContainerLowest"), p.neutral.tone(4)},
        {QStringLiteral("surfaceContainerLow"), p.neutral.tone(10)},
        {QStringLiteral("surfaceContainer"), hex("#2B231F")},
        {QStringLiteral("surfaceContainerHigh"), p.neutral.tone(17)},
        {QStringLiteral("surfaceContainerHighest"), hex("#3A2B29")},
        {QStringLiteral("outline"), hex("#8F817A")},
        {QStringLiteral("outlineVariant"), p.neutralVariant.tone(30)},
        {QStringLiteral("inverseSurface"), p.neutral.tone(90)},
        {QStringLiteral("textOnInverseSurface"), p.neutral.tone(20)},
        {QStringLiteral("windowBackground"), hex("#171311")},
        {QStringLiteral("shadow"), QColor(0, 0, 0)},
        {QStringLiteral("scrim"), QColor(0, 0, 0)},
        {QStringLiteral("success"), hex("#9BD6A5")},
        {QStringLiteral("warning"), hex("#FFC16A")},
        {QStringLiteral("muted"), hex("#C5B8AE")},
    };
    return s;
}

} // namespace

// A linear search in role order; the first match wins, and an unknown name gives an invalid
// QColor.
QColor AppColorScheme::color(const QString& name) const {
    for (const auto& [role, value] : roles) {
        if (role == name) {
            return value;
        }
    }
    return {};
}

// Keyed by role name, so if a name appeared twice, the later colour would replace the earlier one.
QVariantMap AppColorScheme::toVariantMap() const {
    QVariantMap map;
    for (const auto& [role, value] : roles) {
        map.insert(role, value);
    }
    return map;
}

// A function-local static, initialised once and thread-safely on the first call; later calls
// return the same object.
const AppColorScheme& AppColorScheme::light() {
    static const AppColorScheme scheme = buildLight();
    return scheme;
}

const AppColorScheme& AppColorScheme::dark() {
    static const AppColorScheme scheme = buildDark();
    return scheme;
}
