#!/bin/bash
# velmora-rename against the naive loop of the same system calls (naive_rename_loop.c): for each
# case, rounds of each on fresh files, interleaved and in alternating order, and the medians of
# their times per file. Every run of the command records its moves in a journal that holds no run
# yet; what a run costs that finds the journal due for pruning is measured on its own, as
# otherwise the prunes would fall on whichever cases the growth of the sitting's journal happens
# to reach. Then the peak memory of the command at a million paths (--files-from).
#
#   bench/batch/syscall_ratio.sh [ROUNDS]        (default 5)
#
# VELMORA_RENAME names the command to measure (default: build/bench/src/cli/velmora-rename,
# built with the bench preset when missing). VELMORA_RENAME_BEFORE names a second one, an
# earlier build say, timed in the same rounds as the first and the loop, all in turn, and
# compared with both; several, separated by colons (before1, before2, ...), are each timed and
# compared so. VELMORA_RENAME_ARGS adds options to every run of either ("--no-journal").
# VELMORA_RATIO_CASES keeps only the cases whose names match that extended regular expression
# ("tmpfs, 40000"), and leaves out the journal's pruning and the peak memory: a sitting for the
# ratios alone. Standard output of the command goes to a file on the file system of the case.
# The machine's load is printed before and after: on a shared machine the wall times move with
# it, the CPU times (user + system) much less. Pinned (taskset -c 0,1 bench/batch/...), every
# program of the sitting runs on those processors.
set -euo pipefail

rounds=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
command=${VELMORA_RENAME:-$source_dir/build/bench/src/cli/velmora-rename}
befores=()
[ -z "${VELMORA_RENAME_BEFORE:-}" ] || IFS=':' read -r -a befores <<< "$VELMORA_RENAME_BEFORE"
read -r -a extra_args <<< "${VELMORA_RENAME_ARGS:-}"
only=${VELMORA_RATIO_CASES:-}
for before in "${befores[@]}"; do
  if [ ! -x "$before" ]; then
    echo "syscall_ratio: VELMORA_RENAME_BEFORE names no program: $before" >&2
    exit 1
  fi
done

for tool in cc /usr/bin/time awk; do
  if ! command -v "$tool" > /dev/null; then
    echo "syscall_ratio: $tool is missing (apt-get install gcc time gawk)" >&2
    exit 1
  fi
done
if [ ! -x "$command" ]; then
  (cd "$source_dir" && cmake --preset bench > /dev/null &&
    cmake --build build/bench --target velmora-rename > /dev/null)
fi

work=$(mktemp -d)
shm_base=$(mktemp -d /dev/shm/velmora-ratio-XXXXXX)
tmp_base=$(mktemp -d /tmp/velmora-ratio-XXXXXX)
trap 'rm -rf "$work" "$shm_base" "$tmp_base"' EXIT
# The journal stays on, as in any run, but in a scratch state folder rather than the user's own,
# on the file system of the case, as the command's output is: a journal on another file system
# would measure that one too (the ext4 here is mounted with discard, so every journal removed
# between two runs sends the disk a discard the next run may wait on).
cc -O2 -o "$work/naive_rename_loop" "$here/naive_rename_loop.c"
cc -O2 -o "$work/make_stamped_files" "$here/make_stamped_files.c"

# name|base folder|folder below it|files
cases=(
  "tmpfs, 40000 files|$shm_base|flat|40000"
  "tmpfs, 100000 files|$shm_base|flat|100000"
  "tmpfs, 5 levels deep, 40000|$shm_base|a/b/c/d/e|40000"
  "tmpfs, 5 levels deep, 100000|$shm_base|a/b/c/d/e|100000"
)
if [ "$(stat -f -c %T /tmp)" = "ext2/ext3" ]; then
  cases+=("ext4 /tmp, 40000 files|$tmp_base|flat|40000")
  cases+=("ext4 /tmp, 5 levels deep, 40000|$tmp_base|a/b/c/d/e|40000")
else
  echo "/tmp is $(stat -f -c %T /tmp), not ext4: no ext4 case"
