#!/bin/bash
# What following sidecars costs a run that has none to follow: velmora-rename with its default
# sidecar list against --sidecars "" over the same 40,000 files on tmpfs, in rounds interleaved
# and in alternating order, journal on, standard output to a file. Prints the medians of the
# times per file, their ratio, and the ratio of the least times (interference from other
# machines on the host can raise a time, never lower it).
#
#   bench/batch/sidecars_ratio.sh [ROUNDS] [FILES]        (default 7, 40000)
#
# VELMORA_RENAME names the command to measure (default: the bench preset's, built when missing).
set -euo pipefail

rounds=${1:-7}
files=${2:-40000}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"

work=$(mktemp -d)
base=$(mktemp -d /dev/shm/velmora-sidecars-XXXXXX)
trap 'rm -rf "$work" "$base"' EXIT
cc -O2 -o "$work/make_stamped_files" "$here/make_stamped_files.c"
export XDG_STATE_HOME="$base/state"

TIMEFORMAT='%3R'
# run KIND -> wall seconds
run() {
  rm -rf "$base/run" "$XDG_STATE_HOME"
  mkdir -p "$base/run"
  "$work/make_stamped_files" "$base/run" "$files" > "$base/run.list"
  local sidecars=()
  [ "$1" = on ] || sidecars=(--sidecars "")
  sync
  local wall
  wall=$({ time "$command" "${sidecars[@]}" --files-from "$base/run.list" > "$base/run.out"; } 2>&1)
  tail -n 1 "$base/run.out" | grep -q "^$files renamed, 0 kept" ||
    { echo "the command did not rename every file" >&2; exit 1; }
  echo "$wall"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds of $files files"
interleave "$rounds" on off
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
print_ratio "sidecars on (none present)" "--sidecars \"\"" 1.05 "$files" "us a file" \
  "${times_a[*]}" "${times_b[*]}"
