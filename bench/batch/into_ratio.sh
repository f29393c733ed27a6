#!/bin/bash
# Sorting into dated folders against renaming in place: velmora-rename --into DIR --mkdir with
# a pattern of year and month folders, against the default in-place rename, over the same 20,000
# files on tmpfs (their stamps three hours apart, so that they fill some 80 month folders), in
# rounds interleaved and in alternating order, journal on, standard output to a file. Prints the
# medians of the times per file, their ratio, and the ratio of the least times.
#
#   bench/batch/into_ratio.sh [ROUNDS] [FILES]        (default 7, 20000)
#
# VELMORA_RENAME names the command to measure (default: the bench preset's, built when missing).
set -euo pipefail

rounds=${1:-7}
files=${2:-20000}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"

work=$(mktemp -d)
base=$(mktemp -d /dev/shm/velmora-into-XXXXXX)
trap 'rm -rf "$work" "$base"' EXIT
cc -O2 -o "$work/make_stamped_files" "$here/make_stamped_files.c"
export XDG_STATE_HOME="$base/state"

TIMEFORMAT='%3R'
# run KIND -> wall seconds
run() {
  rm -rf "$base/run" "$XDG_STATE_HOME"
  mkdir -p "$base/run/card" "$base/run/library"
  "$work/make_stamped_files" "$base/run/card" "$files" 10800 > "$base/run.list"
  local args=()
  [ "$1" = place ] ||
    args=(--into "$base/run/library" --mkdir --pattern 'yyyy"/"mm"/"yyyymmdd_hhnnss')
  sync
  local wall
  wall=$({ time "$command" "${args[@]}" --files-from "$base/run.list" > "$base/run.out"; } 2>&1)
  tail -n 1 "$base/run.out" | grep -q "^$files renamed, 0 kept" ||
    { echo "the command did not rename every file" >&2; tail -n 3 "$base/run.out" >&2; exit 1; }
  echo "$wall"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds of $files files"
interleave "$rounds" place into
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
folders=$(find "$base/run/library" -mindepth 2 -maxdepth 2 -type d 2> /dev/null | wc -l)
print_ratio "--into --mkdir ($folders month folders)" "in place" 1.15 "$files" \
  "us a file" "${times_b[*]}" "${times_a[*]}"
