#!/usr/bin/env bash
# Runs SettingsBench with repetitions and reports, for each file size, the median time of one
# start's LoadSettings + SaveSettings against the median time of copying the same file with cp
# (the floor), and against the same copy done in process without starting cp. The goal is a
# ratio of at most 3 against cp.
#   bench/settings_vs_cp.sh [path/to/SettingsBench] [repetitions]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/build/bench/bench/SettingsBench}
repetitions=${2:-15}
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
/usr/bin/python3 - "$json" <<'PY'
import json, sys
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"].removesuffix("/real_time")] = b["real_time"]
worst = 0.0
for size in ("32768", "1048576"):
    cp = medians[f"CopyWithCp/{size}"]
    copy = medians[f"CopyInProcess/{size}"]
    print(f"{int(size) // 1024} KB: cp {cp:.0f} us, copy in process {copy:.0f} us")
    for case in ("LoadSaveClean", "LoadSaveRewrite"):
        t = medians[f"{case}/{size}"]
        worst = max(worst, t / cp)
        print(f"  {case:16} {t:8.0f} us  {t / cp:5.2f} x cp  {t / copy:5.2f} x copy in process")
print(f"worst ratio against cp: {worst:.2f} (goal <= 3): {'met' if worst <= 3 else 'NOT met'}")
PY
