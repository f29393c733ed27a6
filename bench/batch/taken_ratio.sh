#!/bin/bash
# What naming files after their dates taken costs beside naming them after their stamps:
# velmora-rename --taken against the plain batch over the same files, which carry the same
# instant as date taken and as last-write stamp (TZ=UTC), so that both give every file the same
# name: 5,000 small JPEGs and 1,000 small MP4s on tmpfs, journal off, standard output to a file.
# Each case runs on the processors this machine lets it have, on two (taskset -c 0,1) and on one
# (taskset -c 0), in rounds interleaved and in alternating order on fresh copies; it prints the
# medians of the times per file, their ratio, and the ratio of the least times (interference
# from other machines on the host can raise a time, never lower it). A run over one MP4 tells
# what starting and loading libavformat take, once a run, and the MP4s' last line the cost a
# file beyond that.
#
#   bench/batch/taken_ratio.sh [ROUNDS]        (default 5)
#
# VELMORA_RENAME names the command to measure (see ratio_common.sh); the files are made by the
# makers of build/bench, built when missing.
set -euo pipefail

rounds=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"
build_dir=$source_dir/build/bench
photos=5000
videos=1000

command -v ffmpeg > /dev/null ||
  { echo "taken_ratio: ffmpeg is missing (apt-get install ffmpeg)" >&2; exit 1; }
command -v taskset > /dev/null ||
  { echo "taken_ratio: taskset is missing (apt-get install util-linux)" >&2; exit 1; }
if [ ! -x "$build_dir/bench/photo/make_dated_photos" ] ||
  [ ! -x "$build_dir/bench/video/make_dated_videos" ]; then
  (cd "$source_dir" && cmake --preset bench > /dev/null &&
    cmake --build build/bench --target make_dated_photos make_dated_videos > /dev/null)
fi

base=$(mktemp -d /dev/shm/velmora-taken-XXXXXX)
trap 'rm -rf "$base"' EXIT
export TZ=UTC
mkdir "$base/jpeg" "$base/mp4" "$base/one"
"$build_dir/bench/photo/make_dated_photos" "$base/jpeg" "$photos"
ffmpeg -v error -f lavfi -i color=c=black:s=16x16:d=0.1 \
  -metadata creation_time=2024-01-05T09:03:07Z "$base/template.mp4"
"$build_dir/bench/video/make_dated_videos" "$base/template.mp4" "$base/mp4" "$videos"
cp -a "$base/mp4/VID_0000.mp4" "$base/one/"

# name|files|extension|count|processors (empty for all)
all="all $(nproc)"
cases=(
  "$photos JPEGs, $all cores|jpeg|jpg|$photos|"
  "$photos JPEGs, taskset -c 0,1|jpeg|jpg|$photos|0,1"
  "$photos JPEGs, taskset -c 0|jpeg|jpg|$photos|0"
  "$videos MP4s, $all cores|mp4|mp4|$videos|"
  "$videos MP4s, taskset -c 0,1|mp4|mp4|$videos|0,1"
  "$videos MP4s, taskset -c 0|mp4|mp4|$videos|0"
  "one MP4, $all cores|one|mp4|1|"
)

# The clock of bash itself, to the microsecond, with a dot whatever the user's locale.
export LC_ALL=C
# run KIND FILES EXTENSION COUNT PROCESSORS -> wall seconds
run() {
  local kind=$1 files=$2 extension=$3 count=$4 processors=$5
  rm -rf "$base/run"
  cp -a "$base/$files" "$base/run"
  local taken=() pin=()
  [ "$kind" = plain ] || taken=(--taken)
  [ -z "$processors" ] || pin=(taskset -c "$processors")
  local start=$EPOCHREALTIME
  "${pin[@]}" "$command" --no-journal "${taken[@]}" --extensions "$extension" -r "$base/run" \
    > "$base/run.out" 2> "$base/run.err"
  local end=$EPOCHREALTIME
  tail -n 1 "$base/run.out" | grep -q "^$count renamed, 0 kept" ||
    { echo "velmora-rename $kind did not rename every file" >&2; cat "$base/run.err" >&2; exit 1; }
  ls "$base/run" > "$base/names.$kind"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds"
declare -A walls
for ((round = 1; round <= rounds; ++round)); do
  for entry in "${cases[@]}"; do
    IFS='|' read -r name files extension count processors <<< "$entry"
    if ((round % 2)); then order="plain taken"; else order="taken plain"; fi
    for kind in $order; do
      walls["$name|$kind"]+="$(run "$kind" "$files" "$extension" "$count" "$processors") "
    done
    cmp -s "$base/names.plain" "$base/names.taken" ||
      { echo "$name: the two give different names" >&2; exit 1; }
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-28s %12s %12s %7s   %7s  %s\n' "case (medians, us a file)" "plain" "--taken" "ratio" \
  "least" "goal"
declare -A medians
for entry in "${cases[@]}"; do
  IFS='|' read -r name files extension count processors <<< "$entry"
  pm=$(tr ' ' '\n' <<< "${walls["$name|plain"]}" | grep . | median)
  tm=$(tr ' ' '\n' <<< "${walls["$name|taken"]}" | grep . | median)
  pl=$(tr ' ' '\n' <<< "${walls["$name|plain"]}" | grep . | least)
  tl=$(tr ' ' '\n' <<< "${walls["$name|taken"]}" | grep . | least)
  medians["$files|$processors|plain"]=$pm
  medians["$files|$processors|taken"]=$tm
  [ "$files" != one ] || continue
  goal=""
  if [ -z "$processors" ]; then
    case $files in jpeg) goal="at most 1.3" ;; mp4) goal="at most 1.6" ;; esac
  fi
  awk -v n="$name" -v f="$count" -v pm="$pm" -v tm="$tm" -v pl="$pl" -v tl="$tl" -v g="$goal" \
    'BEGIN { printf "%-28s %12.1f %12.1f %7.2f   %7.2f  %s\n", n, pm * 1e6 / f, tm * 1e6 / f,
      tm / pm, tl / pl, g }'
done
# What a run over many MP4s costs a file beyond starting the command and loading libavformat,
# which the run over one MP4 measures.
awk -v f="$videos" -v p="${medians["mp4||plain"]}" -v t="${medians["mp4||taken"]}" \
  -v p1="${medians["one||plain"]}" -v t1="${medians["one||taken"]}" 'BEGIN {
  printf "\none MP4, all cores: plain %.1f ms, --taken %.1f ms (libavformat loaded for it)\n",
    p1 * 1e3, t1 * 1e3
  printf "%d MP4s beyond that, all cores: plain %.1f us a file, --taken %.1f us a file, ratio %.2f\n",
    f, (p - p1) * 1e6 / (f - 1), (t - t1) * 1e6 / (f - 1), (t - t1) / (p - p1) }'
