#!/bin/bash
# Times each step of a session over a long recording through the host program: text import, Mark Dose,
# Auto-Analyze, the Analysis View and its picture, the Results View picture, save and reopen.
#   scripts/session_timing.sh [SAMPLES] [BUILD_DIR]      (default 10000000 samples, build)
# Prints the seconds each step took. Work files go to a temporary folder, removed at the end.
set -euo pipefail
samples=${1:-10000000}
build=${2:-build}
velmora=$(cd "$build" && pwd)/app/velmora
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One channel sampled at 1 kHz: a slow wave with a ripple, and a contraction after each of four doses.
awk -v n="$samples" 'BEGIN {
    print "title: Long recording"; print "channel: Tension [mN]"; print "record: 0.001";
    for (i = 0; i < n; ++i) {
        v = 1 + 0.3 * sin(i * 1e-4) + 0.05 * sin(i * 0.37);
        d = int(i / (n / 5));
        if (d >= 1) { t = i - d * int(n / 5); v += d * (1 - exp(-t / 300)) * exp(-t / 20000) }
        printf "%.5f\n", v
    }
}' > long.txt
span=$(awk -v n="$samples" 'BEGIN { printf "%.3f", n * 0.001 }')

{
    echo 'echo @ start'
    echo 'open-text long.txt'
    echo 'echo @ import'
    echo 'menu "Table View"'
    echo 'cell label B'
    echo 'enter A'
    echo 'cell channel B'
    echo 'enter 1'
    for d in 1 2 3 4; do
        at=$(awk -v s="$span" -v d="$d" 'BEGIN { printf "%.3f", s * d / 5 }')
        echo "cell $d A"
        echo "enter 1e-$((9 - d))"
        # The selection first: clicking the cell then enables Mark Dose for it.
        echo "select $at $(awk -v a="$at" 'BEGIN { printf "%.3f", a + 0.001 }') channels 1"
        echo "cell $d B"
        echo 'mark-dose'
    done
    echo 'echo @ table and four doses marked'
    echo "select 0 $span"
    echo 'answer-message ok'
    echo 'auto-analyze 1 0.1 1.1'
    echo 'echo @ Auto-Analyze'
    echo 'analysis-view 2 B'
    echo 'echo @ Analysis View opened'
    echo 'save-analysis-view analysis.png'
    echo 'echo @ Analysis View PNG'
    echo 'results-view'
    echo 'echo @ Results View opened'
    echo 'results-save results.png'
    echo 'echo @ Results View PNG'
    echo 'save-document long.vlmd'
    echo 'echo @ save'
    echo 'close'
    echo 'echo @ close'
    echo 'open-document long.vlmd'
    echo 'echo @ reopen'
} > session.vlm

last=""
stdbuf -oL "$velmora" run session.vlm 2>&1 | while IFS= read -r line; do
    now=$(date +%s.%N)
    case "$line" in
    "@ start") last=$now ;;
    "@ "*)
        awk -v a="$last" -v b="$now" -v s="${line#@ }" 'BEGIN { printf "%8.3f s  %s\n", b - a, s }'
        last=$now
        ;;
    *) echo "$line" ;;
    esac
done
