#!/bin/sh
# The start of keldo beside `shuf -n 32 -o OUT.TXT` on the same 16 383-word list: the run to its
# first page and its end, in instructions (callgrind's total) and in wall time (hyperfine's
# median), side by side, for the program as built (the tarball's: its runtime and ncursesw
# inside) and for the Debian package's (its runtime inside, the system's ncursesw opened when it
# draws on a terminal), as the package holds it:
#   - with the screens redirected (plain text to /dev/null, Esc from a file, or no input at all),
#     as a script runs it; the wall time also with -a, which leaves NAMES.TXT as it is: a run that
#     replaces it cuts the file the run before wrote, and on ext4 a file cut to nothing is written
#     to the disk as it is closed (auto_da_alloc), so that back to back each run waits for the
#     last one's write. No run at a person's pace meets that wait; shuf writes a file of its own
#     each run;
#   - on a terminal (a pseudo-terminal of script(1), 80 x 25, TERM=xterm-256color, a UTF-8
#     locale), where the curses set-up, the terminfo entry and the locale are part of the start.
#     The instructions run to Esc typed at the terminal; the wall time to the end of the input,
#     which ends the run in order once the first page is drawn (an Esc would wait 25 ms for the
#     rest of a key sequence).
#   bench/main/start_compare.sh [build-dir [package-build-dir]]
# build-dir defaults to build/default, package-build-dir to build/package (make package makes the
# Debian package there; without it only the program as built is measured).
# Needs hyperfine, valgrind and script (Debian packages hyperfine, valgrind, bsdutils).
# Goal: the Debian package's program takes no more instructions and no more time than shuf -n 32
# with the screens redirected.
set -eu
build=${1:-build/default}
build=$(cd "$build" && pwd)
package_build=${2:-build/package}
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

# The programs by their names in the lines below: the one as built, and the package's as the
# package holds it.
deb=$(ls "$package_build"/keldo_*.deb 2>/dev/null | head -n 1 || true)
programs=built
if [ -n "$deb" ]; then
    dpkg-deb -x "$deb" "$work/deb"
    programs="built .deb"
else
    echo "no Debian package in $package_build (make package makes it): the program as built alone"
fi
program() { if [ "$1" = .deb ]; then echo "$work/deb/usr/bin/keldo"; else echo "$keldo"; fi; }
shuf="shuf -n 32 -o OUT.TXT KELDO.DAT"

"$load" --make dictionary "$work"
cd "$work"
printf '\033' > esc.key

# instructions FILE: callgrind's total in its output FILE.
instructions() { sed -n 's/^summary: //p' "$1"; }
# median CSV NAME: hyperfine's median in milliseconds for the command named NAME in CSV.
median() { awk -F, -v name="$2" '$1 == name { printf "%.2f", $4 * 1000 }' "$1"; }
# ratio A B: A / B to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

valgrind --tool=callgrind --callgrind-out-file=shuf.out $shuf 2>valgrind.log
shuf_count=$(instructions shuf.out)
line="redirected, instructions: shuf -n 32 -o OUT.TXT $shuf_count"
for name in $programs; do
    valgrind --tool=callgrind --callgrind-out-file="$name.out" "$(program "$name")" < esc.key > /dev/null \
        2>>valgrind.log
    count=$(instructions "$name.out")
    line="$line; keldo ($name) $count, $(ratio "$count" "$shuf_count") times"
done
echo "$line (goal 1)"

# Without a shell hyperfine gives the programs no input: keldo leaves after its first page.
set -- -n shuf "$shuf"
for name in $programs; do
    set -- "$@" -n "$name" "$(program "$name")" -n "$name -a" "$(program "$name") -a"
done
rm -f NAMES.TXT
hyperfine --style none --shell=none --warmup 20 --runs 300 --export-csv wall.csv "$@" >/dev/null 2>hyperfine.log ||
    { cat hyperfine.log >&2; exit 1; }
shuf_ms=$(median wall.csv shuf)
line="redirected, wall time (medians): shuf -n 32 -o OUT.TXT $shuf_ms ms"
for name in $programs; do
    ms=$(median wall.csv "$name")
    kept=$(median wall.csv "$name -a")
    line="$line; keldo ($name) $ms ms, $(ratio "$ms" "$shuf_ms") times, with -a $kept ms, $(ratio "$kept" "$shuf_ms") times"
done
echo "$line (goal 1)"

# On a terminal: Esc is typed once a second until keldo has left (under valgrind its start takes
# a while, and a key typed before the screen is up would be read as typed ahead anyway).
export TERM=xterm-256color LC_ALL=C.UTF-8 SHELL=/bin/sh
size="stty rows 25 cols 80"
script -qfec "$size; valgrind --tool=callgrind --callgrind-out-file=tty-shuf.out $shuf" /dev/null \
    </dev/null >/dev/null 2>&1
line="on a terminal, instructions: shuf -n 32 -o OUT.TXT $(instructions tty-shuf.out)"
for name in $programs; do
    (for second in $(seq 60); do sleep 1; printf '\033'; done) 2>/dev/null |
        script -qfec "$size; valgrind --tool=callgrind --callgrind-out-file=tty-$name.out $(program "$name")" \
            /dev/null >/dev/null 2>&1 || true
    line="$line; keldo ($name) $(instructions "tty-$name.out")"
done
echo "$line"

# hyperfine itself runs on the terminal, and its programs' output goes to it.
commands="-n shuf '$shuf'"
for name in $programs; do commands="$commands -n '$name' '$(program "$name") -a'"; done
rm -f NAMES.TXT
script -qfec "$size; hyperfine --style none --shell=none --output=inherit --warmup 20 --runs 300 \
    --export-csv tty.csv $commands" /dev/null </dev/null >/dev/null 2>&1
shuf_ms=$(median tty.csv shuf)
line="on a terminal, wall time (medians, with -a): shuf -n 32 -o OUT.TXT $shuf_ms ms"
for name in $programs; do
    ms=$(median tty.csv "$name")
    line="$line; keldo ($name) $ms ms, $(ratio "$ms" "$shuf_ms") times"
done
echo "$line"
