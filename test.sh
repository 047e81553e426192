#!/usr/bin/env bash
# Builds once with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then every fuzz target
# of the same build for FUZZ_SECONDS each (by default 300 seconds shared out among them, at least 10 each), then the
# benchmarks once from a release build (with the test cloud they use).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)
# Paths below the project are hashed relative to it, so that a clone in another folder can share the objects that read
# no precompiled header (one records the folder's paths); the debug information then names the folder of the first.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Every deadline in the tests is scaled to the machine: fewer cores and more load give more time.
if [ -z "${QRV_TEST_TIME_SCALE:-}" ]; then
    load=$(cut -d ' ' -f 1 /proc/loadavg)
    QRV_TEST_TIME_SCALE=$(awk -v cores="$jobs" -v load="$load" \
        'BEGIN { s = (cores >= 8 ? 1 : 8 / cores) * (1 + load / cores); if (s > 20) s = 20; printf "%.1f", s }')
fi
export QRV_TEST_TIME_SCALE
echo "== test deadlines scaled by $QRV_TEST_TIME_SCALE"
started=$SECONDS
lap() { echo "== $1 took $(( SECONDS - started )) s"; started=$SECONDS; }

# Optimised a little, with line tables for the sanitizers' reports: the tests and fuzz targets run faster, and the
# build and its links are quicker than with full debug information.
CC=clang CXX=clang++ cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
    -DQRV_SANITIZE=ON -DQRV_FUZZ=ON -DQRV_BENCH=OFF
cmake --build build-test -j "$jobs"
lap "the sanitizer build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-test && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")
lap "the tests"

targets=$(find build-test/tests/fuzz -maxdepth 1 -name 'fuzz_*' -type f -executable | wc -l)
seconds=${FUZZ_SECONDS:-$(( targets > 0 && 300 / targets > 10 ? 300 / targets : 10 ))}
# The targets run side by side, one a core, each for the same time.
fuzz_one() {
    local target=$1 name corpus log
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$corpus/"
    log="$corpus.log"
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        { tail -n 60 "$log"; echo "fuzz target $name failed"; } >&2
        return 1
    fi
    # One write, so that the reports of targets running side by side do not interleave.
    printf '%s\n' "$(echo "== fuzzed $name for ${seconds}s"; tail -n 8 "$log")"
    rm -rf "$corpus" "$log"
}
export -f fuzz_one
export seconds
find build-test/tests/fuzz -maxdepth 1 -name 'fuzz_*' -type f -executable -print0 | sort -z |
    xargs -0 -r -n 1 -P "$jobs" bash -c 'fuzz_one "$1"' _ || { echo "fuzzing failed"; exit 1; }
lap "fuzzing"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=OFF -DQRV_BENCH=ON
cmake --build build-release -j "$jobs"
lap "the release build"
for bench in build-release/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    # Some benchmarks start the tool, which shows windows: they run under an X server of their own, on which the
    # windows are really mapped (not on the tests' offscreen platform).
    env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" --benchmark_min_time=0.2
done
lap "the benchmarks"
echo "All tests passed."
