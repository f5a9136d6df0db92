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

def pairs(name, rows):
    print("constexpr CodePair %s[] = {" % name)
    for i in range(0, len(rows), 6):
        print("    " + " ".join("{0x%04X, 0x%04X}," % r for r in rows[i:i + 6]))
    print("};")

pairs("upperCaseOf", uppers)
pairs("lowerCaseOf", lowers)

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
