#!/usr/bin/env bash
# Fails when a source file is not named by the build (it would silently never
# compile) or is not formatted with the project's .clang-format.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
cd "$repo_root"

status=0
files=$(git ls-files --cached --others --exclude-standard -- \
  foundation framework imaging program bench | grep -E '\.(cpp|c|h|rc)$' || true)
for f in $files; do
  d=$(dirname "$f")
  found=0
  while :; do
    if [ -f "$d/CMakeLists.txt" ]; then
      rel=${f#"$d"/}
      if grep -qE "(^|[[:space:](])${rel//./\\.}([[:space:])]|$)" "$d/CMakeLists.txt"; then
        found=1
        break
      fi
    fi
    [ "$d" = "." ] && break
    d=$(dirname "$d")
  done
  if [ "$found" = 0 ]; then
    echo "lint: $f is not part of the build (name it in a CMakeLists.txt)"
    status=1
  fi
done

if command -v clang-format >/dev/null; then
  unformatted=$(for f in $files; do
    case "$f" in *.rc) continue ;; esac
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"
  done)
  if [ -n "$unformatted" ]; then
    echo "lint: not formatted with .clang-format (run clang-format -i):"
    echo "$unformatted" | sed 's/^/  /'
    status=1
  fi
fi
exit $status
