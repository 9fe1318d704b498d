#!/usr/bin/env bash
# Sets up a fresh Wine prefix (after wineboot) to draw as the Linux stand-ins do, so that pictures and text
# measurements of the two builds can be compared:
#   - the interface faces map to the DejaVu faces the stand-in's font mapping uses (Wine's font replacements):
#     MS Shell Dlg, MS Shell Dlg 2, Tahoma, Segoe UI, MS Sans Serif and System to DejaVu Sans Condensed, the
#     fixed-pitch faces to DejaVu Sans Mono, the other common faces to DejaVu Sans;
#   - the system colours are the classic scheme the stand-in answers (GetSysColor); Wine's visual style stays on,
#     as the stand-in's does.
#
#   wine-prefix.sh PREFIX
#
# Runs one regedit import and ends the prefix's server; the caller's environment (WINEDEBUG, DISPLAY, ...) is kept.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: wine-prefix.sh PREFIX" >&2; exit 2; }
export WINEPREFIX=$(realpath "$1")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "wine-prefix.sh: no wine64" >&2; exit 1; }
for face in "DejaVu Sans" "DejaVu Sans Condensed" "DejaVu Sans Mono"; do
  [ -n "$(fc-list ":family=$face")" ] || { echo "wine-prefix.sh: the font \"$face\" is not installed" >&2; exit 1; }
done

reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
  for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Segoe UI" "MS Sans Serif" "System"; do
    echo "\"$face\"=\"DejaVu Sans Condensed\""
  done
  for face in "Courier" "Courier New" "Consolas" "Lucida Console" "Fixedsys"; do
    echo "\"$face\"=\"DejaVu Sans Mono\""
  done
  for face in "Arial" "Microsoft Sans Serif" "Verdana" "Helvetica" "Times New Roman"; do
    echo "\"$face\"=\"DejaVu Sans\""
  done
  echo
  # Windows' classic scheme, as "red green blue".
  echo '[HKEY_CURRENT_USER\Control Panel\Colors]'
  while read -r name rgb; do
    echo "\"$name\"=\"$rgb\""
  done << 'EOF'
Scrollbar 212 208 200
Background 58 110 165
ActiveTitle 10 36 106
InactiveTitle 128 128 128
Menu 212 208 200
Window 255 255 255
WindowFrame 0 0 0
MenuText 0 0 0
WindowText 0 0 0
TitleText 255 255 255
ActiveBorder 212 208 200
InactiveBorder 212 208 200
AppWorkspace 128 128 128
Hilight 10 36 106
HilightText 255 255 255
ButtonFace 212 208 200
ButtonShadow 128 128 128
GrayText 128 128 128
ButtonText 0 0 0
InactiveTitleText 212 208 200
ButtonHilight 255 255 255
ButtonDkShadow 64 64 64
ButtonLight 212 208 200
InfoText 0 0 0
InfoWindow 255 255 225
ButtonAlternateFace 181 181 181
HotTrackingColor 0 0 128
GradientActiveTitle 166 202 240
GradientInactiveTitle 192 192 192
MenuHilight 10 36 106
MenuBar 212 208 200
EOF
} | sed 's/$/\r/' > "$reg"
"$wine" regedit /S "Z:${reg//\//\\}"
# The running server keeps the colours it read at start-up: end it, so that the next program reads the new ones.
server="${wine%64}server64"
[ -x "$server" ] || server=wineserver
"$server" -k 2> /dev/null || true
"$server" -w 2> /dev/null || true
