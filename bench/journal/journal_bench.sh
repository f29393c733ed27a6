#!/bin/bash
# What the journal costs a batch, and how --on-collision suffix grows, in one sitting on tmpfs.
#
#   bench/journal/journal_bench.sh [PROGRAM] [ROUNDS]
#
# PROGRAM is a Release velmora-rename (default build/default/src/cli/velmora-rename, from
# `cmake --preset default && cmake --build --preset default --target velmora-rename`). Each round
# renames 40,000 files with the journal and 40,000 with --no-journal, in turns (the order swaps
# every round, so neither always runs on a warmer cache), then 1,000 and 10,000 files of one
# second with --on-collision suffix. Only the command's own run is timed; the files are made
# before it. The journal is one file for the whole sitting, as a user's is. Prints every round
# and the medians: the journal's ratio (goal at most 1.05), by the wall clock and by processor
# time, and the suffix option's time per thousand files at both sizes (linear when the two are
# close).
set -euo pipefail
export LC_ALL=C

program=${1:-build/default/src/cli/velmora-rename}
rounds=${2:-7}
files=40000
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ "$(stat -f -c %T /dev/shm)" = tmpfs ] || { echo "/dev/shm is not tmpfs" >&2; exit 1; }

work=$(mktemp -d /dev/shm/velmora-journal-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
journal=$work/journal

# make_files FOLDER COUNT STEP: COUNT empty .jpg files whose stamps are STEP seconds apart (0:
# all in one second), and FOLDER.list with their paths.
make_files() {
  mkdir "$1"
  perl -e '
    my ($folder, $count, $step) = @ARGV;
    open(my $list, ">", "$folder.list") or die;
    for my $i (0 .. $count - 1) {
      my $path = "$folder/f$i.jpg";
      open(my $file, ">", $path) or die "$path: $!";
      close($file);
      my $stamp = 1704441787 + $i * $step;
      utime($stamp, $stamp, $path) or die;
      print $list "$path\n";
    }' "$1" "$2" "$3"
}

# timed FOLDER ARG...: runs the program over FOLDER.list and prints its wall-clock seconds and
# its processor seconds (user and system), the second less disturbed by a busy machine.
timed() {
  local folder=$1
  shift
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$program" "$@" --files-from "$folder.list" >/dev/null 2>&1; } 2>&1)
  rm -rf "$folder" "$folder.list"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

wall_on=() wall_off=() cpu_on=() cpu_off=() paired=() small=() large=()
for round in $(seq 1 "$rounds"); do
  make_files "$work/on" "$files" 1
  make_files "$work/off" "$files" 1
  if (( round % 2 )); then
    read -r w_on c_on < <(timed "$work/on" --journal "$journal")
    read -r w_off c_off < <(timed "$work/off" --no-journal)
  else
    read -r w_off c_off < <(timed "$work/off" --no-journal)
    read -r w_on c_on < <(timed "$work/on" --journal "$journal")
  fi
  make_files "$work/s1" 1000 0
  read -r w_small _ < <(timed "$work/s1" --no-journal --on-collision suffix)
  make_files "$work/s10" 10000 0
  read -r w_large _ < <(timed "$work/s10" --no-journal --on-collision suffix)
  wall_on+=("$w_on") wall_off+=("$w_off") cpu_on+=("$c_on") cpu_off+=("$c_off")
  small+=("$w_small") large+=("$w_large")
  # The two runs of a round meet the same load, so their own ratio drifts less with the machine.
  paired+=("$(awk -v a="$w_on" -v b="$w_off" 'BEGIN { printf "%.4f", a / b }')")
  printf 'round %d: %d files, journal %s s (cpu %s s), --no-journal %s s (cpu %s s); ' \
    "$round" "$files" "$w_on" "$c_on" "$w_off" "$c_off"
  printf 'suffix 1,000 %s s, 10,000 %s s\n' "$w_small" "$w_large"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
m_won=$(median "${wall_on[@]}") m_woff=$(median "${wall_off[@]}")
m_con=$(median "${cpu_on[@]}") m_coff=$(median "${cpu_off[@]}")
m_small=$(median "${small[@]}") m_large=$(median "${large[@]}")
printf '\nmedians of %d rounds; the journal holds %s bytes at the end\n' "$rounds" \
  "$(stat -c %s "$journal")"
printf '%d files, wall clock: journal %s s, --no-journal %s s, ratio %s (goal at most 1.05)\n' \
  "$files" "$m_won" "$m_woff" "$(ratio "$m_won" "$m_woff")"
printf '%d files, processor:  journal %s s, --no-journal %s s, ratio %s\n' \
  "$files" "$m_con" "$m_coff" "$(ratio "$m_con" "$m_coff")"
printf '%d files, median of the rounds'"'"' own wall-clock ratios: %s\n' "$files" \
  "$(median "${paired[@]}")"
printf 'suffix, files of one second: 1,000 in %s s (%s ms a 1,000), 10,000 in %s s (%s ms a 1,000)\n' \
  "$m_small" "$(awk -v s="$m_small" 'BEGIN { printf "%.1f", s * 1000 }')" \
  "$m_large" "$(awk -v s="$m_large" 'BEGIN { printf "%.1f", s * 100 }')"
