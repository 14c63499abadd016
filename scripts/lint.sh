#!/usr/bin/env bash
# Fails when a source file is not named by the build (it would silently never
# compile), when a header includes a folder above its own in its library's
# folder order, or when a file is not formatted with the project's .clang-format.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
cd "$repo_root"

status=0
lint_tmp=$(mktemp -d)
trap 'rm -rf "$lint_tmp"' EXIT
files=$(git ls-files --cached --others --exclude-standard -- \
  foundation framework imaging program bench kits | grep -E '\.(cpp|c|h|rc)$' || true)
# One awk for the whole tree: the words of every CMakeLists.txt by folder, then
# each file looked up in its own folder's list and in those above it.
unbuilt=$(
  {
    git ls-files --cached --others --exclude-standard -- '*CMakeLists.txt'
    echo --
    echo "$files"
  } | awk '
    function folder(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "." }
    $0 == "--" { sources = 1; next }
    !sources {
      d = folder($0)
      while ((getline line < $0) > 0) {
        n = split(line, words, /[[:space:]()]+/)
        for (i = 1; i <= n; i++) if (words[i] != "") named[d SUBSEP words[i]] = 1
      }
      close($0)
      next
    }
    $0 != "" {
      f = $0; d = folder(f); found = 0
      while (!found) {
        rel = d == "." ? f : substr(f, length(d) + 2)
        if ((d SUBSEP rel) in named) found = 1
        else if (d == ".") break
        else d = folder(d)
      }
      if (!found) print f
    }'
)
for f in $unbuilt; do
  echo "lint: $f is not part of the build (name it in a CMakeLists.txt)"
  status=1
done

# A library's folders from the bottom floor up, as its README states them. A
# header may include its own folder, the folders below it and the library's
# export header; the library's root sits above every folder. In the libraries
# checked with their sources ("sources"), sources are held to the same order;
# in those checked whole ("all"), also no header or source names (declares,
# befriends) a class defined in a folder above its own. Tests are outside
# the order: they may reach any floor to build their cases. A deliberate reach
# is one line of the library's allow-list (scripts/lint-allow.txt unless
# named) with its reason.
check_layers() {
  local lib=$1 order=$2 api=$3 scope=${4-headers} allow_list=${5-scripts/lint-allow.txt} all headers
  all=$(git ls-files --cached --others --exclude-standard -- "$lib" |
    grep -E '\.(h|cpp|c)$' | grep -v '/tests/')
  headers=$(echo "$all" | grep -E '\.h$')
  [ "$scope" = headers ] && all=$headers
  # shellcheck disable=SC2086
  awk -v lib="$lib" -v order="$order" -v api="$api" -v allowfile="$allow_list" -v scope="$scope" \
    -f scripts/lint-layers.awk pass=1 $headers pass=2 "$allow_list" pass=3 $all || status=1
}
# The foundation's floors (foundation/README.md), held for headers and
# sources alike with no allowed reach.
check_layers foundation "memory core text sync errors threads time files persistence system undo" \
  BascorApi.h sources
check_layers imaging "kit image" PictrelApi.h
check_layers framework "base graphics window controls menus gadgets mdi frames valueedit dialogs composites docview shell printing propsheets filebrowser helpauthoring" UvelleApi.h all
# The program's folders are static libraries without an export header.
check_layers program "shell label audio shell/app" "" all
# The audio layer's floors (program/README.md), held with no allowed reach.
check_layers program/audio "format document processing views saving" "" all

