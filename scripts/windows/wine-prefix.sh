#!/bin/sh
# Makes the Wine prefix that the Windows tests run in, once, and keeps its
# wine server running while they run: a cold start of a program under Wine
# takes seconds, a start with the server up a tenth of one.
#
#   sh scripts/windows/wine-prefix.sh PREFIX
#
# The server stays for a minute after its last program ends, then goes by
# itself. Nothing is shown: no display is needed, and the Mono and Gecko
# installers that a new prefix offers are turned down.
set -eu
prefix=${1:?usage: wine-prefix.sh PREFIX}
mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-prefix: making $WINEPREFIX (once)"
  wineboot --init </dev/null >/dev/null 2>&1
  # The prefix is whole once its server has written it and gone.
  wineserver -w
fi
# A server still kept from an earlier run refuses a second one: it serves.
wineserver -p60 2>/dev/null || [ $? -eq 2 ]
# A new server starts the prefix's own services with its first program:
# one program first, so that the tests do not all start at once on a
# server that is still starting them (68 s against 5 s for the suite).
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
