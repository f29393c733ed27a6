# Sourced by the ratio benchmarks of this folder: the command to measure, and the statistics of
# their rounds. The caller sets here (its own folder) first.

source_dir=$(cd "$here/../.." && pwd)
# VELMORA_RENAME names the command to measure (default: build/bench/src/cli/velmora-rename,
# built with the bench preset when missing).
command=${VELMORA_RENAME:-$source_dir/build/bench/src/cli/velmora-rename}
if [ ! -x "$command" ]; then
  (cd "$source_dir" && cmake --preset bench > /dev/null &&
    cmake --build build/bench --target velmora-rename > /dev/null)
fi

# interleave ROUNDS A B: `run A` and `run B` (the caller's), ROUNDS times each, A first in odd
# rounds and B first in even ones, so that neither always finds what the other left warm. Their
# wall times are left in times_a and times_b.
interleave() {
  local rounds=$1 a=$2 b=$3 round kind wall order
  times_a=() times_b=()
  for ((round = 1; round <= rounds; ++round)); do
    order="$a $b"
    ((round % 2)) || order="$b $a"
    for kind in $order; do
      wall=$(run "$kind")
      if [ "$kind" = "$a" ]; then times_a+=("$wall"); else times_b+=("$wall"); fi
    done
  done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
least() { sort -g | head -n 1; }

# print_ratio LABEL-A LABEL-B GOAL FILES UNIT A-TIMES B-TIMES: the medians of each (in
# microseconds a file where FILES is above 0, else in seconds), their ratio, and the ratio of
# the least times, which interference from other machines on the host can raise but never lower.
print_ratio() {
  local a=$1 b=$2 goal=$3 files=$4 unit=$5 times_a=$6 times_b=$7
  local scale=1
  [ "$files" -eq 0 ] || scale=$(awk -v f="$files" 'BEGIN { printf "%.12g", 1e6 / f }')
  local ma mb la lb
  ma=$(tr ' ' '\n' <<< "$times_a" | grep . | median)
  mb=$(tr ' ' '\n' <<< "$times_b" | grep . | median)
  la=$(tr ' ' '\n' <<< "$times_a" | grep . | least)
  lb=$(tr ' ' '\n' <<< "$times_b" | grep . | least)
  awk -v a="$a" -v b="$b" -v g="$goal" -v s="$scale" -v u="$unit" -v ma="$ma" -v mb="$mb" \
    -v la="$la" -v lb="$lb" 'BEGIN {
    printf "%s: %.2f %s; %s: %.2f %s\n", a, ma * s, u, b, mb * s, u
    printf "ratio of the medians: %.3f; of the least times: %.3f (goal: at most %s)\n",
      ma / mb, la / lb, g }'
}
