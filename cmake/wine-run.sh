#!/usr/bin/env bash
# Runs a program of a Windows build under wine, headless and quiet:
#   wine-run.sh ARCH PREFIX PROGRAM [ARGS...]      ARCH: win64 or win32
#   wine-run.sh ARCH PREFIX --start                makes the prefix, starts its wine server
#   wine-run.sh ARCH PREFIX --stop                 ends the prefix's wine server
set -uo pipefail
if [ $# -lt 3 ]; then
  echo "usage: wine-run.sh win64|win32 PREFIX PROGRAM [ARGS...] | --start | --stop" >&2
  exit 2
fi
arch=$1 prefix=$(realpath -m "$2")
shift 2
case $arch in
  win64) loader=/usr/lib/wine/wine64 ;;
  win32) loader=/usr/lib/wine/wine ;;
  *) echo "wine-run.sh: unknown arch $arch" >&2; exit 2 ;;
esac
if [ ! -x "$loader" ]; then
  echo "wine-run.sh: $loader missing (Debian: wine64, wine32:i386)" >&2
  exit 2
fi
# No Mono or Gecko: nothing here needs them, and installing them would want the network.
export WINEARCH=$arch WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
log=$prefix.log
if [ "$1" = --stop ]; then
  [ -d "$prefix" ] && wineserver -k >>"$log" 2>&1
  exit 0
fi

# PREFIX is made on first use. A wine server started by a child of ctest or ninja would inherit
# their output pipes and keep them waiting, so the server is started here first, detached, with
# its output in a log beside the prefix.
mkdir -p "$prefix"
(
  flock 9
  # -p: the server stays between programs. It exits 0 only when none was running.
  started=no
  wineserver -p </dev/null >>"$log" 2>&1 9>&- && started=yes
  # The prefix's services start with the first program of a server and keep that program's
  # output handles: so the first program is always wineboot, writing to the log.
  if [ ! -f "$prefix/.made" ]; then
    "$loader" wineboot -i </dev/null >>"$log" 2>&1 9>&- && touch "$prefix/.made"
  elif [ $started = yes ]; then
    "$loader" wineboot </dev/null >>"$log" 2>&1 9>&-
  fi
) 9>"$prefix.lock"
if [ ! -f "$prefix/.made" ]; then
  echo "wine-run.sh: could not make the wine prefix $prefix (see $log)" >&2
  exit 2
fi
[ "$1" = --start ] && exit 0
# The program's CRs are dropped from its standard output: test discovery reads it line by line.
"$loader" "$@" | tr -d '\r'
