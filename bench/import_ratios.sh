#!/bin/bash
# The two figures of a whole import, in one sitting: velmora-rename --taken against exiftool on
# 1,000 small MP4s (bench/video/taken_vs_exiftool), and a run with sidecars on and none present
# against --sidecars "" at 40,000 files (bench/batch/sidecars_ratio.sh).
#
#   bench/import_ratios.sh [ROUNDS]        (default 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-5}
echo "== --taken on 1,000 MP4s against exiftool"
VELMORA_BENCH_ROUNDS=$rounds "$here/video/taken_vs_exiftool"
echo
echo "== sidecars on, none present, against --sidecars \"\""
"$here/batch/sidecars_ratio.sh" "$rounds"
