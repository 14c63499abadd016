# Checks a library's sources and headers against its folder order. Operands:
# pass=1 <headers> pass=2 <allow-list> pass=3 <sources and headers>.
# Variables: lib, order, api, allowfile, scope ("headers" checks only headers,
# "sources" headers and sources, "all" these and also the
# classes that files name). Prints one line per reach the allow-list does
# not name, and one per allow-list line that names no reach or gives no reason.
BEGIN {
  n = split(order, o, " ")
  for (i = 1; i <= n; i++) rank[o[i]] = i
  top = n + 1
}
# A folder is the first component under the library, or the first two where
# the order names such a nested floor (a subsystem's part that sits higher).
function folder_of(path, rest, first, inner) {
  rest = substr(path, length(lib) + 2)
  if (index(rest, "/") == 0) return "."
  first = substr(rest, 1, index(rest, "/") - 1)
  inner = substr(rest, length(first) + 2)
  if (index(inner, "/") > 0) {
    inner = first "/" substr(inner, 1, index(inner, "/") - 1)
    if (inner in rank) return inner
  }
  return first
}
function rank_of(f) { return (f in rank) ? rank[f] : top }
pass == 1 && /^(template[^;]*>[[:space:]]*)?(class|struct)[[:space:]]/ {
  line = $0
  sub(/^template[^;]*>[[:space:]]*/, "", line)
  if (line ~ /;[[:space:]]*$/ && line !~ /[{:]/) next
  sub(/^(class|struct)[[:space:]]+/, "", line)
  sub(/^[A-Z_]+_API[[:space:]]+/, "", line)
  if (match(line, /^[A-Za-z_][A-Za-z0-9_]*/)) {
    name = substr(line, 1, RLENGTH)
    f = folder_of(FILENAME)
    if (!(name in defined) || rank_of(f) < rank_of(defined[name])) defined[name] = f
  }
  next
}
pass == 2 {
  if ($0 ~ /^[[:space:]]*(#|$)/ || index($1, lib "/") != 1) next
  key = $1 " " $2
  allowed[key] = FNR
  if (NF < 3) {
    printf "lint: %s:%d: an allowed reach needs its reason\n", FILENAME, FNR
    bad++
  }
  next
}
pass == 3 && FNR == 1 {
  own = folder_of(FILENAME)
  if (own == ".") { skip = 1 } else {
    skip = 0
    if (!(own in rank)) {
      printf "lint: %s: folder %s/%s/ is missing from the folder order of %s\n", FILENAME, lib, own, lib
      bad++
      skip = 1
    }
  }
}
pass == 3 && !skip && /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
  inc = $0
  sub(/^[^"]*"/, "", inc)
  sub(/".*/, "", inc)
  if (index(inc, lib "/") != 1 || inc == lib "/" api) next
  t = folder_of(inc)
  if (rank_of(t) > rank[own]) reach(FILENAME, inc, "includes " inc ", a folder above " lib "/" own "/")
  next
}
pass == 3 && !skip && scope == "all" && /^[[:space:]]*(friend[[:space:]]+)?(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;/ {
  line = $0
  sub(/^[[:space:]]*(friend[[:space:]]+)?(class|struct)[[:space:]]+/, "", line)
  sub(/[[:space:]]*;.*/, "", line)
  if ((line in defined) && rank_of(defined[line]) > rank[own])
    reach(FILENAME, line, "names " line " of " lib "/" defined[line] "/, a folder above " lib "/" own "/")
}
function reach(file, what, text, key) {
  key = file " " what
  if (key in allowed) { used[key] = 1; return }
  printf "lint: %s %s\n", file, text
  bad++
}
END {
  for (key in allowed)
    if (!(key in used)) {
      printf "lint: %s:%d: allows a reach that is not there: %s\n", allowfile, allowed[key], key
      bad++
    }
  exit bad > 0
}
