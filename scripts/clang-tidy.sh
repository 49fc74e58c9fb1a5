#!/usr/bin/env bash
# Runs clang-tidy 19 with the project's .clang-tidy over the sources of src/ and tools/ in the
# dev build's compile commands (generated files are not ours to fix). A finding fails the run.
#   scripts/clang-tidy.sh               every file
#   scripts/clang-tidy.sh --changed REF files changed since REF (and the files they belong to)
set -euo pipefail
cd "$(dirname "$0")/.."
tidy="${CLANG_TIDY:-clang-tidy-19}"
build="${TALLOWMERE_TIDY_BUILD:-build/dev}"
command -v "$tidy" >/dev/null || { echo "clang-tidy: $tidy is not installed (scripts/setup.sh)"; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "clang-tidy: no $build/compile_commands.json (build first)"; exit 1; }

# An unknown check name is dropped silently by clang-tidy: fail instead.
named=$(sed -n '/^Checks:/,/^[A-Za-z]*:/p' .clang-tidy | grep -oE '^ +-?[a-z][a-z0-9.*-]*' | tr -d ' ' | grep -v '^-' || true)
enabled=$("$tidy" --list-checks 2>/dev/null | sed -n '2,$p' | tr -d ' ')
missing=0
for check in $named; do
  pattern="^${check//\*/.*}\$"
  if ! grep -qE "$pattern" <<<"$enabled"; then
    echo "clang-tidy: check '$check' does not exist in $("$tidy" --version | grep -o 'version [0-9.]*')"
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1

root="$PWD"
mapfile -t all < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, os, sys
root = sys.argv[2]
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if rel.startswith(("src/", "tools/")) and path not in seen:
        seen.add(path)
        print(rel)
PY
)

files=("${all[@]}")
if [ "${1:-}" = "--changed" ]; then
  ref="${2:?--changed needs a git reference}"
  if ! git rev-parse --verify -q "$ref^{commit}" >/dev/null; then
    # A shallow clone may not hold the base: say so rather than fail on the clone.
    echo "clang-tidy: $ref is not in this clone; nothing checked (run without --changed)"
    exit 0
  fi
  mapfile -t changed < <(git diff --name-only "$ref" -- src tools | grep -E '\.(cpp|h)$' || true)
  files=()
  for f in "${all[@]}"; do
    for c in "${changed[@]}"; do
      # A changed header is checked through the source file of the same name.
      if [ "$f" = "$c" ] || [ "${f%.cpp}.h" = "$c" ]; then files+=("$f"); break; fi
    done
  done
fi
echo "clang-tidy: ${#files[@]} file(s)"
[ "${#files[@]}" -gt 0 ] || exit 0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet 2>/dev/null
