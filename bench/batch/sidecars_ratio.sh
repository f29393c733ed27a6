#!/bin/bash
# What following sidecars costs a run that has none to follow: velmora-rename with its default
# sidecar list against --sidecars "" over the same 40,000 files on tmpfs, in rounds interleaved
# and in alternating order, journal on, standard output to a file. Prints the medians of the
# times per file, their ratio, and the ratio of the least times (interference from other
# machines on the host can raise a time, never lower it).
#
#   bench/batch/sidecars_ratio.sh [ROUNDS] [FILES]        (default 7, 40000)
#
# VELMORA_RENAME names the command to measure (default: build/bench/src/cli/velmora-rename,
# built with the bench preset when missing).
set -euo pipefail

rounds=${1:-7}
files=${2:-40000}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
command=${VELMORA_RENAME:-$source_dir/build/bench/src/cli/velmora-rename}
if [ ! -x "$command" ]; then
  (cd "$source_dir" && cmake --preset bench > /dev/null &&
    cmake --build build/bench --target velmora-rename > /dev/null)
fi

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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds of $files files"
on=() off=()
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then order="on off"; else order="off on"; fi
  for kind in $order; do
    wall=$(run "$kind")
    if [ "$kind" = on ]; then on+=("$wall"); else off+=("$wall"); fi
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
mon=$(printf '%s\n' "${on[@]}" | median)
moff=$(printf '%s\n' "${off[@]}" | median)
lon=$(printf '%s\n' "${on[@]}" | sort -g | head -n 1)
loff=$(printf '%s\n' "${off[@]}" | sort -g | head -n 1)
awk -v f="$files" -v on="$mon" -v off="$moff" -v lon="$lon" -v loff="$loff" 'BEGIN {
  printf "sidecars on (none present): %.2f us a file; --sidecars \"\": %.2f us a file\n",
    on * 1e6 / f, off * 1e6 / f
  printf "ratio of the medians: %.3f; of the least times: %.3f (goal: at most 1.05)\n",
    on / off, lon / loff }'
