#!/usr/bin/env bash
# Runs the Win32 conformance checks against the stand-in and, when asked, the same checks built for Windows under
# Wine in a virtual X server, and compares the two outputs check by check.
#
#   run_conformance.sh --native DIR --differences FILE --out DIR [--wine-exe DIR] [--oracle FILE]
#
# --native DIR      the check programs built against the stand-in (check_*)
# --wine-exe DIR    the same programs built for Windows (check_*.exe): run under Wine, their output is the oracle
# --oracle FILE     an oracle output recorded by an earlier run (used when --wine-exe is not given)
# --differences     the deliberate differences: "kind | check | stand-in value | Wine value | reason"
# --out DIR         where native.txt, wine.txt and the comparison go
set -uo pipefail

native="" wine_exe="" oracle="" differences="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native="$2"; shift 2 ;;
    --wine-exe) wine_exe="$2"; shift 2 ;;
    --oracle) oracle="$2"; shift 2 ;;
    --differences) differences="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -n "$native" ] && [ -n "$differences" ] && [ -n "$out" ] || { echo "usage: see the script's head" >&2; exit 2; }
mkdir -p "$out"

# Each program's lines, then one line with how it ended, so that a crash shows as a difference too.
run_native() {
  : > "$out/native.txt"
  for prog in "$native"/check_*; do
    [ -x "$prog" ] || continue
    name=$(basename "$prog")
    timeout 120 "$prog" >> "$out/native.txt" 2> "$out/$name.native.stderr"
    echo "run.$name = exit $?" >> "$out/native.txt"
  done
}

run_wine() {
  local wine
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  local tmp
  tmp=$(mktemp -d)
  # A fresh prefix each run, so nothing of an earlier run or of the user's own prefix leaks in.
  export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  export HOME="$tmp"
  local start=$SECONDS
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    wine="$1" out="$2" dir="$3"
    timeout 180 "$wine" wineboot -i > "$out/wineboot.log" 2>&1
    echo "wineboot: $? after ${SECONDS}s" >> "$out/wineboot.log"
    # Without a window manager a managed window waits for one on every show; unmanaged windows do not. One
    # wineserver serves all the programs.
    "$wine" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >> "$out/wineboot.log" 2>&1
    # The interface fonts and system colours the stand-in draws with.
    bash "$4" "$WINEPREFIX" >> "$out/wineboot.log" 2>&1 || echo "wine-prefix.sh failed" >> "$out/wineboot.log"
    "${wine%64}server64" -p 2> /dev/null || wineserver -p 2> /dev/null || true
    : > "$out/wine.txt"
    for exe in "$dir"/check_*.exe; do
      name=$(basename "$exe" .exe)
      timeout 120 "$wine" "$exe" > "$out/$name.wine.stdout" 2> "$out/$name.wine.stderr"
      code=$?
      tr -d "\r" < "$out/$name.wine.stdout" >> "$out/wine.txt"
      echo "run.$name = exit $code" >> "$out/wine.txt"
    done
    "${wine%64}server64" -k 2> /dev/null || wineserver -k 2> /dev/null || true
  ' _ "$wine" "$out" "$wine_exe" "$(dirname "$(realpath "$0")")/../../../../scripts/wine-prefix.sh"
  echo "wine run: $((SECONDS - start))s ($(grep "^wineboot:" "$out/wineboot.log"))"
  rm -rf "$tmp"
}

run_native
if [ -n "$wine_exe" ]; then
  run_wine
  oracle="$out/wine.txt"
fi

if [ -z "$oracle" ] || [ ! -s "$oracle" ]; then
  echo "no oracle output (Wine run not configured): only the stand-in's listed differences are checked"
  oracle=/dev/null
fi

awk -v diffs="$differences" -v native="$out/native.txt" -v oracle="$oracle" '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  function read(file, into, order,   line, k, n) {
    n = 0
    while ((getline line < file) > 0) {
      k = index(line, " = ")
      if (!k) continue
      into[substr(line, 1, k - 1)] = substr(line, k + 3)
      order[++n] = substr(line, 1, k - 1)
    }
    return n
  }
  BEGIN {
    while ((getline line < diffs) > 0) {
      if (line ~ /^[ \t]*(#|$)/) continue
      split(line, f, "|")
      name = trim(f[2]); listed[name] = trim(f[1]); want_native[name] = trim(f[3]); want_wine[name] = trim(f[4])
    }
    nn = read(native, nat, natorder)
    no = read(oracle, ora, oraorder)
    have_oracle = no > 0
    for (i = 1; i <= nn; i++) names[natorder[i]] = 1
    for (i = 1; i <= no; i++) if (!(oraorder[i] in names)) { names[oraorder[i]] = 1; natorder[++nn] = oraorder[i] }
    passed = failed = 0
    for (i = 1; i <= nn; i++) {
      name = natorder[i]
      n = (name in nat) ? nat[name] : "(missing)"
      o = (name in ora) ? ora[name] : "(missing)"
      if (name in listed) {
        ok = n == want_native[name] && (!have_oracle || want_wine[name] == "*" || o == want_wine[name])
        why = sprintf("listed %s difference: stand-in \"%s\" (want \"%s\"), Wine \"%s\" (want \"%s\")",
                      listed[name], n, want_native[name], o, want_wine[name])
      } else if (have_oracle) {
        ok = n == o
        why = sprintf("stand-in \"%s\", Wine \"%s\"", n, o)
      } else {
        ok = n != "(missing)"
        why = "missing"
      }
      if (ok) passed++
      else { failed++; printf "DIFFERS %s: %s\n", name, why }
    }
    for (name in listed)
      if (!(name in names)) { failed++; printf "DIFFERS %s: listed but not reported\n", name }
    printf "conformance: %d passed, %d failed\n", passed, failed
    exit failed > 0
  }'
