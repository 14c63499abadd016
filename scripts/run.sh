#!/usr/bin/env bash
# Sets up (if needed), builds and starts Carvossa under Wine (under its own Xvfb
# when there is no display). Extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/wine.sh"

"$here/setup.sh"
"$here/build.sh" x86_64
dir=$(build_dir x86_64)
program="$dir/bin/Carvossa.exe"
# What each showcase shows, one line each (they start without arguments).
showcases=(
  "BoxesShowcase|a message box with a path, names and numbers in colour; a property sheet with stacked tabs; a wizard page"
  "ControlsShowcase|push buttons, check boxes, radio buttons, glyph buttons, a painted group box and gauges"
  "DecoratedFrameShowcase|the decorated MDI frame: the tab strip, docked and floating tool bars, the status bar"
  "DialogsShowcase|a modeless dialog: tiled background, size grip, statics, a menu button and an icon"
  "DocViewShowcase|the document/view shell with two documents and the File menu with its favourites"
  "DockingShowcase|tool bars docked at the top and left, one floating with its tiny caption, a status bar"
  "FadersShowcase|vertical and horizontal faders, spin edits and a spin edit's popup slider"
  "FileBrowserShowcase|the file browser: the folder tree and a sorted details view"
  "GadgetsShowcase|gadget windows: a tool bar of flat buttons and a status bar with a progress display"
  "GraphicsShowcase|hatches, pens, the interface fonts, the bitmap fixtures, cursors and icons"
  "HelpIdEditorShowcase|the help-id editor with a token, editions, a title and an RTF file"
  "LayoutShowcase|a frame whose layout window places its children by constraints ([WIDTHxHEIGHT] [fold])"
  "ListsShowcase|list boxes, a check list, combo boxes, a list view"
  "MdiShowcase|the MDI shell: three cascaded documents, merged menus and a command hint"
  "PaintingShowcase|border styles, button-face states, arrows and a 3-D surface"
  "PictrelShowcase|every image fixture drawn at its size, one cropped tile and one stretched image"
  "PopupsShowcase|a tooltip, a popup text, popup arrows and an open speed menu"
  "PresetsShowcase|a dialog with its preset box: the box's menu open with a sub-folder's submenu"
  "PrintPreviewShowcase|the print preview of a three-page printout ([two] for two pages)"
  "ShellShowcase|Carvossa.exe itself: the main frame ([label] a label opened from a CD description, [saveall] the save-all dialog listing it, [menu] the Options menu, [labelfile] and [wavefile] the File menu with a label or a wave window active)"
  "ScrollBarsShowcase|system and framework scroll bars, scroller bars and a scroller"
  "TemplateShowcase|a label template (a .lab file) filled from a sample CD (program/label/tests/template-showcase.sh shows them all, printed too)"
  "ThumbnailShowcase|the thumbnail registry builder's progress dialog mid-build: the last thumbnail, its file and the gauge"
  "TreeControlShowcase|the tree control with columns, levels and a virtual grid"
  "ValueEditShowcase|the value edit controls with their spinners and coloured tokens"
  "VariablesShowcase|the text variables dialog ([menu|formats|chooser|track|index] for the preset menu and the other dialogs)"
)
if [ ! -f "$program" ]; then
  echo "Carvossa.exe is not built yet: the program's shell does not exist."
  echo "Showcases in $dir/bin, for a person to look at"
  echo "(scripts/wine-run.sh --prefix $dir/wineprefix -- $dir/bin/NAME.exe):"
  listed=" "
  for entry in "${showcases[@]}"; do
    name=${entry%%|*}
    [ -f "$dir/bin/$name.exe" ] || continue
    printf '  %-24s %s\n' "$name" "${entry#*|}"
    listed+="$name "
  done
  # A showcase added later still shows, without its line.
  for f in "$dir"/bin/*Showcase.exe; do
    [ -f "$f" ] || continue
    name=$(basename "$f" .exe)
    [[ $listed == *" $name "* ]] || printf '  %s\n' "$name"
  done
  echo "Tests (scripts/test.sh runs them all):"
  for f in "$dir"/bin/*Test*.exe; do [ -f "$f" ] && echo "  $(basename "$f" .exe)"; done
  echo "Benchmarks (scripts/bench.sh runs them all):"
  for f in "$dir"/bin/*Bench*.exe; do [ -f "$f" ] && echo "  $(basename "$f" .exe)"; done
  echo "Helpers of the tests and benchmarks:"
  for f in "$dir"/bin/*.exe; do
    case $(basename "$f" .exe) in
      *Showcase | *Test* | *Bench*) ;;
      *) echo "  $(basename "$f" .exe)" ;;
    esac
  done
  exit 0
fi
exec "$here/wine-run.sh" --prefix "$dir/wineprefix" -- "$program" "$@"
