#!/bin/bash
# What a watch costs while nothing arrives: velmora-rename --watch -r over a tree of FOLDERS
# folders (on tmpfs, a few files in each, renamed by its first run), then SECONDS seconds of
# nothing. Prints the processor time the process took meanwhile, from the nanoseconds the
# scheduler counts for each of its threads (/proc/PID/task/*/schedstat), and how often it was
# woken (its context switches). The goal is less than 10 ms a minute.
#
#   bench/batch/watch_idle_cpu.sh [SECONDS] [FOLDERS]        (default 60, 100)
#
# VELMORA_RENAME names the command to measure (default: the bench preset's, built when missing).
set -euo pipefail

seconds=${1:-60}
folders=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"

work=$(mktemp -d)
base=$(mktemp -d /dev/shm/velmora-idle-XXXXXX)
watcher=
trap '[ -z "$watcher" ] || kill "$watcher" 2>/dev/null; rm -rf "$work" "$base"' EXIT
cc -O2 -o "$work/make_stamped_files" "$here/make_stamped_files.c"
export XDG_STATE_HOME="$base/state"

for ((folder = 0; folder < folders; ++folder)); do
  mkdir -p "$base/inbox/$folder"
  "$work/make_stamped_files" "$base/inbox/$folder" 10 > /dev/null
done

# The processor time of every thread of the process, in nanoseconds, and its context switches.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
switches() {
  awk '/^(non)?voluntary_ctxt_switches/ { sum += $2 } END { print sum }' /proc/"$1"/task/*/status
}

"$command" --watch -r "$base/inbox" > "$base/out" 2> "$base/err" &
watcher=$!
for ((tries = 0; tries < 600; ++tries)); do
  ! grep -q watching "$base/err" || break
  sleep 0.1
done
grep -q watching "$base/err" || { echo "the watch did not begin" >&2; exit 1; }
sleep 1
cpu_before=$(cpu_ns "$watcher")
switches_before=$(switches "$watcher")
sleep "$seconds"
cpu_after=$(cpu_ns "$watcher")
switches_after=$(switches "$watcher")
echo "$(grep -c -- ' -> ' "$base/out") files renamed by the first run in $((folders + 1)) folders"
awk -v a="$cpu_before" -v b="$cpu_after" -v s="$seconds" -v w=$((switches_after - switches_before)) 'BEGIN {
  printf "idle for %d s: %.3f ms of processor time (goal: under 10 ms a minute), %d wakeups\n",
    s, (b - a) / 1e6, w }'
