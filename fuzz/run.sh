#!/usr/bin/env bash
# Runs the fuzz targets for a bounded time each:
#   fuzz/run.sh OUT_DIR SECONDS [TARGET...]
# OUT_DIR holds the fuzz_NAME programs and fuzz_seeds; under it each target
# gets seeds/NAME (made afresh), corpus/NAME (kept between runs),
# artifacts/NAME/ (inputs that failed) and logs/NAME.log.  The inputs kept in
# fuzz/regress/NAME/ are run first and fuzzed from as well.  Exits non-zero
# when any target crashed, hung, ran out of memory or had a sanitizer report.
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$1
secs=$2
shift 2
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^Q7_FUZZ_TARGET(\([A-Za-z0-9_]*\)).*/\1/p' "$here/targets.def")
fi

# The simulated PC's drive C: lives in a scratch directory, on tmpfs when
# there is one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
scratch=$(mktemp -d "$base/q7fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export Q7_FUZZ_TMP=$scratch

failed=0
for t in "${targets[@]}"; do
  prog=$out/fuzz_$t
  if [ ! -x "$prog" ]; then
    echo "fuzz: $t: no program $prog" >&2
    failed=1
    continue
  fi
  seeds=$out/seeds/$t
  corpus=$out/corpus/$t
  artifacts=$out/artifacts/$t
  log=$out/logs/$t.log
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$artifacts" "$out/logs"
  "$out/fuzz_seeds" "$t" "$seeds" || { echo "fuzz: $t: seeds failed" >&2; failed=1; continue; }
  dirs=("$corpus" "$seeds")
  [ -d "$here/regress/$t" ] && dirs+=("$here/regress/$t")
  "$prog" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$corpus" -type f | wc -l)
  if [ $rc -ne 0 ]; then
    echo "fuzz: $t: FAILED (exit $rc) after ${execs:-?} runs; see $log" >&2
    grep -E "^(==[0-9]+==ERROR|SUMMARY|$t:|.*runtime error)|ALARM|Test unit written" "$log" | head -20 >&2
    failed=1
  else
    echo "fuzz: $t: ok, ${execs:-?} runs in ${secs}s (${rate:-?}/s), corpus $units"
  fi
done
exit $failed
