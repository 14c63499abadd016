#!/usr/bin/env bash
# Runs one Windows program under Wine: the emulator ctest puts in front of every
# test program. Usage: wine-run.sh --prefix PREFIX -- PROGRAM [ARG...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine.sh"

prefix=
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ -n "$prefix" ] || { echo "wine-run.sh: --prefix is required" >&2; exit 2; }
prefix=$(realpath -m "$prefix")

# The test command sets CARVOSSA_WINE_SESSION after starting Xvfb and one
# wineserver for the whole run; alone, this script makes a session of its own.
own_session=0
if [ -z "${CARVOSSA_WINE_SESSION:-}" ]; then
  own_session=1
  # A wineserver started without a display breaks later GUI programs.
  WINEPREFIX=$prefix wine_stop_server
  xvfb_start || exit 1
fi
wine_prepare "$prefix"
[ "$own_session" = 1 ] && wine_keep_server

"$wine_loader" "$@"
rc=$?
if [ "$own_session" = 1 ]; then
  wine_stop_server
  xvfb_stop
fi
exit $rc
