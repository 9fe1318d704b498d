#!/usr/bin/env bash
# The Windows stage of the tests: runs the Windows build under Wine, in a virtual X server and a fresh Wine prefix
# (nothing of an earlier run or of the user's own prefix leaks in), each step under a time limit, and says which
# step failed and why.
#
#   windows-stage.sh BUILD_DIR OUT_DIR [LINUX_BUILD_DIR]
#
# Steps: the module's hook-free tests (windows_tests.exe) against the real Win32, GDI and COM; then the host
# program: `velmora.exe demo` against the Linux build's `velmora demo` (standard output, the text, XML and
# document files byte for byte, the pictures pixel by pixel, each within compare-pictures.py's limit;
# OUT_DIR/demo-differences shows where pictures differ: Wine's bold and rotated text, its check boxes' edges and the
# Analysis View's shaded area, which Wine's display answers no blending for), a session whose prompts of every kind both builds must answer alike, `velmora.exe selftest`, and a
# print step, which must fail clearly in a prefix without a printer.
set -uo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
linux=${3:+$(realpath -m "$3")}
scripts=$(dirname "$(realpath "$0")")
rm -rf "$out" && mkdir -p "$out"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "windows stage: no wine64 (scripts/setup.sh installs it)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "windows stage: no xvfb-run (scripts/setup.sh installs it)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 HOME="$tmp"
start=$SECONDS

# A fresh prefix has no printer: a print step must fail and say so, and write nothing.
cat > "$tmp/print-check.sh" <<'CHECK'
out=$1/print-check
mkdir -p "$out"
folder="Z:${out//\//\\}"
printf '%s\n' open-sample 'menu "Table View"' "cell 1 A" "enter 1e-9" "point 30" "cell 1 B" "key F2" \
  "analysis-view 1 B" "print-analysis-view \"$folder\\analysis_view.pdf\"" > "$out/print.vs"
"$2" "$3" run "$folder\\print.vs" > "$out/output.txt" 2>&1
code=$?
tr -d '\r' < "$out/output.txt"
if [ $code -ne 1 ] || ! grep -q "print-analysis-view: nothing was printed: no default printer is set" "$out/output.txt"; then
  echo "the print step should have failed (exit status 1) saying that no default printer is set; exit status $code"
  exit 1
fi
if [ -e "$out/analysis_view.pdf" ]; then
  echo "the failed print step left $out/analysis_view.pdf"
  exit 1
fi
CHECK

# A session with prompts of every kind, run by both builds: the same output, the same exit status.
cat > "$tmp/prompts-check.sh" <<'CHECK'
out=$1/prompts-session
script=$(realpath "$5")
mkdir -p "$out"
"$4" run "$script" > "$out/linux.txt" 2>&1
echo "exit status $?" >> "$out/linux.txt"
winscript="Z:${script//\//\\}"
"$2" "$3" run "$winscript" > "$out/windows.raw" 2>&1
echo "exit status $?" >> "$out/windows.raw"
text=$(tr -d '\r' < "$out/windows.raw")
printf '%s\n' "${text//"$winscript"/$script}" > "$out/windows.txt"
if ! cmp -s "$out/linux.txt" "$out/windows.txt"; then
  echo "velmora.exe answered the prompts of $script otherwise than velmora:"
  diff "$out/linux.txt" "$out/windows.txt" | head -n 20
  exit 1
fi
echo "the same output ($(wc -l < "$out/linux.txt") lines): $(tail -n 2 "$out/linux.txt" | head -n 1)"
CHECK

stage() {
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wine="$1" out="$2" build="$3" linux="$4" scripts="$5" checks="$6"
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
  step wine-prefix 60 bash "$scripts/wine-prefix.sh" "$WINEPREFIX"
  "$server" -p 2> /dev/null || true
  step windows_tests 300 "$wine" "$build/windows_tests.exe" --gtest_brief=1
  # The host program: its demo, made by both builds into folders of their own, then compared.
  if [ -x "$linux/app/velmora" ]; then
    mkdir -p "$out/demo-linux" "$out/demo-windows"
    winfolder="Z:${out//\//\\}\\demo-windows"
    step demo_linux 120 bash -c "\"\$1\" demo \"\$2\" > \"\$2/stdout.txt\"" _ "$linux/app/velmora" "$out/demo-linux"
    step demo 180 bash -c "\"\$1\" \"\$2\" demo \"\$3\" > \"\$4/stdout.txt\"" _ "$wine" "$build/velmora.exe" \
      "$winfolder" "$out/demo-windows"
    step demo_compare 120 bash "$scripts/compare-demo.sh" "$out/demo-linux" "$out/demo-linux" \
      "$out/demo-windows" "$winfolder" "$out/demo-differences"
    step prompts_session 120 bash "$checks/prompts-check.sh" "$out" "$wine" "$build/velmora.exe" "$linux/app/velmora" \
      "$scripts/../platform/windows/host_program/prompts_session.vs"
  else
    echo "windows stage: demo and prompts_session FAILED: no Linux velmora in ${linux:-(no Linux build given)} to compare with"
    fail=1
  fi
  step selftest 180 "$wine" "$build/velmora.exe" selftest --seed 1
  step print_without_printer 120 bash "$checks/print-check.sh" "$out" "$wine" "$build/velmora.exe"
  "$server" -k 2> /dev/null || true
  exit $fail
' _ "$wine" "$out" "$build" "$linux" "$scripts" "$tmp"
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
