# Shared by the scripts that run programs under Wine. Source it, then call
# wine_prepare PREFIX before running a program with $wine_loader.
. "$(dirname "${BASH_SOURCE[0]}")/paths.sh"
. "$(dirname "${BASH_SOURCE[0]}")/i386.sh"
wine_loader=/usr/lib/wine/wine64 # /usr/bin/wine picks the 32-bit loader when wine32 is installed
wine_server=/usr/lib/wine/wineserver64
[ -x "$wine_server" ] || wine_server=/usr/lib/wine/wineserver

export WINEDEBUG=${WINEDEBUG:--all}
# ctl3d32=n: Wine would load its own stub before a CTL3D32.DLL found on the
# program's search path; Windows loads the one it finds (the 3-D controls'
# tests bring theirs).
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;ctl3d32=n}

# Creates the prefix once (about 15 s): Wine's own fonts copied in (Debian's
# Wine does not find them), and the virtual desktop on, because Xvfb has no
# window manager and DestroyWindow would otherwise wait for one.
wine_prepare() {
  export WINEPREFIX=$1
  if wine_prefix_usable; then
    wine_map_fonts
    wine_private_folders
    wine_add_test_printer
    return 0
  fi
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    wine_prefix_usable && exit 0
    if [ -f "$WINEPREFIX/.carvossa-ready" ]; then
      "$wine_server" -k >/dev/null 2>&1 || true
      rm -rf "$WINEPREFIX"
      mkdir -p "$WINEPREFIX"
    fi
    "$wine_loader" wineboot -i >/dev/null 2>&1 </dev/null
    "$wine_server" -w
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    "$wine_loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null
    "$wine_loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 </dev/null
    "$wine_server" -w
    touch "$WINEPREFIX/.carvossa-ready"
  ) 9>"$WINEPREFIX.lock"
  wine_map_fonts
  wine_private_folders
  wine_add_test_printer
}

# Wine has no Arial, Times New Roman or Courier New, the faces labels name:
# Debian's fonts-liberation2 (scripts/setup.sh) has faces with the same
# metrics, so Wine's font replacement settings point the three names at them
# and text layout is measured as with the real faces. Done once per prefix
# (prefixes made before this step get it at their next use).
wine_map_fonts() {
  [ -f "$WINEPREFIX/.carvossa-fonts" ] && return 0
  (
    flock 9
    [ -f "$WINEPREFIX/.carvossa-fonts" ] && exit 0
    local face key='HKCU\Software\Wine\Fonts\Replacements'
    for face in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" \
      "Courier New=Liberation Mono"; do
      "$wine_loader" reg add "$key" /v "${face%%=*}" /d "${face#*=}" /f \
        >/dev/null 2>&1 </dev/null 9>&- || {
        echo "wine: the font replacements could not be set in $WINEPREFIX" >&2
        exit 0
      }
    done
    touch "$WINEPREFIX/.carvossa-fonts"
    [ -n "${CARVOSSA_WINE_SESSION:-}" ] || "$wine_server" -w
  ) 9>"$WINEPREFIX.lock"
}

# Wine links a new prefix's Documents, Desktop, Downloads, Music, Pictures and
# Videos to the Unix home, which every prefix on the machine shares: test
# programs running side by side in prefixes of their own (the slots of a run,
# the two builds, other worktrees) would save, find and delete each other's
# files there, and a save dialog would ask to replace a file another run just
# wrote. Each prefix gets folders of its own instead (prefixes made before this
# step get them at their next use).
wine_private_folders() {
  local link linked=0
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] && linked=1
  done
  [ "$linked" = 1 ] || return 0
  (
    flock 9
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then
        rm -f "$link" && mkdir -p "$link"
      fi
    done
  ) 9>"$WINEPREFIX.lock"
}

# The printing tests' PostScript printers, added once per prefix by our own
# AddTestPrinter.exe (built beside the test programs of the prefix's build,
# with their hand-written PPDs). Without the program (nothing built yet) the
# prefix stays without printers and a later call adds them. The mark names
# the second printer: a prefix marked before it came gets it added.
wine_add_test_printer() {
  [ -f "$WINEPREFIX/.carvossa-printers-600" ] && return 0
  local bin program=
  for bin in "$(dirname "$WINEPREFIX")/bin" "$(build_dir x86_64)/bin"; do
    if [ -f "$bin/AddTestPrinter.exe" ] && [ -f "$bin/CarvossaTest.ppd" ] &&
      [ -f "$bin/CarvossaTest600.ppd" ]; then
      program=$bin/AddTestPrinter.exe
      break
    fi
  done
  [ -n "$program" ] || return 0
  (
    flock 9
    [ -f "$WINEPREFIX/.carvossa-printers-600" ] && exit 0
    if "$wine_loader" "$program" >/dev/null 2>&1 </dev/null 9>&-; then
      touch "$WINEPREFIX/.carvossa-printers-600"
    else
      echo "wine: the test printer could not be added to $WINEPREFIX" >&2
    fi
    # Outside a test session the server that the program started must not
    # outlive it: started without a display it would break GUI programs.
    [ -n "${CARVOSSA_WINE_SESSION:-}" ] || "$wine_server" -w
  ) 9>"$WINEPREFIX.lock"
}

# A prefix made before 32-bit Wine was installed has no syswow64 and cannot run
# 32-bit programs: where they can run, it is made again.
wine_prefix_usable() {
  [ -f "$WINEPREFIX/.carvossa-ready" ] || return 1
  [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] && return 0
  ! { wine32_installed && kernel_runs_i386; }
}

# Keeps one wineserver alive for a run, with every stream and the lock file
# descriptor closed: a wineserver holding ctest's pipe costs seconds per test.
wine_keep_server() {
  # In the foreground: the server returns once it listens. Started in the
  # background, the first program below could start a server of its own that
  # is not persistent; that one ends three seconds after its last client, and
  # a test program that connects while it ends dies with status 1 and no
  # output of its own.
  "$wine_server" -p </dev/null >/dev/null 2>&1 9>&- ||
    echo "wine: could not start a persistent wineserver for $WINEPREFIX" >&2
  # The first program of a server session starts Wine's services, which live as
  # long as the server and keep that program's streams open: start them here,
  # on /dev/null, so they never hold a test's output pipe.
  "$wine_loader" wineboot >/dev/null 2>&1 </dev/null 9>&-
}

wine_stop_server() {
  "$wine_server" -k >/dev/null 2>&1 || true
}

# Starts an Xvfb for this run when there is no display; sets DISPLAY and
# carvossa_xvfb_pid (empty when an existing display is used). The server picks
# a free display number itself and says which: runs started side by side must
# never share one display, its pointer and its keyboard.
xvfb_start() {
  carvossa_xvfb_pid=
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local answer n=
  answer=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$answer" >/dev/null 2>&1 </dev/null &
  carvossa_xvfb_pid=$!
  for _ in $(seq 100); do
    n=$(tr -dc 0-9 <"$answer")
    [ -n "$n" ] && break
    kill -0 "$carvossa_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$answer"
  if [ -n "$n" ] && kill -0 "$carvossa_xvfb_pid" 2>/dev/null; then
    export DISPLAY=":$n"
    return 0
  fi
  kill "$carvossa_xvfb_pid" 2>/dev/null
  carvossa_xvfb_pid=
  echo "could not start Xvfb" >&2
  return 1
}

xvfb_stop() {
  [ -n "${carvossa_xvfb_pid:-}" ] && kill "$carvossa_xvfb_pid" 2>/dev/null
  carvossa_xvfb_pid=
}
