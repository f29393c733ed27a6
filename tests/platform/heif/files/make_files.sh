#!/bin/bash
# Makes the HEIF and AVIF files of the tests beside this script, as phones and heif-enc make
# them, from small JPEGs that carry a date taken (2025:05:09 11:38:44.823):
#   small.heic        64 x 48, as heif-enc makes it: exiv2 0.27 finds no date in it
#   damaged-icc.heic  640 x 480 with an ICC profile whose own length disagrees with its box, as a
#                     Samsung Galaxy S24 FE writes it: exiv2 0.27 refuses it, "Not a valid ICC
#                     Profile"
#   small.avif        64 x 48, AVIF
#   xmp.heic          64 x 48 with the date in XMP alone (2021-07-01T12:00:00.7+09:00): exiv2 0.27
#                     finds none in it
# Needs ffmpeg, exiftool (libimage-exiftool-perl) and heif-enc (libheif-examples). The files
# are committed; this script says how they came about.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

jpeg() {  # NAME SIZE: a red JPEG with the date taken
  ffmpeg -v error -f lavfi -i "color=c=red:s=$2" -frames:v 1 "$work/$1"
  exiftool -q -overwrite_original '-DateTimeOriginal=2025:05:09 11:38:44' \
    '-SubSecTimeOriginal=823' "$work/$1"
}

jpeg small.jpg 64x48
heif-enc -q 50 "$work/small.jpg" -o "$here/small.heic"
heif-enc -A -q 50 "$work/small.jpg" -o "$here/small.avif"
ffmpeg -v error -f lavfi -i color=c=blue:s=64x48 -frames:v 1 "$work/xmp.jpg"
exiftool -q -overwrite_original '-XMP-exif:DateTimeOriginal=2021-07-01T12:00:00.7+09:00' \
  "$work/xmp.jpg"
heif-enc -q 50 "$work/xmp.jpg" -o "$here/xmp.heic"

# A display profile of no tags: the 128-byte header (its length, 132, first) and a tag count of 0.
{
  printf '\x00\x00\x00\x84none\x02\x10\x00\x00mntrRGB XYZ '
  head -c 12 /dev/zero
  printf 'acsp'
  head -c 88 /dev/zero
  head -c 4 /dev/zero
} > "$work/display.icc"
jpeg profiled.jpg 640x480
exiftool -q -overwrite_original "-ICC_Profile<=$work/display.icc" "$work/profiled.jpg"
heif-enc -q 10 "$work/profiled.jpg" -o "$work/profiled.heic"
# The profile's length says 136 where its colr box holds 132 bytes.
at=$(grep -obUa 'colrprof' "$work/profiled.heic" | head -n 1 | cut -d: -f1)
cp "$work/profiled.heic" "$here/damaged-icc.heic"
printf '\x00\x00\x00\x88' |
  dd of="$here/damaged-icc.heic" bs=1 seek=$((at + 8)) conv=notrunc status=none
