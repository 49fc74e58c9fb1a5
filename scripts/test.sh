#!/usr/bin/env bash
# Builds and runs every test: format check, the debug build with all tests (under a virtual
# display and a private D-Bus session with an unlocked test keyring), then the
# AddressSanitizer + UndefinedBehaviorSanitizer build running the unit tests.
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

echo "== clang-tidy checks enabled"
if command -v clang-tidy >/dev/null; then
  clang-tidy --list-checks -p . 2>/dev/null | sed -n '2,$p' || true
fi

echo "== debug build and all tests"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
bash scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --preset dev -j "$jobs"

if [ "${TALLOWMERE_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== sanitizer build and unit tests"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    bash scripts/with-test-session.sh ctest --preset asan -L unit -j "$jobs"
fi
