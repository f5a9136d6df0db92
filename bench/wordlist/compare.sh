#!/bin/sh
# Loads the two benchmark lists as a whole program run, side by side with `wc -l` on the same
# file, and measures the load's peak memory; then runs keldo itself on the dictionary list, up to
# its first page, beside `shuf -n 32` on that list:
#   bench/wordlist/compare.sh [build-dir]        (build-dir defaults to build/default)
# Needs hyperfine and GNU time (Debian packages hyperfine and time). Goals: the load within
# 3 times the time of wc -l, peak memory within 1.2 times the file size plus 8 MB, keldo to its
# first page no slower than shuf.
set -eu
build=${1:-build/default}
build=$(cd "$build" && pwd)
load=$build/bench/wordlist/wordlist-load
[ -x "$load" ] || { echo "no $load: build the benchmarks first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$load" --make long "$work/long"
"$load" --make dictionary "$work/dictionary"

for list in long dictionary; do
    file=$work/$list/KELDO.DAT
    size=$(stat -c %s "$file")
    hyperfine --style none --shell=none --warmup 5 --runs 60 --export-csv "$work/$list.csv" \
        "wc -l $file" "$load $work/$list" >/dev/null 2>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 1; }
    peak=$(/usr/bin/time -f %M "$load" "$work/$list" 2>&1 >/dev/null)
    awk -F, -v list="$list" -v size="$size" -v peak="$peak" '
        NR == 2 { wc = $4 }
        NR == 3 { load = $4 }
        END {
            limit = (1.2 * size + 8 * 1048576) / 1024
            printf "%s: %d bytes\n", list, size
            printf "  wc -l median %.1f ms, load median %.1f ms: %.2f times (goal 3)\n",
                wc * 1000, load * 1000, load / wc
            printf "  load peak memory %d KB (goal %d KB)\n", peak, limit
        }' "$work/$list.csv"
done

# Without a shell hyperfine gives keldo no input: the run ends after the first page.
if [ -x "$build/keldo" ]; then
    (cd "$work/dictionary" && hyperfine --style none --shell=none --warmup 5 --runs 200 \
        --export-csv "$work/program.csv" "$build/keldo" "shuf -n 32 KELDO.DAT" \
        >/dev/null 2>"$work/hyperfine.log") || { cat "$work/hyperfine.log" >&2; exit 1; }
    awk -F, '
        NR == 2 { keldo = $4 }
        NR == 3 { shuf = $4 }
        END {
            printf "keldo on the dictionary list, to its first page: median %.2f ms,", keldo * 1000
            printf " shuf -n 32 median %.2f ms: %.2f times (goal 1)\n", shuf * 1000, keldo / shuf
        }' "$work/program.csv"
fi
