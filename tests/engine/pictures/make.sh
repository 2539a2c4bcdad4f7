#!/usr/bin/env bash
# Writes the picture files of the decoder's table test, one small picture in each of the layouts
# a PNG or JPEG file may hold, and what ImageMagick reads in each. Needs ImageMagick; the files
# are committed.
set -euo pipefail
cd "$(dirname "$0")"
src=(-size 23x17 -define gradient:angle=30 gradient:'#e0407a'-'#2060c0' -fill '#ffd000' -draw 'circle 11,8 15,8')
convert "${src[@]}" PNG24:rgb.png
convert "${src[@]}" -alpha set -channel A -fx 'i/w' PNG32:rgba.png
convert "${src[@]}" -alpha set -channel A -fx 'i/w' -depth 16 PNG64:rgba16.png
convert "${src[@]}" -depth 16 PNG48:rgb16.png
convert "${src[@]}" -colors 12 PNG8:palette.png
convert "${src[@]}" -transparent '#ffd000' -colors 12 PNG8:palette-transparent.png
convert "${src[@]}" -colorspace Gray -depth 8 -define png:color-type=0 gray.png
convert "${src[@]}" -colorspace Gray -threshold 50% -depth 1 -define png:color-type=0 -define png:bit-depth=1 gray1.png
convert "${src[@]}" -colorspace Gray -alpha set -channel A -fx 'j/h' -define png:color-type=4 gray-alpha.png
convert "${src[@]}" -transparent '#ffd000' -define png:color-type=2 rgb-transparent.png
convert "${src[@]}" -colorspace Gray -threshold 50% -transparent white -define png:color-type=0 -define png:bit-depth=8 gray-transparent.png
convert "${src[@]}" -interlace PNG PNG24:interlaced.png
convert "${src[@]}" -quality 90 -sampling-factor 4:2:0 yuv420.jpg
convert "${src[@]}" -quality 90 -sampling-factor 1x1 yuv444.jpg
convert "${src[@]}" -quality 85 -interlace JPEG progressive.jpg
convert "${src[@]}" -colorspace Gray -quality 90 gray.jpg
convert "${src[@]}" -colorspace CMYK -quality 90 cmyk.jpg
# What ImageMagick reads in each, as eight-bit RGBA rows (it rounds sixteen-bit samples where a
# decoder that keeps the high byte does not, so the test allows one step).
for f in *.png *.jpg; do convert "$f" -depth 8 "rgba:$f.rgba"; done
