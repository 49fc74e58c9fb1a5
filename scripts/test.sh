#!/usr/bin/env bash
# Builds and runs every check: format, the debug build, qmllint, clang-tidy on the files changed
# since .ci/tidy-base, then all tests (under a virtual display and a private D-Bus session with an
# unlocked test keyring). Each suite is compiled and run once: the AddressSanitizer +
# UndefinedBehaviorSanitizer build takes the unit suites and the window suites it can run, and
# the debug build ("ci" preset) the journeys and the rest. With TALLOWMERE_SKIP_SANITIZERS=1 the
# debug build ("dev" preset) takes every suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
jobs="$(nproc)"
preset=ci
if [ "${TALLOWMERE_SKIP_SANITIZERS:-0}" = "1" ]; then preset=dev; fi

echo "== format check"
mapfile -t sources < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
if [ "${#sources[@]}" -gt 0 ]; then
  clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== debug build"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"

echo "== qmllint (a warning fails)"
cmake --build --preset "$preset" --target all_qmllint

# The whole tree takes longer than CI allows: CI checks the files changed since the commit in
# .ci/tidy-base; `bash scripts/clang-tidy.sh` checks every file.
echo "== clang-tidy (a finding fails)"
TALLOWMERE_TIDY_BUILD="build/$preset" bash scripts/clang-tidy.sh --changed "$(cat .ci/tidy-base)"

echo "== tests of the debug build"
bash scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --preset "$preset" -j "$jobs"

if [ "${TALLOWMERE_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== sanitizer build: unit and window tests"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    bash scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --preset asan -L 'unit|gui' -j "$jobs"
fi
