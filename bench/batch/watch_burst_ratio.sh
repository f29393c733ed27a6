#!/bin/bash
# What a watch costs a burst once it has settled: velmora-rename --watch -r over an empty folder
# on tmpfs, into which FILES files are written at once, against a one-shot velmora-rename -r of
# the same files, in rounds interleaved and in alternating order, journal on, standard output
# to a file. The watch's time runs from the end of the burst to its batch's count line (the
# last write of its output), less the settle time (what a user waits by choice; the rest is
# what the watch adds to it); the run's is its whole process. Prints the medians of the times per file, their
# ratio, and the ratio of the least times (interference from other machines on the host can
# raise a time, never lower it).
#
#   bench/batch/watch_burst_ratio.sh [ROUNDS] [FILES] [SETTLE]     (default 7, 10000, 0.5)
#
# VELMORA_RENAME names the command to measure (default: the bench preset's, built when missing).
set -euo pipefail

rounds=${1:-7}
files=${2:-10000}
settle=${3:-0.5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"

work=$(mktemp -d)
base=$(mktemp -d /dev/shm/velmora-watch-XXXXXX)
watcher=
trap '[ -z "$watcher" ] || kill "$watcher" 2>/dev/null; [ -n "${VELMORA_KEEP:-}" ] || rm -rf "$work" "$base"' EXIT
cc -O2 -o "$work/make_stamped_files" "$here/make_stamped_files.c"
export XDG_STATE_HOME="$base/state"

now() { date +%s.%N; }

# Waits (at most a minute) until the file holds a line that matches the pattern.
wait_for() {
  local deadline=$((SECONDS + 60))
  until grep -q -- "$2" "$1" 2> /dev/null; do
    ((SECONDS < deadline)) || { echo "no '$2' in $1 within a minute" >&2; exit 1; }
    sleep 0.05
  done
}

# run KIND -> seconds
run() {
  rm -rf "$base/run" "$XDG_STATE_HOME"
  mkdir -p "$base/run"
  sync
  if [ "$1" = run ]; then
    "$work/make_stamped_files" "$base/run" "$files" > /dev/null
    local wall
    TIMEFORMAT='%3R'
    wall=$({ time "$command" -r "$base/run" > "$base/run.out"; } 2>&1)
    tail -n 1 "$base/run.out" | grep -q "^$files renamed, 0 kept" ||
      { echo "the run did not rename every file" >&2; exit 1; }
    echo "$wall"
    return
  fi
  # The watch writes nothing after a batch's count line, which it flushes at once: the last
  # write of its output is the batch's end.
  "$command" --watch -r --settle "$settle" "$base/run" > "$base/run.out" 2> "$base/run.err" &
  watcher=$!
  wait_for "$base/run.err" "watching"
  "$work/make_stamped_files" "$base/run" "$files" > /dev/null
  local written
  written=$(now)
  wait_for "$base/run.out" "^$files renamed, 0 kept"
  local done
  done=$(stat -c %.9Y "$base/run.out")
  kill -TERM "$watcher"
  wait "$watcher"
  watcher=
  ! grep -q "lost" "$base/run.err" || echo "(a round with an overflow)" >&2
  awk -v a="$written" -v b="$done" -v s="$settle" 'BEGIN { printf "%.3f\n", b - a - s }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds of $files files, settle $settle s"
interleave "$rounds" watch run
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
print_ratio "--watch, once settled" "one-shot run" 1.2 "$files" "us a file" \
  "${times_a[*]}" "${times_b[*]}"
