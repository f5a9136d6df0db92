#!/bin/sh
# A million aliases from keldo -n with the naming options beside plain keldo -n, on the 16 383-word
# dictionary list: a block list of 1 000 lines (700 words, 100 of them in the list, 200 pairs and
# 100 *text* rules), --case=lower, --ascii and --max-length=20 together. Then the start to the
# first page and Esc without options and with them, in instructions (callgrind's total).
#   bench/main/naming_compare.sh [build-dir]        (build-dir defaults to build/default)
# Needs hyperfine and valgrind (Debian packages hyperfine, valgrind). Goal: at most twice the time
# of plain -n; the start without options as it was.
set -eu
build=${1:-build/default}
build=$(cd "$build" && pwd)
keldo=$build/keldo
load=$build/bench/wordlist/wordlist-load
for program in "$keldo" "$load"; do
    [ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
done
for tool in hyperfine valgrind; do
    command -v "$tool" >/dev/null || { echo "no $tool: install it (see the top of $0)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$load" --make dictionary "$work"
cd "$work"

# The block list: every 160th word of the list, 600 made-up words, 200 pairs, 100 texts.
tr -d '\r*.@' < KELDO.DAT | awk '
    { words[NR] = $0 }
    END {
        srand(7)
        for (i = 1; i <= 100; ++i) print words[i * 160]
        for (i = 1; i <= 600; ++i) print "zq" i "x"
        for (i = 1; i <= 200; ++i) print words[int(rand() * NR) + 1] "  " words[int(rand() * NR) + 1]
        for (i = 1; i <= 100; ++i) {
            text = ""
            for (k = 0; k < 5; ++k) text = text substr("abcdefghijklmnopqrstuvwxyz", int(rand() * 26) + 1, 1)
            print "*" text "*"
        }
    }' > blocked.txt
[ "$(wc -l < blocked.txt)" -eq 1000 ] || { echo "the block list is not 1000 lines" >&2; exit 1; }
options="--block blocked.txt --case=lower --ascii --max-length=20"

hyperfine --style none --warmup 3 --runs 20 --export-csv count.csv \
    "$keldo -n 1000000 --at 12:34:56 > /dev/null" \
    "$keldo -n 1000000 --at 12:34:56 $options > /dev/null" >/dev/null 2>hyperfine.log ||
    { cat hyperfine.log >&2; exit 1; }
awk -F, '
    NR == 2 { plain = $4 }
    NR == 3 { named = $4 }
    END {
        printf "-n 1000000: plain median %.1f ms, with the naming options %.1f ms: %.2f times (goal at most 2)\n",
            plain * 1000, named * 1000, named / plain
    }' count.csv

printf '\033' > esc.key
instructions() { sed -n 's/^summary: //p' "$1"; }
valgrind --tool=callgrind --callgrind-out-file=plain.out "$keldo" < esc.key > /dev/null 2>valgrind.log
valgrind --tool=callgrind --callgrind-out-file=named.out "$keldo" $options < esc.key > /dev/null 2>>valgrind.log
echo "start to the first page and Esc, instructions: plain $(instructions plain.out), with the naming options" \
    "$(instructions named.out)"
