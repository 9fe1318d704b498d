#!/usr/bin/env bash
# Compares what `velmora demo` made in two builds: standard output (line ends and the demo folder's own name
# aside) and the text, XML and document files byte for byte, then the pictures pixel by pixel
# (scripts/compare-pictures.py). Says what differs.
#
#   compare-demo.sh [--pictures-report-only] FIRST_DIR FIRST_FOLDER_NAME SECOND_DIR SECOND_FOLDER_NAME DIFF_DIR
#
# Each DIR holds the demo's files and its standard output as stdout.txt; FOLDER_NAME is how that build's output
# names the folder.
set -uo pipefail
pictures_option=()
if [ "${1:-}" = --pictures-report-only ]; then
  pictures_option=(--report-only)
  shift
fi
[ $# -eq 5 ] || { echo "usage: compare-demo.sh [--pictures-report-only] DIR NAME DIR NAME DIFF_DIR" >&2; exit 2; }
first=$1 first_name=$2 second=$3 second_name=$4 diffs=$5
mkdir -p "$diffs"
bad=0

# Standard output with CR LF line ends as LF, and the folder's name as FOLDER.
normalised() {
  local text
  text=$(tr -d '\r' < "$1") || return 1
  printf '%s\n' "${text//"$2"/FOLDER}"
}
if ! normalised "$first/stdout.txt" "$first_name" > "$diffs/first.stdout" ||
  ! normalised "$second/stdout.txt" "$second_name" > "$diffs/second.stdout"; then
  echo "standard output: missing"
  bad=1
elif cmp -s "$diffs/first.stdout" "$diffs/second.stdout"; then
  echo "standard output: the same ($(wc -l < "$diffs/first.stdout") lines)"
else
  echo "standard output DIFFERS:"
  diff "$diffs/first.stdout" "$diffs/second.stdout" | head -n 20 | sed 's/^/    /'
  bad=1
fi
for file in table.txt table.xml sample.vlm; do
  if [ ! -f "$first/$file" ] || [ ! -f "$second/$file" ]; then
    echo "$file: MISSING in $([ -f "$first/$file" ] && echo "$second" || echo "$first")"
    bad=1
  elif cmp -s "$first/$file" "$second/$file"; then
    echo "$file: the same ($(stat -c %s "$first/$file") bytes)"
  else
    echo "$file DIFFERS: $(cmp "$first/$file" "$second/$file" 2>&1)"
    bad=1
  fi
done
python3 "$(dirname "$0")/compare-pictures.py" "${pictures_option[@]}" "$diffs" "$first" "$second" \
  table_view_marked.png table_view.png results_view.png analysis_view.png || bad=1
exit $bad
