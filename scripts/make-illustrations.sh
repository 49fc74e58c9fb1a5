#!/usr/bin/env bash
# Draws the flat illustrations of the registration screens under src/assets/images with
# ImageMagick, in the palette of the welcome and sign-in pictures: a blush background, a peach
# sun, a sage hill, books in maroon, brick, brown, amber and greens, pages outlined in dark brown.
#   hero_registration.jpg          900 x 1200, the picture beside the registration wizard
#   hero_registration_success.jpg  480 x 480, the picture of the welcome after registration
# Needs ImageMagick's convert.
set -euo pipefail

OUT="$(cd "$(dirname "$0")/.." && pwd)/src/assets/images"

BG='#F3E4E1' SUN='#EFCDA7' HILL='#D0D3BA' INK='#47382F' PAGE='#FFFDF8' RULE='#C4C0B8'
MAROON='#630003' BRICK='#9F3A2E' BROWN='#8F4D00' AMBER='#E8A33D' GREEN='#7A9A57'
SAGE='#A8C686' SHELF='#895A3C'

# A new account: a member card with its portrait, a mail envelope with the code, books.
convert -size 900x1200 "xc:$BG" \
    -fill "$SUN" -draw "circle 690,250 690,450" \
    -fill "$HILL" -draw "path 'M 0,960 C 260,880 520,1010 900,900 L 900,1200 L 0,1200 Z'" \
    -fill "$MAROON" -draw "circle 140,170 140,180" -draw "circle 230,110 230,120" \
    -draw "circle 110,300 110,310" \
    -fill "$SHELF" -draw "roundrectangle 150,1058 750,1082 8,8" \
    -fill "$GREEN" -draw "roundrectangle 190,870 250,1058 6,6" \
    -fill "$BRICK" -draw "roundrectangle 258,900 312,1058 6,6" \
    -fill "$AMBER" -draw "roundrectangle 320,850 392,1058 6,6" \
    -fill "$MAROON" -draw "roundrectangle 400,888 452,1058 6,6" \
    -fill "$BROWN" -draw "roundrectangle 460,860 526,1058 6,6" \
    -fill "$SAGE" -draw "roundrectangle 534,896 582,1058 6,6" \
    -fill "$BRICK" -draw "roundrectangle 590,876 652,1058 6,6" \
    -fill "$GREEN" -draw "roundrectangle 660,905 706,1058 6,6" \
    -fill '#FFFFFF55' -draw "rectangle 198,890 242,898" -draw "rectangle 266,920 304,928" \
    -draw "rectangle 328,870 384,878" -draw "rectangle 408,908 444,916" \
    -draw "rectangle 468,880 518,888" -draw "rectangle 542,916 574,924" \
    -draw "rectangle 598,896 644,904" -draw "rectangle 668,925 698,933" \
    -fill "$PAGE" -stroke "$INK" -strokewidth 5 -draw "roundrectangle 150,330 690,700 28,28" \
    -stroke none -fill "$SUN" -draw "circle 290,540 290,625" \
    -fill "$BROWN" -draw "circle 290,515 290,552" \
    -draw "path 'M 225,612 C 235,570 345,570 355,612 Z'" \
    -fill "$RULE" -draw "roundrectangle 410,480 640,496 8,8" -draw "roundrectangle 410,530 600,546 8,8" \
    -draw "roundrectangle 410,580 620,596 8,8" \
    -fill "$AMBER" -draw "roundrectangle 190,358 330,378 10,10" \
    -fill "$GREEN" -draw "circle 660,330 660,395" \
    -stroke "$PAGE" -strokewidth 14 -draw "line 660,300 660,360" -draw "line 630,330 690,330" \
    -stroke "$INK" -strokewidth 5 -fill "$PAGE" -draw "roundrectangle 470,680 780,860 14,14" \
    -fill none -draw "polyline 472,690 625,790 778,690" \
    -stroke none -fill "$AMBER" -draw "circle 760,690 760,730" \
    -fill "$PAGE" -draw "circle 760,690 760,704" \
    -quality 86 -strip "$OUT/hero_registration.jpg"

# Welcome aboard: an open book with a check mark and a few sparks.
convert -size 480x480 "xc:$BG" \
    -fill "$SUN" -draw "circle 330,150 330,260" \
    -fill "$HILL" -draw "path 'M 0,370 C 140,330 300,400 480,350 L 480,480 L 0,480 Z'" \
    -fill "$MAROON" -draw "roundrectangle 90,330 390,352 6,6" \
    -fill "$GREEN" -draw "roundrectangle 110,352 370,372 6,6" \
    -fill "$AMBER" -draw "roundrectangle 100,372 380,394 6,6" \
    -fill "$PAGE" -stroke "$INK" -strokewidth 4 \
    -draw "path 'M 100,200 C 150,180 210,190 240,215 L 240,335 C 210,310 150,305 100,325 Z'" \
    -draw "path 'M 380,200 C 330,180 270,190 240,215 L 240,335 C 270,310 330,305 380,325 Z'" \
    -stroke "$RULE" -strokewidth 3 \
    -draw "line 125,230 215,238" -draw "line 125,255 215,262" -draw "line 125,280 215,286" \
    -draw "line 265,238 355,230" -draw "line 265,262 355,255" -draw "line 265,286 355,280" \
    -stroke none -fill "$GREEN" -draw "circle 240,140 240,190" \
    -stroke "$PAGE" -strokewidth 12 -fill none -draw "stroke-linejoin round stroke-linecap round polyline 218,140 234,158 264,124" \
    -stroke none -fill "$MAROON" -draw "circle 90,110 90,118" -draw "circle 400,90 400,97" \
    -fill "$AMBER" -draw "circle 150,70 150,78" -draw "circle 420,250 420,258" \
    -fill "$BRICK" -draw "circle 60,230 60,237" \
    -quality 86 -strip "$OUT/hero_registration_success.jpg"

ls -l "$OUT/hero_registration.jpg" "$OUT/hero_registration_success.jpg"
