#!/usr/bin/env bash
# The shipped label templates for a person to look at: for every template
# beside the built program, a screenshot of its three units as the label view
# draws them (TemplateShowcase.exe), and the units printed to the PostScript
# test printer and rendered by ghostscript, one PNG a unit at 100 dpi.
# Usage: template-showcase.sh [OUTPUT_FOLDER]   (default build/x86_64/template-showcase)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../../scripts" && pwd)
. "$scripts/paths.sh"
dir=$(build_dir x86_64)
out=$(realpath -m "${1:-$dir/template-showcase}")
program="$dir/bin/TemplateShowcase.exe"
[ -f "$program" ] || { echo "build TemplateShowcase and Carvossa first" >&2; exit 2; }
mkdir -p "$out"
status=0
found=0
while IFS= read -r -d '' template; do
  found=1
  kind=$(basename "$(dirname "$template")")
  name="$kind-$(basename "$template" .lab | tr ' ' '-')"
  windows="Z:$(echo "$template" | tr '/' '\\')"
  "$scripts/screenshot.sh" -o "$out/$name-screen.png" "$program" "$windows" >/dev/null ||
    { echo "$name: no screenshot" >&2; status=1; }
  ps="$out/$name.ps"
  rm -f "$ps"
  "$scripts/wine-run.sh" --prefix "$dir/wineprefix" -- "$program" "$windows" print \
    "Z:$(echo "$ps" | tr '/' '\\')" || { echo "$name: printing failed" >&2; status=1; continue; }
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -dTextAlphaBits=4 \
    -dGraphicsAlphaBits=4 -sOutputFile="$out/$name-print-%d.png" "$ps" ||
    { echo "$name: ghostscript failed" >&2; status=1; }
  echo "$name: $out/$name-screen.png $out/$name-print-{1,2,3}.png"
done < <(find "$dir/bin/Presets/Label/Templates" -name '*.lab' -print0 | sort -z)
[ "$found" = 1 ] || { echo "no templates beside the program" >&2; exit 2; }
exit $status
