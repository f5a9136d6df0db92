#!/bin/sh
# A million aliases from keldo -n beside the nearest shell pipeline for the same job, shuf drawing
# two million words and paste joining them in pairs, on the 16 383-word dictionary list; then the
# time of --stats on that list:
#   bench/main/count_compare.sh [build-dir]        (build-dir defaults to build/default)
# Needs hyperfine (Debian package hyperfine). Goals: keldo -n faster than the pipeline, --stats
# within about a second.
set -eu
build=${1:-build/default}
build=$(cd "$build" && pwd)
keldo=$build/keldo
load=$build/bench/wordlist/wordlist-load
for program in "$keldo" "$load"; do
    [ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$load" --make dictionary "$work"
cd "$work"

hyperfine --style none --warmup 3 --runs 20 --export-csv count.csv \
    "$keldo -n 1000000 > /dev/null" \
    "shuf -rn 2000000 KELDO.DAT | paste -d' ' - - > /dev/null" >/dev/null 2>hyperfine.log ||
    { cat hyperfine.log >&2; exit 1; }
hyperfine --style none --warmup 1 --runs 10 --export-csv stats.csv "$keldo --stats" \
    >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }

awk -F, '
    NR == 2 { keldo = $4 }
    NR == 3 { shell = $4 }
    END {
        printf "a million aliases: keldo -n median %.1f ms, shuf | paste median %.1f ms: %.2f times (goal below 1)\n",
            keldo * 1000, shell * 1000, keldo / shell
    }' count.csv
awk -F, 'NR == 2 { printf "keldo --stats median %.0f ms (goal about 1000)\n", $4 * 1000 }' stats.csv
"$keldo" --stats
