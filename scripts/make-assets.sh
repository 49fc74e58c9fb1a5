#!/usr/bin/env bash
# Re-creates the bundled fonts under src/assets/fonts from the npm registry:
#   Public Sans and Bricolage Grotesque (static weights 400-700, Latin), renamed to the families
#   "PublicSans" and "BricolageGrotesque" so that every weight shares one family name;
#   Material Symbols Rounded (weight 400, grade 0, optical size 24) as two static fonts, outlined
#   ("MaterialSymbolsRounded") and filled ("MaterialSymbolsRoundedFilled"), cut down to the icons
#   listed in ICONS below and addressed by code point (no ligatures are kept).
# It also writes src/core/theme/Icons.qml, the name -> code point table of those icons.
# Needs npm and python3 with fontTools and brotli (Debian: python3-fonttools python3-brotli).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/src/assets/fonts"
ICONS_QML="$ROOT/src/core/theme/Icons.qml"
PUBLIC_SANS_VERSION="5.3.0"
BRICOLAGE_VERSION="5.3.0"
SYMBOLS_VERSION="0.50.0"
PYTHON="${PYTHON:-/usr/bin/python3}"

ICONS="home menu_book person wifi wifi_off error visibility visibility_off lock image broken_image
info warning check_circle menu close arrow_back arrow_forward chevron_left chevron_right search
expand_more expand_less logout settings dark_mode light_mode language translate download delete
refresh edit mail school book library_books add check cancel cloud_off cloud_download update
fullscreen fullscreen_exit zoom_in zoom_out bookmark help photo_camera key badge account_circle
public location_city map lock_reset auto_stories sync pause play_arrow more_vert open_in_new
history schedule star description arrow_drop_down qr_code password verified palette first_page
last_page hourglass_empty storage folder person_add login mark_email_read progress_activity
download_done report"

if ! "$PYTHON" -c 'import fontTools, brotli' 2>/dev/null; then
    echo "python3 with fontTools and brotli is needed (apt-get install python3-fonttools python3-brotli)" >&2
    exit 1
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && npm pack --silent "@fontsource/public-sans@$PUBLIC_SANS_VERSION" \
    "@fontsource/bricolage-grotesque@$BRICOLAGE_VERSION" "material-symbols@$SYMBOLS_VERSION" >/dev/null)
for f in "$WORK"/*.tgz; do
    d="${f%.tgz}"
    mkdir -p "$d"
    tar xzf "$f" -C "$d"
done

rm -rf "$OUT"
mkdir -p "$OUT"
cp "$WORK"/fontsource-public-sans-*/package/LICENSE "$OUT/PublicSans-OFL.txt"
cp "$WORK"/fontsource-bricolage-grotesque-*/package/LICENSE "$OUT/BricolageGrotesque-OFL.txt"
cp "$WORK"/material-symbols-*/package/LICENSE "$OUT/MaterialSymbols-LICENSE.txt"

WORK="$WORK" OUT="$OUT" ICONS="$ICONS" ICONS_QML="$ICONS_QML" "$PYTHON" - <<'PY'
import os
from fontTools.ttLib import TTFont
from fontTools import subset
from fontTools.varLib import instancer

work, out = os.environ["WORK"], os.environ["OUT"]
weights = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold"}

def rename(font, family, style):
    name = font["name"]
    full = family if style == "Regular" else f"{family} {style}"
    for rec in list(name.names):
        if rec.nameID in (1, 2, 4, 6, 16, 17):
            name.removeNames(nameID=rec.nameID)
    for plat in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(family, 16, *plat)
        name.setName(style, 17, *plat)
        name.setName(family if style in ("Regular", "Bold") else full, 1, *plat)
        name.setName(style if style in ("Regular", "Bold") else "Regular", 2, *plat)
        name.setName(full, 4, *plat)
        name.setName(full.replace(" ", "-"), 6, *plat)

def static_text_fonts(package, stem, family):
    for weight, style in weights.items():
        src = os.path.join(work, package, "package", "files", f"{stem}-latin-{weight}-normal.woff")
        font = TTFont(src, recalcTimestamp=False)
        font.flavor = None
        rename(font, family, style)
        font["OS/2"].usWeightClass = weight
        font.save(os.path.join(out, f"{family}-{style}.ttf"))

def unpacked(prefix):
    return next(d for d in os.listdir(work) if d.startswith(prefix) and not d.endswith(".tgz"))

static_text_fonts(unpacked("fontsource-public-sans"), "public-sans", "PublicSans")
static_text_fonts(unpacked("fontsource-bricolage-grotesque"), "bricolage-grotesque", "BricolageGrotesque")

sym_dir = unpacked("material-symbols")
variable = TTFont(os.path.join(work, sym_dir, "package", "material-symbols-rounded.woff2"),
                  recalcTimestamp=False)
glyphs = set(variable.getGlyphOrder())
cmap = variable.getBestCmap()
first_cp = {}
for cp, g in sorted(cmap.items()):
    first_cp.setdefault(g, cp)
icons = []
for n in os.environ["ICONS"].split():
    if n not in first_cp:
        print(f"make-assets: icon {n} is not in the font, skipped")
        continue
    icons.append(n)

keep = set(icons) | {n + ".fill" for n in icons if n + ".fill" in glyphs}
options = subset.Options()
options.layout_features = []
options.hinting = False
options.notdef_outline = True
options.name_IDs = ["*"]
options.glyph_names = True
sub = subset.Subsetter(options)
sub.populate(glyphs=sorted(keep), unicodes=[first_cp[n] for n in icons])
sub.subset(variable)
variable.flavor = None

def font_bytes(font):
    import io
    buf = io.BytesIO()
    font.save(buf)
    buf.seek(0)
    return buf

def symbols_instance(fill, family):
    font = instancer.instantiateVariableFont(
        TTFont(font_bytes(variable), recalcTimestamp=False),
        {"FILL": 0, "GRAD": 0, "opsz": 24, "wght": 400})
    font.recalcTimestamp = False
    if fill:
        order = set(font.getGlyphOrder())
        for table in font["cmap"].tables:
            for cp, g in list(table.cmap.items()):
                if g + ".fill" in order:
                    table.cmap[cp] = g + ".fill"
    rename(font, family, "Regular")
    font.save(os.path.join(out, family + ".ttf"))

symbols_instance(False, "MaterialSymbolsRounded")
symbols_instance(True, "MaterialSymbolsRoundedFilled")

with open(os.environ["ICONS_QML"], "w", encoding="utf-8") as f:
    f.write("pragma Singleton\nimport QtQml\n\n")
    f.write("// Generated by scripts/make-assets.sh: the icons bundled in the Material Symbols fonts,\n")
    f.write("// as the text that draws each one. Use through AppIcon { name: \"menu_book\" } or\n")
    f.write("// Icons.glyph(\"menu_book\").\n")
    f.write("QtObject {\n")
    f.write("    readonly property var byName: ({\n")
    f.write(",\n".join(f"        \"{n}\": \"\\u{first_cp[n]:04x}\"" for n in icons))
    f.write("\n    })\n\n")
    f.write("    // The glyph of an icon name; empty for an unknown name.\n")
    f.write("    function glyph(name) {\n        const g = byName[name]\n        return g === undefined ? \"\" : g\n    }\n}\n")
PY
ls -l "$OUT"
