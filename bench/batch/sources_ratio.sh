#!/bin/bash
# What the date sources beyond a file's metadata cost, each against a run that does the same
# moves without them, over the same files on tmpfs (TZ=UTC, journal off), in rounds interleaved
# and in alternating order on fresh copies. Prints for each the medians of the times per file,
# their ratio, and the ratio of the least times (interference from other machines on the host
# can raise a time, never lower it):
# - 5,000 JPEGs dated by their Exif, without JSONs: --taken, which looks for each one's Takeout
#   JSON in the folder's listing, against --date-from metadata, which does not;
# - 5,000 files without metadata, each with its Takeout JSON: --date-from takeout, which reads
#   each JSON and moves it along, against the plain batch with json as a sidecar, which moves
#   the same JSONs to the same names by the stamps (the JSONs' instants);
# - 5,000 files dated in their names (IMG_20240105_090307.jpg): --date-from name against the
#   plain batch, by the stamps that are the same dates.
#
#   bench/batch/sources_ratio.sh [ROUNDS]        (default 5)
#
# VELMORA_RENAME names the command to measure (see ratio_common.sh); the photos are made by the
# maker of build/bench, built when missing.
set -euo pipefail

rounds=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"
build_dir=$source_dir/build/bench
files=5000

if [ ! -x "$build_dir/bench/photo/make_dated_photos" ]; then
  (cd "$source_dir" && cmake --preset bench > /dev/null &&
    cmake --build build/bench --target make_dated_photos > /dev/null)
fi
command -v perl > /dev/null || { echo "sources_ratio: perl is missing" >&2; exit 1; }

base=$(mktemp -d /dev/shm/velmora-sources-XXXXXX)
trap 'rm -rf "$base"' EXIT
export TZ=UTC LC_ALL=C
mkdir "$base/exif" "$base/takeout" "$base/names"
"$build_dir/bench/photo/make_dated_photos" "$base/exif" "$files"
# The k-th file of the other two is last written at 2024-01-05 09:03:07 UTC plus k minutes and a
# second, as the photos are; a Takeout JSON says the same instant, a name the same date.
perl -e '
  my ($base, $files) = @ARGV;
  for my $k (0 .. $files - 1) {
    my $at = 1704445387 + $k * 61;
    my @t = gmtime($at);
    my $photo = sprintf("%s/takeout/Photo_%05d.jpg", $base, $k);
    open(my $file, ">", $photo) or die $!; print $file "not a picture\n"; close($file);
    open($file, ">", "$photo.json") or die $!;
    print $file "{\"title\": \"Photo\", \"photoTakenTime\": {\"timestamp\": \"$at\", ",
      "\"formatted\": \"x\"}, \"geoData\": {\"latitude\": 0.0, \"longitude\": 0.0}}\n";
    close($file);
    my $named = sprintf("%s/names/IMG_%04d%02d%02d_%02d%02d%02d.jpg", $base, $t[5] + 1900,
      $t[4] + 1, $t[3], $t[2], $t[1], $t[0]);
    open($file, ">", $named) or die $!; close($file);
    utime($at, $at, $photo, "$photo.json", $named) or die $!;
  }' "$base" "$files"

# run KIND -> wall seconds, for the case of the caller (its files, its two sets of options)
case_files="" case_a=() case_b=() case_count=0
run() {
  rm -rf "$base/run"
  cp -a "$base/$case_files" "$base/run"
  local options=("${case_b[@]}")
  [ "$1" = a ] && options=("${case_a[@]}")
  local start=$EPOCHREALTIME
  "$command" --no-journal "${options[@]}" -r "$base/run" > "$base/run.out" 2> "$base/run.err"
  local end=$EPOCHREALTIME
  tail -n 1 "$base/run.out" | grep -q "^$case_count renamed, 0 kept" ||
    { echo "velmora-rename ${options[*]} did not rename every file" >&2; cat "$base/run.err" >&2
      tail -n 1 "$base/run.out" >&2; exit 1; }
  ls "$base/run" > "$base/names.$1"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

# measure LABEL-A LABEL-B [GOAL]: the two runs of the case, compared
measure() {
  interleave "$rounds" a b
  cmp -s "$base/names.a" "$base/names.b" || { echo "$1: the two give different names" >&2; exit 1; }
  print_ratio "$1" "$2" "${3:-1.05}" "$files" "us a file" "${times_a[*]}" "${times_b[*]}"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds of $files files"
echo "== $files JPEGs dated by their Exif, no JSONs"
case_files=exif case_count=$files
case_a=(--taken --extensions jpg) case_b=(--date-from metadata --extensions jpg)
measure "--taken" "--date-from metadata"
echo "== $files files, each with its Takeout JSON"
case_files=takeout case_count=$((2 * files))
case_a=(--date-from takeout --extensions jpg) case_b=(--sidecars json --extensions jpg)
measure "--date-from takeout" "the stamps, json a sidecar" 1.3
echo "== $files files dated in their names"
case_files=names case_count=$files
case_a=(--date-from name --extensions jpg) case_b=(--extensions jpg)
measure "--date-from name" "the stamps"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
