#!/usr/bin/env bash
# Draws the flat illustrations of the registration screens under src/assets/images with
# ImageMagick, in the palette of the welcome and sign-in pictures: a blush background, a peach
# sun, a sage hill, books in maroon, brick, brown, amber and greens, pages outlined in dark brown.
#   hero_registration.jpg          900 x 1200, the picture beside the registration wizard
#   hero_registration_success.jpg  480 x 480, the picture of the welcome after registration
#   avatars/student_1..4.png       256 x 256, round portraits offered as a student's avatar
#   avatars/teacher_1..4.png       256 x 256, round portraits offered as a teacher's avatar
# With the argument "avatars" only the avatars are drawn.
# Needs ImageMagick's convert.
set -euo pipefail

OUT="$(cd "$(dirname "$0")/.." && pwd)/src/assets/images"

BG='#F3E4E1' SUN='#EFCDA7' HILL='#D0D3BA' INK='#47382F' PAGE='#FFFDF8' RULE='#C4C0B8'
MAROON='#630003' BRICK='#9F3A2E' BROWN='#8F4D00' AMBER='#E8A33D' GREEN='#7A9A57'
SAGE='#A8C686' SHELF='#895A3C'

SKIN_LIGHT='#F1C9A5' SKIN_WARM='#E2AD82' SKIN_TAN='#C68B5F' SKIN_DEEP='#8D5A3B'
HAIR_DARK='#3A2A22' HAIR_BROWN='#6B4124' HAIR_GREY='#9A938C'

# One round portrait: background, clothes, skin, hair style, accessory, out file.
#   hair: short | curly | long | hijab | bald;  extra: straps | glasses | straps+book | glasses+tie
avatar() {
    local bg="$1" clothes="$2" skin="$3" hair="$4" style="$5" extra="$6" out="$7"
    local back=() front=() more=()
    case "$style" in
        short) front=(-fill "$hair" -draw "path 'M 80,108 C 78,58 178,50 176,108 C 160,84 104,80 80,108 Z'") ;;
        curly) front=(-fill "$hair" -draw "circle 92,86 92,108" -draw "circle 118,70 118,94"
                      -draw "circle 146,72 146,96" -draw "circle 166,90 166,110") ;;
        long) back=(-fill "$hair" -draw "roundrectangle 74,70 182,200 44,44")
              front=(-fill "$hair" -draw "path 'M 80,112 C 76,54 180,50 176,112 C 150,86 110,84 80,112 Z'") ;;
        hijab) back=(-fill "$hair" -draw "path 'M 62,232 C 60,150 70,58 128,56 C 186,58 196,150 194,232 Z'")
               front=(-fill "$hair" -draw "path 'M 66,190 C 56,6 200,6 190,190 L 170,190 C 178,120 162,84 128,84 C 94,84 78,120 86,190 Z'") ;;
        bald) front=(-fill "$hair" -draw "path 'M 80,118 C 78,100 84,92 88,90 L 88,122 Z'"
                     -draw "path 'M 176,118 C 178,100 172,92 168,90 L 168,122 Z'") ;;
    esac
    case "$extra" in
        straps) more=(-fill "$AMBER" -draw "roundrectangle 84,182 100,256 6,6" -draw "roundrectangle 156,182 172,256 6,6") ;;
        straps+book) more=(-fill "$AMBER" -draw "roundrectangle 84,182 100,256 6,6" -draw "roundrectangle 156,182 172,256 6,6"
                           -fill "$PAGE" -stroke "$INK" -strokewidth 3 -draw "roundrectangle 104,206 152,246 4,4"
                           -stroke none -fill "$MAROON" -draw "rectangle 104,206 112,246") ;;
        glasses) more=(-fill none -stroke "$INK" -strokewidth 4 -draw "circle 110,120 110,134"
                       -draw "circle 146,120 146,134" -draw "line 124,120 132,120" -stroke none) ;;
        glasses+tie) more=(-fill none -stroke "$INK" -strokewidth 4 -draw "circle 110,120 110,134"
                           -draw "circle 146,120 146,134" -draw "line 124,120 132,120" -stroke none
                           -fill "$PAGE" -draw "polygon 108,178 128,200 148,178 128,186"
                           -fill "$MAROON" -draw "polygon 122,192 134,192 138,240 128,252 118,240") ;;
    esac
    convert -size 256x256 "xc:$bg" \
        "${back[@]}" \
        -fill "$clothes" -draw "path 'M 40,256 C 44,196 84,176 128,176 C 172,176 212,196 216,256 Z'" \
        -fill "$skin" -draw "roundrectangle 112,150 144,186 10,10" \
        -draw "ellipse 128,116 46,52 0,360" \
        -draw "circle 80,120 80,130" -draw "circle 176,120 176,130" \
        "${front[@]}" \
        -fill "$INK" -draw "circle 110,120 110,126" -draw "circle 146,120 146,126" \
        -fill none -stroke "$INK" -strokewidth 4 -draw "stroke-linecap round path 'M 112,144 Q 128,156 144,144'" \
        -stroke none -fill '#E8917A88' -draw "circle 98,138 98,146" -draw "circle 158,138 158,146" \
        "${more[@]}" \
        \( -size 256x256 xc:black -fill white -draw "circle 128,128 128,2" \) \
        -alpha off -compose CopyOpacity -composite -strip "$out"
}

draw_avatars() {
    mkdir -p "$OUT/avatars"
    avatar "$SUN"  "$GREEN"  "$SKIN_WARM"  "$HAIR_DARK"  short  straps      "$OUT/avatars/student_1.png"
    avatar "$SAGE" "$BRICK"  "$SKIN_LIGHT" "$MAROON"     hijab  straps      "$OUT/avatars/student_2.png"
    avatar "$HILL" "$AMBER"  "$SKIN_DEEP"  "$HAIR_DARK"  curly  straps+book "$OUT/avatars/student_3.png"
    avatar "$BG"   "$BROWN"  "$SKIN_TAN"   "$HAIR_BROWN" long   straps      "$OUT/avatars/student_4.png"
    avatar "$SAGE" "$AMBER"  "$SKIN_TAN"   "$HAIR_DARK"  short  glasses+tie "$OUT/avatars/teacher_1.png"
    avatar "$SUN"  "$GREEN"  "$SKIN_WARM"  "$BROWN"      hijab  glasses     "$OUT/avatars/teacher_2.png"
    avatar "$BG"   "$BRICK"  "$SKIN_LIGHT" "$HAIR_GREY"  bald   glasses     "$OUT/avatars/teacher_3.png"
    avatar "$HILL" "$BROWN"  "$SKIN_DEEP"  "$HAIR_DARK"  long   glasses     "$OUT/avatars/teacher_4.png"
    ls -l "$OUT/avatars"
}

if [ "${1:-}" = avatars ]; then
    draw_avatars
    exit 0
fi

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
draw_avatars