# --- Guarded callbacks -------------------------------------------------------
# No exception may unwind through the system's frames: a CALLBACK or WINAPI
# function defined in a C++ source of framework/ or kits/ runs its body
# through the framework's guard (GuardCallback, or Guard.Run of a
# TCallbackSeries), unless scripts/lint-callbacks-allow.txt names it with the
# reason nothing can be thrown there. C sources cannot throw; tests are
# outside the rule.
check_callbacks() {
  local allow="scripts/lint-callbacks-allow.txt" sources file fn
  sources=$(git ls-files --cached --others --exclude-standard -- framework kits |
    grep -E '\.(cpp|h)$' | grep -v '/tests/')
  [ -n "$sources" ] || return 0
  # One awk over every source: each unguarded callback as "<file> <name>".
  # shellcheck disable=SC2086
  awk '
    function flush() {
      if (name != "" && body !~ /GuardCallback|Guard\.Run\(/) print FILENAME, name
      name = ""; body = ""; depth = 0; inbody = 0; head = 0
    }
    FNR == 1 { name = ""; body = ""; depth = 0; inbody = 0; head = 0 }
    {
      line = $0
      if (!head && !inbody && line !~ /^[[:space:]]*(using|typedef|#|\/\/)/ &&
          match(line, /(CALLBACK|WINAPI)[[:space:]]+[A-Za-z_][A-Za-z_0-9:]*[[:space:]]*\(/)) {
        sig = substr(line, RSTART, RLENGTH)
        sub(/^(CALLBACK|WINAPI)[[:space:]]+/, "", sig)
        sub(/[[:space:]]*\($/, "", sig)
        name = sig; head = 1; body = ""
      }
      if (head && !inbody) {
        brace = index(line, "{"); semi = index(line, ";")
        if (semi && (!brace || semi < brace)) { name = ""; head = 0; next }
        if (brace) { inbody = 1; line = substr(line, brace) } else next
      }
      if (inbody) {
        body = body "\n" line
        n = split(line, ch, "")
        for (k = 1; k <= n; k++) {
          if (ch[k] == "{") depth++
          else if (ch[k] == "}") { depth--; if (depth == 0) { flush(); break } }
        }
      }
    }' $sources >"$lint_tmp/callbacks"
  # A callback is allowed by its own name or by its name without the class.
  while read -r file fn; do
    if ! grep -qE "^$file ${fn##*::} " "$allow" 2>/dev/null &&
      ! grep -qE "^$file $fn " "$allow" 2>/dev/null; then
      echo "lint: $file: callback $fn runs without the framework's guard (GuardCallback) and is not in $allow"
      status=1
    fi
  done <"$lint_tmp/callbacks"
}
check_callbacks
# --- End of guarded callbacks -------------------------------------------------

# --- No volatile --------------------------------------------------------------
# Threads share values through std::atomic (with the memory order written
# beside it) or a lock, never through volatile: it neither makes a
# read-modify-write atomic nor orders other memory, and a 64-bit volatile is
# not even read in one piece on i686. One git grep over every C++ file, so
# the rule costs one process whatever the tree's size. The one file allowed:
# foundation/system/tests/CrashingProgram.cpp crashes on purpose and uses
# volatile for what it is, accesses the optimiser must keep (a null read it
# would otherwise turn into a trap, a recursion it would fold into a loop);
# no other thread is there.
check_volatile() {
  local found
  found=$(git grep --untracked -n -w -I -e volatile -- '*.cpp' '*.h' \
    ':!foundation/system/tests/CrashingProgram.cpp')
  if [ -n "$found" ]; then
    echo "lint: volatile shares nothing safely between threads; use std::atomic (memory order" \
      "written beside it) or a lock:"
    echo "$found" | sed -E 's/^([^:]*:[0-9]+):[[:space:]]*/  \1: /'
    status=1
  fi
}
check_volatile
# --- End of no volatile -------------------------------------------------------

# One clang-format process per hundred files, as many side by side as there
# are processors: a process per file cost minutes in start-up alone.
if command -v clang-format >/dev/null; then
  unformatted=$(echo "$files" | grep -vE '\.rc$' |
    xargs -r -P "$(nproc)" -n 100 clang-format --dry-run -Werror 2>&1 |
    sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (error|warning): .*clang-format.*/\1/p' | sort -u)
  if [ -n "$unformatted" ]; then
    echo "lint: not formatted with .clang-format (run clang-format -i):"
    echo "$unformatted" | sed 's/^/  /'
    status=1
  fi
fi
exit $status
