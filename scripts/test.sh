#!/usr/bin/env bash
# Builds and runs every check: format, the debug build, qmllint, clang-tidy on the files changed
# since .ci/tidy-base, all tests (under a virtual display and a private D-Bus session with an
# unlocked test keyring), then the AddressSanitizer + UndefinedBehaviorSanitizer build running
# the unit and window tests (the window tests under Xvfb too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
jobs="$(nproc)"

echo "== format check"
mapfile -t sources < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
if [ "${#sources[@]}" -gt 0 ]; then
  clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== debug build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"

echo "== qmllint (a warning fails)"
cmake --build --preset dev --target all_qmllint

# The whole tree takes longer than CI allows: CI checks the files changed since the commit in
# .ci/tidy-base; `bash scripts/clang-tidy.sh` checks every file.
echo "== clang-tidy (a finding fails)"
bash scripts/clang-tidy.sh --changed "$(cat .ci/tidy-base)"

echo "== all tests"
bash scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --preset dev -j "$jobs"

if [ "${TALLOWMERE_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== sanitizer build: unit and window tests"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    bash scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --preset asan -L 'unit|gui' -j "$jobs"
fi
