#!/bin/bash
# Moving files between two file systems: velmora-rename --into DIR, which copies each file,
# makes the copies durable in rounds (one syncfs for many files) and only then removes the
# sources, against GNU mv of the same files followed by sync -f of the target. 400 files of 1 MiB
# go from tmpfs to the disk of /tmp (ext4 here), in rounds interleaved and in alternating order,
# journal on (beside the target), standard output to a file. Prints the medians of the wall
# times, their ratio, and the ratio of the least times.
#
#   bench/batch/cross_disk_ratio.sh [ROUNDS] [FILES] [MIB]        (default 7, 400, 1)
#
# VELMORA_RENAME names the command to measure (default: the bench preset's, built when missing);
# DISK names the target's folder (default: /tmp).
set -euo pipefail

rounds=${1:-7}
files=${2:-400}
mib=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ratio_common.sh"
disk_base=${DISK:-/tmp}

memory=$(mktemp -d /dev/shm/velmora-cross-XXXXXX)
disk=$(mktemp -d "$disk_base/velmora-cross-XXXXXX")
trap 'rm -rf "$memory" "$disk"' EXIT
if [ "$(stat -c %d "$memory")" = "$(stat -c %d "$disk")" ]; then
  echo "cross_disk_ratio: $disk_base is on the same file system as /dev/shm" >&2
  exit 1
fi
export XDG_STATE_HOME="$disk/state"

# The files, their stamps a second apart so that each takes a name of its own; one 1 MiB block
# of random bytes, written again under every name (the copy cannot share what it does not see).
head -c $((mib << 20)) /dev/urandom > "$memory/block"
make_files() {
  rm -rf "$memory/card" && mkdir "$memory/card"
  local i
  for ((i = 0; i < files; ++i)); do
    cp "$memory/block" "$memory/card/IMG_$((1000 + i)).jpg"
    touch -d "@$((1704445387 + i))" "$memory/card/IMG_$((1000 + i)).jpg"
  done
  ls -d "$memory"/card/*.jpg > "$memory/list"
}

TIMEFORMAT='%3R'
# run KIND -> wall seconds
run() {
  make_files
  rm -rf "$disk/into" "$XDG_STATE_HOME" && mkdir "$disk/into"
  sync
  local wall
  if [ "$1" = mv ]; then
    wall=$({ time { xargs -a "$memory/list" -d '\n' mv -t "$disk/into" && sync -f "$disk/into"; }; } 2>&1)
  else
    wall=$({ time "$command" --into "$disk/into" --files-from "$memory/list" > "$disk/out"; } 2>&1)
    tail -n 1 "$disk/out" | grep -q "^$files renamed, 0 kept" ||
      { echo "the command did not move every file" >&2; tail -n 3 "$disk/out" >&2; exit 1; }
  fi
  [ "$(ls "$disk/into" | wc -l)" = "$files" ] && [ -z "$(ls "$memory/card")" ] ||
    { echo "$1 did not move every file" >&2; exit 1; }
  echo "$wall"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds of" \
  "$files files of $mib MiB, /dev/shm to $disk_base ($(stat -f -c %T "$disk"))"
interleave "$rounds" mv velmora
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
print_ratio "velmora-rename --into" "mv + sync -f" 1.5 0 s "${times_b[*]}" "${times_a[*]}"
