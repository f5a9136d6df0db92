#!/bin/sh
# The start of keldo beside `shuf -n 32` on the same 16 383-word list: the run to its first page
# and Esc, in instructions (callgrind's total) and in wall time (hyperfine), side by side:
#   - with the screens redirected (plain text to /dev/null, Esc from a file), as a script runs it;
#   - on a terminal (a pseudo-terminal of script(1), TERM=xterm-256color, a UTF-8 locale), where
#     the curses set-up, the terminfo entry and the locale are part of the start. The wall time
#     there is not compared: the run waits 25 ms after Esc for the rest of a key sequence.
#   bench/main/start_compare.sh [build-dir]        (build-dir defaults to build/default)
# Needs hyperfine, valgrind and script (Debian packages hyperfine, valgrind, bsdutils).
# Goal: fewer instructions than shuf -n 32, and no slower.
set -eu
build=${1:-build/default}
build=$(cd "$build" && pwd)
keldo=$build/keldo
load=$build/bench/wordlist/wordlist-load
for program in "$keldo" "$load"; do
    [ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
done
for tool in hyperfine valgrind script; do
    command -v "$tool" >/dev/null || { echo "no $tool: install it (see the top of $0)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$load" --make dictionary "$work"
cd "$work"
printf '\033' > esc.key

# instructions FILE: callgrind's total in its output FILE.
instructions() { sed -n 's/^summary: //p' "$1"; }

valgrind --tool=callgrind --callgrind-out-file=keldo.out "$keldo" < esc.key > /dev/null 2>valgrind.log
valgrind --tool=callgrind --callgrind-out-file=shuf.out shuf -n 32 KELDO.DAT > /dev/null 2>>valgrind.log
echo "redirected, instructions: keldo to its first page and Esc $(instructions keldo.out), shuf -n 32 $(instructions shuf.out)"

# Without a shell hyperfine gives the programs no input: keldo leaves after its first page.
hyperfine --style none --shell=none --warmup 20 --runs 300 --export-csv wall.csv "$keldo" "shuf -n 32 KELDO.DAT" \
    >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
awk -F, '
    NR == 2 { keldo = $4 }
    NR == 3 { shuf = $4 }
    END {
        printf "redirected, wall time: keldo median %.2f ms, shuf -n 32 median %.2f ms: %.2f times (goal 1)\n",
            keldo * 1000, shuf * 1000, keldo / shuf
    }' wall.csv

# On a terminal: Esc is typed once a second until keldo has left (under valgrind its start takes
# a while, and a key typed before the screen is up would be read as typed ahead anyway).
export TERM=xterm-256color LC_ALL=C.UTF-8
(for second in $(seq 60); do sleep 1; printf '\033'; done) 2>/dev/null |
    script -qfec "valgrind --tool=callgrind --callgrind-out-file=keldo-tty.out $keldo" /dev/null >/dev/null 2>&1 || true
script -qfec "valgrind --tool=callgrind --callgrind-out-file=shuf-tty.out shuf -n 32 KELDO.DAT" /dev/null \
    </dev/null >/dev/null 2>&1
echo "on a terminal, instructions: keldo to its first page and Esc $(instructions keldo-tty.out)," \
    "shuf -n 32 $(instructions shuf-tty.out)"
