#!/bin/sh
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan + UBSan) and runs
# every one of them at once for FUZZ_SECONDS each (default 600), starting
# from its seed corpus in fuzz/corpus/<target>/. What the fuzzers find goes
# to build-fuzz/findings/ (those of earlier runs to findings/earlier/); the
# corpora they grow stay in build-fuzz/corpus/. A finding, once its fault is
# fixed, is kept by copying it to fuzz/findings/<target>/, where make test
# replays it.
# Prints each target's run time and executions; exits non-zero on a finding.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-600}
targets="line_reader description run reply console_reply key_decoder arj_headers rar_headers zip_headers"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DROTULIX_FUZZ=ON -DROTULIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target rotulix_fuzz

# Longer inputs where the rules have limits to reach: a line of 32,767
# bytes (the list file's and a description's), a description of 1,000
# characters.
max_len() {
  case "$1" in
    line_reader|description) echo 40000 ;;
    run) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# Findings of earlier runs are kept, moved aside, so that this run's result
# counts only what it found itself.
mkdir -p "$build/findings/earlier"
for f in "$build"/findings/*; do
  [ -f "$f" ] && mv "$f" "$build/findings/earlier/"
done
for t in $targets; do
  mkdir -p "$build/corpus/$t" "$build/logs"
  (
    cd "$build/corpus"
    # -timeout: an input that takes 10 s is a hang; -error_exitcode: any
    # crash, leak or check failure ends the run with 77.
    set +e
    "$build/fuzz/${t}_fuzz" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
      -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
      -rss_limit_mb=2048 -error_exitcode=77 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" >"$build/logs/$t.log" 2>&1
    echo $? >"$build/logs/$t.rc"
  ) &
done
wait

status=0
printf '%-14s %8s %14s %10s  %s\n' target seconds executions exec/s result
for t in $targets; do
  log="$build/logs/$t.log"
  rc=$(cat "$build/logs/$t.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  found=$(ls "$build/findings" | grep -c "^$t-" || true)
  if [ "$rc" -eq 0 ] && [ "$found" -eq 0 ]; then
    result=clean
  else
    result="FINDING (exit $rc, $found file(s) in build-fuzz/findings, log build-fuzz/logs/$t.log)"
    status=1
  fi
  printf '%-14s %8s %14s %10s  %s\n' "$t" "${took:-?}" "${runs:-?}" "${rate:-?}" "$result"
done
if [ "$status" -ne 0 ]; then
  echo "Once fixed, keep each finding as a regression input: cp build-fuzz/findings/<target>-* fuzz/findings/<target>/"
fi
exit $status
