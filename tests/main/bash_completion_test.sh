#!/bin/bash
# The bash completion (doc/keldo.bash-completion) on lines as bash hands them over: each case is a
# line typed up to the cursor and the completions it must offer, in a folder of a few files.
# Usage: bash_completion_test.sh COMPLETION-FILE
set -u
source "$1"
compopt() { :; }  # only a completion that bash itself runs may set its options

cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch words.txt wolves.dat NAMES.TXT

# Cuts `line` into COMP_WORDS as bash does with its default COMP_WORDBREAKS: at blanks, and with
# each run of = or : a word of its own.
complete_line() {
    local line=$1 word
    COMP_WORDS=()
    for word in $line; do
        while [[ $word =~ ^([^=:]*)([=:]+)(.*)$ ]]; do
            [[ -n ${BASH_REMATCH[1]} ]] && COMP_WORDS+=("${BASH_REMATCH[1]}")
            COMP_WORDS+=("${BASH_REMATCH[2]}")
            word=${BASH_REMATCH[3]}
        done
        [[ -n $word ]] && COMP_WORDS+=("$word")
    done
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _keldo
    ((${#COMPREPLY[@]} > 0)) && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

failures=0
while IFS='|' read -r line expected; do
    got=$(complete_line "$line")
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' offers '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
done <<'CASES'
keldo --enc|--encoding= 
keldo --encoding |auto cp437 utf-8 
keldo --encoding=|auto cp437 utf-8 
keldo --encoding=u|utf-8 
keldo --encoding c|cp437 
keldo -l wo|wolves.dat words.txt 
keldo --list=wor|words.txt 
keldo --list wor|words.txt 
keldo --encoding=utf-8 --li|--list= 
keldo --at=12:30 --st|--stats 
keldo --at 12:30:15 --st|--stats 
keldo -t |
keldo --count=|
keldo -a N|NAMES.TXT 
keldo out.txt --|
keldo -- -|
keldo --at=12:3|
keldo scrn: |NAMES.TXT wolves.dat words.txt 
CASES
exit $((failures > 0))
