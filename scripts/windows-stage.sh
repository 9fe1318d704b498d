#!/usr/bin/env bash
# The Windows stage of the tests: runs the Windows build under Wine, in a virtual X server and a fresh Wine prefix
# (nothing of an earlier run or of the user's own prefix leaks in), each step under a time limit, and says which
# step failed and why.
#
#   windows-stage.sh BUILD_DIR OUT_DIR
#
# Steps: the module's hook-free tests (windows_tests.exe) against the real Win32, GDI and COM.
set -uo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
rm -rf "$out" && mkdir -p "$out"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "windows stage: no wine64 (scripts/setup.sh installs it)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "windows stage: no xvfb-run (scripts/setup.sh installs it)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 HOME="$tmp"
start=$SECONDS

stage() {
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wine="$1" out="$2" build="$3"
  server="${wine%64}server64"
  [ -x "$server" ] || server=wineserver
  fail=0
  step() { # name, limit in seconds, command...
    local name="$1" limit="$2"
    shift 2
    local t=$SECONDS
    timeout -k 10 "$limit" "$@" > "$out/$name.log" 2>&1
    local code=$?
    tr -d "\r" < "$out/$name.log" > "$out/$name.txt" && rm -f "$out/$name.log"
    if [ $code -eq 0 ]; then
      echo "windows stage: $name passed ($((SECONDS - t))s)"
    else
      [ $code -eq 124 ] && why="no end within ${limit}s" || why="exit $code"
      echo "windows stage: $name FAILED ($why); its output is $out/$name.txt:"
      tail -n 30 "$out/$name.txt" | sed "s/^/    /"
      fail=1
    fi
  }
  step wineboot 240 "$wine" wineboot -i
  # Without a window manager a managed window waits for one on every show; unmanaged windows do not.
  "$wine" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f > /dev/null 2>&1
  # The interface fonts and system colours the Linux stand-ins draw with, so that pictures compare.
  step wine-prefix 60 bash "$4" "$WINEPREFIX"
  "$server" -p 2> /dev/null || true
  step windows_tests 300 "$wine" "$build/windows_tests.exe" --gtest_brief=1
  "$server" -k 2> /dev/null || true
  exit $fail
' _ "$wine" "$out" "$build" "$(dirname "$(realpath "$0")")/wine-prefix.sh"
}
stage
code=$?
# Two virtual X servers started at once can pick the same display; the loser never ran a step: start it again.
if [ ! -e "$out/wineboot.txt" ]; then
  echo "windows stage: the virtual X server did not start; trying once more"
  stage
  code=$?
fi
echo "windows stage: $((SECONDS - start))s in all"
exit $code
