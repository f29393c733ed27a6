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
# and the medians: the journal's ratio (goal at most 1.05) and the suffix option's time per file
# at both sizes (linear when the two are close).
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

# timed FOLDER ARG...: runs the program over FOLDER.list and prints its seconds.
timed() {
  local folder=$1
  shift
  local start end
  start=$(date +%s%N)
  "$program" "$@" --files-from "$folder.list" >/dev/null
  end=$(date +%s%N)
  rm -rf "$folder" "$folder.list"
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

on=() off=() small=() large=()
for round in $(seq 1 "$rounds"); do
  make_files "$work/on" "$files" 1
  make_files "$work/off" "$files" 1
  if (( round % 2 )); then
    t_on=$(timed "$work/on" --journal "$journal")
    t_off=$(timed "$work/off" --no-journal)
  else
    t_off=$(timed "$work/off" --no-journal)
    t_on=$(timed "$work/on" --journal "$journal")
  fi
  make_files "$work/s1" 1000 0
  t_small=$(timed "$work/s1" --no-journal --on-collision suffix)
  make_files "$work/s10" 10000 0
  t_large=$(timed "$work/s10" --no-journal --on-collision suffix)
  on+=("$t_on") off+=("$t_off") small+=("$t_small") large+=("$t_large")
  printf 'round %d: %d files journal %.3f s, --no-journal %.3f s; suffix 1,000 %.3f s, 10,000 %.3f s\n' \
    "$round" "$files" "$t_on" "$t_off" "$t_small" "$t_large"
done

m_on=$(median "${on[@]}")
m_off=$(median "${off[@]}")
m_small=$(median "${small[@]}")
m_large=$(median "${large[@]}")
printf '\nmedians of %d rounds (journal %s, %s bytes at the end)\n' "$rounds" "$journal" \
  "$(stat -c %s "$journal")"
printf '%d files: journal %.3f s, --no-journal %.3f s, ratio %.3f (goal at most 1.05)\n' \
  "$files" "$m_on" "$m_off" "$(awk -v a="$m_on" -v b="$m_off" 'BEGIN { print a / b }')"
printf 'suffix, files of one second: 1,000 in %.3f s (%.1f us a file), 10,000 in %.3f s (%.1f us a file)\n' \
  "$m_small" "$(awk -v s="$m_small" 'BEGIN { print s * 1000 }')" \
  "$m_large" "$(awk -v s="$m_large" 'BEGIN { print s * 100 }')"
