#!/bin/sh
# Loads word lists as a whole program run, side by side with `wc -l` on the same file, and
# measures the peak memory of both:
#   - the two KELDO.DAT lists of the benchmarks (60 MB of long lines; 16 383 dictionary-like
#     words), loaded as a plain run loads KELDO.DAT;
#   - /usr/share/dict/words (Debian package wamerican; skipped, and said so, where it is missing)
#     and a list of a million words, loaded as --list --lf loads them.
#   bench/wordlist/compare.sh [build-dir]        (build-dir defaults to build/default)
# Needs hyperfine and GNU time (Debian packages hyperfine and time). Goals: the load within 3
# times the time of wc -l, peak memory within 1.2 times the file size plus 8 MB (the program's
# own few megabytes and the table of words: 9 bytes a word).
set -eu
build=${1:-build/default}
build=$(cd "$build" && pwd)
load=$build/bench/wordlist/wordlist-load
[ -x "$load" ] || { echo "no $load: build the benchmarks first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$load" --make long "$work/long"
"$load" --make dictionary "$work/dictionary"
"$load" --make million "$work/million"

# compare NAME FILE LOAD-COMMAND...: the load beside wc -l on FILE.
compare() {
    name=$1 file=$2
    shift 2
    size=$(stat -L -c %s "$file")
    lines=$(wc -l < "$file")
    hyperfine --style none --shell=none --warmup 5 --runs 40 --export-csv "$work/times.csv" \
        "wc -l $file" "$*" >/dev/null 2>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 1; }
    peak=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
    wcPeak=$(/usr/bin/time -f %M wc -l "$file" 2>&1 >/dev/null | tail -1)
    words=$("$@")
    awk -F, -v name="$name" -v size="$size" -v lines="$lines" -v peak="$peak" -v wcPeak="$wcPeak" \
        -v words="$words" '
        NR == 2 { wc = $4 }
        NR == 3 { load = $4 }
        END {
            limit = (1.2 * size + 8 * 1048576) / 1024
            printf "%s: %d bytes, %d lines, %s\n", name, size, lines, words
            printf "  wc -l median %.2f ms, load median %.2f ms: %.2f times (goal 3)\n",
                wc * 1000, load * 1000, load / wc
            printf "  peak memory: load %d KB, wc -l %d KB, the file %d KB (goal %d KB)\n",
                peak, wcPeak, size / 1024, limit
        }' "$work/times.csv"
}

for list in long dictionary; do
    compare "$list (KELDO.DAT)" "$work/$list/KELDO.DAT" "$load" "$work/$list"
done
if [ -r /usr/share/dict/words ]; then
    compare "/usr/share/dict/words (--list --lf)" /usr/share/dict/words "$load" --list /usr/share/dict/words --lf
else
    echo "/usr/share/dict/words: not installed (Debian package wamerican), skipped"
fi
compare "a million words (--list --lf)" "$work/million/KELDO.DAT" "$load" --list "$work/million/KELDO.DAT" --lf
