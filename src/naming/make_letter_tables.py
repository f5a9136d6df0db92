#!/usr/bin/python3
# Writes letter_tables.inc, the fixed tables of letters.cpp, from the
# Unicode data of Python's unicodedata (Unicode 14.0 for Debian 12's Python 3.11). The tables are
# kept as written: a later Unicode does not change what a run gives.
#   /usr/bin/python3 src/naming/make_letter_tables.py > src/naming/letter_tables.inc
import re
import sys
import unicodedata

print("// Made by make_letter_tables.py from Unicode %s; not edited by hand." % unicodedata.unidata_version)

# Simple case mappings (one character to one): Python's full mapping where it is one character;
# where it is more, the simple mapping of UnicodeData, which differs only for these.
simple_upper_exceptions = {}
for base in (0x1F80, 0x1F90, 0x1FA0):
    for i in range(8):
        simple_upper_exceptions[base + i] = base + 8 + i
for lower, upper in [(0x1FB3, 0x1FBC), (0x1FC3, 0x1FCC), (0x1FF3, 0x1FFC)]:
    simple_upper_exceptions[lower] = upper
simple_lower_exceptions = {0x0130: 0x0069}

uppers, lowers = [], []
for code in range(0x80, 0x110000):
    c = chr(code)
    if unicodedata.category(c) in ("Cs", "Cn"):
        continue
    u, l = c.upper(), c.lower()
    if code in simple_upper_exceptions:
        uppers.append((code, simple_upper_exceptions[code]))
    elif len(u) == 1 and u != c:
        uppers.append((code, ord(u)))
    if code in simple_lower_exceptions:
        lowers.append((code, simple_lower_exceptions[code]))
    elif len(l) == 1 and l != c:
        lowers.append((code, ord(l)))

# Each mapping as runs: characters `stride` apart (1, or 2 where capitals and small letters
# alternate) from `first`, each mapped to itself plus `delta`. A few hundred runs stand for the
# thousands of pairs, which the page downloads.
def runs(rows):
    made = []
    for code, to in rows:
        delta = to - code
        if made:
            first, count, stride, last_delta = made[-1]
            if last_delta == delta:
                if count == 1 and code - first in (1, 2):
                    made[-1] = [first, 2, code - first, delta]
                    continue
                if count > 1 and code - (first + (count - 1) * stride) == stride:
                    made[-1][1] += 1
                    continue
        made.append([code, 1, 1, delta])
    # The runs say exactly what the pairs say.
    assert sorted((first + k * stride, first + k * stride + delta)
                  for first, count, stride, delta in made for k in range(count)) == sorted(rows)
    assert all(count < 65536 for _, count, _, _ in made)
    return made

def case_runs(name, rows):
    made = runs(rows)
    print("constexpr CaseRun %s[] = {" % name)
    for i in range(0, len(made), 4):
        print("    " + " ".join("{0x%04X, %d, %d, %d}," % tuple(r) for r in made[i:i + 4]))
    print("};")

case_runs("upperCaseRuns", uppers)
case_runs("lowerCaseRuns", lowers)

# The ASCII fold: each Latin letter to its base letter (or letters), its case kept; the combining
# diacritical marks to nothing.
blocks = [(0x00C0, 0x024F), (0x1E00, 0x1EFF), (0x2C60, 0x2C7F), (0xA720, 0xA7FF), (0xAB30, 0xAB6F),
          (0xFB00, 0xFB06), (0xFF21, 0xFF3A), (0xFF41, 0xFF5A)]
special = {"SHARP S": "ss", "ETH": "d", "THORN": "th", "ENG": "ng", "DOTLESS I": "i", "KRA": "q",
           "DOTLESS J": "j"}
folds = [(code, "") for code in range(0x0300, 0x0370)]
name_rule = re.compile(r"^LATIN (CAPITAL|SMALL) (?:LETTER|LIGATURE) ([A-Z]{1,2}|SHARP S|ETH|THORN|ENG|DOTLESS I|DOTLESS J|KRA)(?: WITH .*)?$")
for first, last in blocks:
    for code in range(first, last + 1):
        c = chr(code)
        if not unicodedata.category(c).startswith("L"):
            continue
        decomposed = "".join(d for d in unicodedata.normalize("NFKD", c) if unicodedata.category(d) != "Mn")
        if decomposed and all("A" <= d <= "Z" or "a" <= d <= "z" for d in decomposed):
            folds.append((code, decomposed))
            continue
        match = name_rule.match(unicodedata.name(c, ""))
        if not match:
            continue
        letters = special.get(match.group(2), match.group(2).lower())
        folds.append((code, letters.upper() if match.group(1) == "CAPITAL" else letters))
folds.sort()
assert all(len(text) <= 3 for _, text in folds)
print("constexpr AsciiFold asciiFolds[] = {")
for i in range(0, len(folds), 6):
    print("    " + " ".join('{0x%04X, "%s"},' % f for f in folds[i:i + 6]))
print("};")