fi
if [ -n "$only" ]; then
  kept=()
  for entry in "${cases[@]}"; do
    if grep -Eq -- "$only" <<< "${entry%%|*}"; then kept+=("$entry"); fi
  done
  cases=("${kept[@]}")
  if [ ${#cases[@]} -eq 0 ]; then
    echo "syscall_ratio: no case matches '$only'" >&2
    exit 1
  fi
fi
kinds=(loop command)
declare -A label=([loop]=loop [command]=command) program=([command]=$command)
earlier=()
for ((i = 0; i < ${#befores[@]}; ++i)); do
  kind=before
  [ ${#befores[@]} -eq 1 ] || kind=before$((i + 1))
  earlier+=("$kind")
  label[$kind]=$kind
  program[$kind]=${befores[i]}
done
kinds+=("${earlier[@]}")

TIMEFORMAT='%3R %3U %3S'
# run KIND BASE FOLDER FILES -> "wall cpu user" in seconds; KIND is loop, command or one before
run() {
  local kind=$1 base=$2 folder=$3 files=$4
  rm -rf "$base/run"
  mkdir -p "$base/run/$folder"
  "$work/make_stamped_files" "$base/run/$folder" "$files" > "$base/run.list"
  sync
  local times
  if [ "$kind" = loop ]; then
    times=$({ time "$work/naive_rename_loop" "$base/run.list" > "$base/run.out"; } 2>&1)
    [ "$(cat "$base/run.out")" = "$files" ] || { echo "the loop did not rename every file" >&2; exit 1; }
  else
    export XDG_STATE_HOME="$base/state"
    local journal=$XDG_STATE_HOME/velmora/journal
    rm -f "$journal"
    [ -z "${journal_before:-}" ] || { mkdir -p "$(dirname "$journal")" && cp "$journal_before" "$journal"; }
    sync
    times=$({ time "${program[$kind]}" "${extra_args[@]}" --files-from "$base/run.list" > "$base/run.out" \
      2> "$base/run.err"; } 2>&1)
    tail -n 1 "$base/run.out" | grep -q "^$files renamed, 0 kept" ||
      { echo "the command did not rename every file" >&2; cat "$base/run.err" >&2; exit 1; }
  fi
  rm -rf "$base/run" "$base/run.list" "$base/run.out" "$base/run.err"
  echo "$times" | awk '{ print $1, $2 + $3, $2 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
least() { sort -g | head -n 1; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" \
  "($(taskset -pc $$ 2> /dev/null | sed 's/.*: //' || echo all) for this sitting); $rounds rounds"
echo "command: $command${extra_args[*]:+; options: ${extra_args[*]}}"
for kind in "${earlier[@]}"; do echo "$kind: ${program[$kind]}"; done
declare -A wall cpu user
for ((round = 1; round <= rounds; ++round)); do
  for entry in "${cases[@]}"; do
    IFS='|' read -r name base folder files <<< "$entry"
    # Forwards in odd rounds, backwards in even ones, so that no kind always finds what another
    # left warm.
    order=("${kinds[@]}")
    ((round % 2)) || order=($(printf '%s\n' "${kinds[@]}" | tac))
    for kind in "${order[@]}"; do
      read -r w c u < <(run "$kind" "$base" "$folder" "$files")
      wall["$name|$kind"]+="$w "
      cpu["$name|$kind"]+="$c "
      user["$name|$kind"]+="$u "
    done
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo
# The medians, and the ratio of the least wall times: on a shared machine whose neighbours come
# and go, a run is slowed by minutes of interference and never sped up, so the least time of
# each comes nearest its own cost.
# table A B: for each case the medians of kinds A and B, and the ratios B / A
table() {
  local a=$1 b=$2
  echo "${label[$b]} against ${label[$a]} (ratios: ${label[$b]} / ${label[$a]})"
  printf '%-32s %12s %12s %7s   %12s %12s %7s   %7s\n' "case (medians, us a file)" \
    "${label[$a]} wall" "${label[$b]} wall" "ratio" "${label[$a]} cpu" "${label[$b]} cpu" "ratio" \
    "least"
  for entry in "${cases[@]}"; do
    IFS='|' read -r name base folder files <<< "$entry"
    aw=$(tr ' ' '\n' <<< "${wall["$name|$a"]}" | grep . | median)
    bw=$(tr ' ' '\n' <<< "${wall["$name|$b"]}" | grep . | median)
    ac=$(tr ' ' '\n' <<< "${cpu["$name|$a"]}" | grep . | median)
    bc=$(tr ' ' '\n' <<< "${cpu["$name|$b"]}" | grep . | median)
    al=$(tr ' ' '\n' <<< "${wall["$name|$a"]}" | grep . | least)
    bl=$(tr ' ' '\n' <<< "${wall["$name|$b"]}" | grep . | least)
    awk -v n="$name" -v f="$files" -v aw="$aw" -v bw="$bw" -v ac="$ac" -v bc="$bc" -v al="$al" \
      -v bl="$bl" 'BEGIN {
      printf "%-32s %12.2f %12.2f %7.3f   %12.2f %12.2f %7.3f   %7.3f\n", n, aw * 1e6 / f,
        bw * 1e6 / f, bw / aw, ac * 1e6 / f, bc * 1e6 / f, bc / ac, bl / al }'
  done
}
table loop command
for kind in "${earlier[@]}"; do
  echo
  table loop "$kind"
done
for kind in "${earlier[@]}"; do
  echo
  table "$kind" command
done
# The user time alone, where the command's own work shows without the kernel's.
echo
printf '%-32s' "user time a run (medians, s)"
printf ' %10s' "${kinds[@]}"
echo
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ _ _ <<< "$entry"
  printf '%-32s' "$name"
  for kind in "${kinds[@]}"; do
    printf ' %10.3f' "$(tr ' ' '\n' <<< "${user["$name|$kind"]}" | grep . | median)"
  done
  echo
done
[ -z "$only" ] || exit 0

# A run that finds the journal due for pruning (past 64 MiB: a user's after about seven runs of
# 100,000 files) rewrites it to its newest runs first. Its cost, against a run that finds a
# journal just below that size, once for every ~32 MiB the runs write.
fill=$shm_base/fill
mkdir -p "$fill"
export XDG_STATE_HOME="$shm_base/state"
journal=$XDG_STATE_HOME/velmora/journal
rm -f "$journal"
while [ ! -s "$journal" ] || [ "$(stat -c %s "$journal")" -le $((64 << 20)) ]; do
  "$work/make_stamped_files" "$fill" 100000 > "$shm_base/fill.list"
  "$command" --files-from "$shm_base/fill.list" > /dev/null 2>&1
  rm -rf "$fill" && mkdir "$fill"
done
due=$work/journal.due
below=$work/journal.below
mv "$journal" "$due"
# The same journal cut back below the mark, at the end of a line as a run leaves it.
head -c $((60 << 20)) "$due" | head -n -1 > "$below"
declare -a prune_walls below_walls
for ((round = 1; round <= rounds; ++round)); do
  read -r w _ < <(journal_before=$below run command "$shm_base" flat 100000)
  below_walls+=("$w")
  read -r w _ < <(journal_before=$due run command "$shm_base" flat 100000)
  prune_walls+=("$w")
done
pw=$(printf '%s\n' "${prune_walls[@]}" | median)
bw=$(printf '%s\n' "${below_walls[@]}" | median)
awk -v p="$pw" -v b="$bw" -v s="$(stat -c %s "$due")" 'BEGIN {
  printf "\ntmpfs, 100000 files, journal of %.1f MiB: %.2f s pruning it first, %.2f s below the mark (+%.2f s)\n",
    s / 1048576, p, b, p - b }'
rm -f "$due" "$below" "$journal"

# Peak memory at a million paths, on real files.
million=1000000
mkdir -p "$shm_base/million"
"$work/make_stamped_files" "$shm_base/million" "$million" > "$shm_base/million.list"
peak=$(/usr/bin/time -f '%M' "$command" --files-from "$shm_base/million.list" \
  2>&1 > "$shm_base/million.out" | tail -n 1)
tail -n 1 "$shm_base/million.out" | grep -q "^$million renamed" ||
  { echo "the command did not rename the million files" >&2; exit 1; }
awk -v k="$peak" 'BEGIN { printf "\npeak RSS at 1000000 paths (--files-from, tmpfs): %.1f MiB\n", k / 1024 }'
