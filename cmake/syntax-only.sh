#!/bin/sh
# Compiler launcher of the per-header checks: the check needs the compiler's
# verdict and the dependency file, not code, so the unit is only parsed
# (-fsyntax-only; about a sixth less processor time than compiling it) and
# the object file the build expects is left empty. The precompiled header
# of the checks is built whole.
out=
prev=
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  prev=$arg
done
case $out in *.gch) exec "$@" ;; esac
"$@" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
