#!/usr/bin/env bash
# Runs every test: the normal build, the sanitizer build of the tests, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${HANDEMU_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# Every tool is installed now: a test that needs one and finds it missing or failing fails
# instead of skipping (tests/support/needs.h).
export HANDEMU_CI=1
jobs=$(nproc)

echo "== build and test"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
python3 scripts/check_floors.py build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DHANDEMU_SANITIZE=ON -DHANDEMU_BENCH=OFF
# The unoptimised tree inlines nothing, so every function the linker drops is really unreached.
python3 scripts/dead_code.py build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 -LE no-sanitize

echo "== fuzzers"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDEMU_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --target fuzzers
bash scripts/fuzz.sh build-fuzz "${HANDEMU_FUZZ_SECONDS:-20}"
