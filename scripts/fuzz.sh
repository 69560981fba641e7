#!/bin/sh
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan + UBSan) and runs
# every one of them for FUZZ_SECONDS each (default 600), FUZZ_JOBS of them at
# once (default: one a core, every target at once where there are cores
# enough), starting from its seed corpus in fuzz/corpus/<target>/ and its
# kept findings in fuzz/findings/<target>/. What the fuzzers find goes to
# build-fuzz/findings/ (those of earlier runs to findings/earlier/); the
# corpora they grow stay in build-fuzz/corpus/. A finding, once its fault is
# fixed, is kept by copying it to fuzz/findings/<target>/, where make test
# replays it.
# Prints each target's run time and executions, and for each finding the
# end of the target's log and the input in hex; exits non-zero on a finding.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-600}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$cores}
# Every target whose source is in fuzz/: a new one is run without being
# named here (cmake/fuzz_targets.cmake builds it).
targets=$(cd "$root/fuzz" && ls ./*_fuzz.cc | sed 's|^\./||; s|_fuzz\.cc$||' | tr '\n' ' ')

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DROTULIX_FUZZ=ON -DROTULIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target rotulix_fuzz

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

run_target() {
  t=$1
  mkdir -p "$build/corpus/$t"
  (
    cd "$build/corpus"
    # -timeout: an input that takes 10 s is a hang; -error_exitcode: any
    # crash, leak or check failure ends the run with 77.
    set +e
    set -- "$build/corpus/$t" "$root/fuzz/corpus/$t"
    [ -d "$root/fuzz/findings/$t" ] && set -- "$@" "$root/fuzz/findings/$t"
    "$build/fuzz/${t}_fuzz" "$@" \
      -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
      -rss_limit_mb=2048 -error_exitcode=77 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" >"$build/logs/$t.log" 2>&1
    echo $? >"$build/logs/$t.rc"
  ) &
}

# Findings of earlier runs are kept, moved aside, so that this run's result
# counts only what it found itself.
mkdir -p "$build/findings/earlier" "$build/logs"
for f in "$build"/findings/*; do
  [ -f "$f" ] && mv "$f" "$build/findings/earlier/"
done
rm -f "$build"/logs/*.rc
running=0
for t in $targets; do
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
  run_target "$t"
  running=$((running + 1))
done
wait

status=0
printf '%-14s %8s %14s %10s  %s\n' target seconds executions exec/s result
for t in $targets; do
  log="$build/logs/$t.log"
  rc=$(cat "$build/logs/$t.rc" 2>/dev/null || echo "?")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  found=$(ls "$build/findings" | grep -c "^$t-" || true)
  if [ "$rc" = 0 ] && [ "$found" -eq 0 ]; then
    result=clean
  else
    result="FINDING (exit $rc, $found file(s) in build-fuzz/findings, log build-fuzz/logs/$t.log)"
    status=1
  fi
  printf '%-14s %8s %14s %10s  %s\n' "$t" "${took:-?}" "${runs:-?}" "${rate:-?}" "$result"
done
if [ "$status" -ne 0 ]; then
  for t in $targets; do
    rc=$(cat "$build/logs/$t.rc" 2>/dev/null || echo "?")
    found=$(ls "$build/findings" | grep -c "^$t-" || true)
    [ "$rc" = 0 ] && [ "$found" -eq 0 ] && continue
    echo
    echo "== $t: the end of build-fuzz/logs/$t.log"
    # The check that failed and where; the stack trace is in the log.
    grep -E 'fuzz check failed|out of step|ERROR: |SUMMARY: |runtime error' "$build/logs/$t.log" | head -n 20 || true
    for f in "$build"/findings/"$t"-*; do
      [ -f "$f" ] || continue
      echo "== $t: $(basename "$f"), $(wc -c <"$f") bytes, in hex:"
      od -An -v -tx1 "$f"
    done
  done
  echo
  echo "Once fixed, keep each finding as a regression input: cp build-fuzz/findings/<target>-* fuzz/findings/<target>/"
fi
exit $status
