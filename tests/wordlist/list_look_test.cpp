// What the loader finds a list's bytes look like beside what it reads them as (list_look.h): the
// lists of other encodings that the guess reads as code page 437, and the files that are no text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/scratch_dir.h"
#include "wordlist/item_reader.h"
#include "wordlist/list_look.h"
#include "wordlist/outcome.h"
#include "wordlist/word_list.h"

namespace keldo::test {
namespace {

using namespace std::string_literals;

std::string nameOf(ListLook look) {
    switch (look) {
    case ListLook::asRead: return "as read";
    case ListLook::latin1: return "ISO 8859-1";
    case ListLook::cp1252: return "code page 1252";
    case ListLook::notText: return "no text";
    }
    return "?";
}

// What a test compares of a list's look: the example words as the list holds them.
struct Seen {
    std::string look;
    std::vector<std::string> examples;
    std::uint64_t nulBytes = 0;
    std::uint64_t controlBytes = 0;
    std::uint64_t lookedAt = 0;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    out << seen.look << " (";
    for (const std::string& example : seen.examples) out << "[" << escaped(example) << "] ";
    return out << seen.nulBytes << " NULs, " << seen.controlBytes << " control bytes of " << seen.lookedAt << ")";
}

Seen seenIn(const WordList& list) {
    const BytesLook& look = list.look();
    Seen seen{nameOf(look.look), {}, look.nulBytes, look.controlBytes, look.lookedAt};
    for (const std::int32_t word : look.examples) {
        if (word != 0) seen.examples.emplace_back(list.word(word));
    }
    return seen;
}

Seen nothingToSay() { return {"as read", {}, 0, 0, 0}; }
Seen looksLike(ListLook look, std::vector<std::string> examples) { return {nameOf(look), std::move(examples), 0, 0, 0}; }

struct LookCase {
    const char* what;
    std::string bytes;
    EncodingChoice choice;
    Seen expected;
};

// Three words that a list of ISO 8859-1 often holds, and what code page 437 makes of them.
const std::string latin1Words = "Amber\r\ncaf\xE9\r\nM\xFCller\r\nStra\xDF" "e\r\n\xE9l\xE8ve\r\ngar\xE7on\r\nNa\xEFve*\r\nWolf.\r\n";
const std::string cp437Words =
    "Amber\r\ncaf\x82\r\nM\x81ller\r\nStra\xE1" "e\r\nB\x84" "cker\r\n\x82l\x8Ave\r\ngar\x87on\r\nna\x8Bve\r\nEspa\xA4" "a\r\n";
// A program, as the start of a WebAssembly file.
const std::string wasm = "\0asm\x01\0\0\0\x01\x07\x01\x60\x02\x7F\x7F\x01\x7F\x03\x02\x01\0\x07\x07\x01\x03"
                         "add\0\0\x0A\x09\x01\x07\0\x20\0\x20\x01\x6A\x0B"s;

std::vector<LookCase> lookCases() {
    std::string controls = "Amber\x83\r\n";
    for (int byte = 1; byte < 0x20; ++byte) {
        if (byte != '\t' && byte != '\n' && byte != '\r' && byte != 0x1A) controls += static_cast<char>(byte);
    }
    controls += "\x7F\r\n";
    std::string lateLetters;
    for (int i = 0; i < 10000; ++i) lateLetters += "Ironclad\r\n";
    lateLetters += "caf\xE9\r\nM\xFCller\r\nna\xEFve\r\n";
    // Sixty-four letters of code page 437 first, then a list of ISO 8859-1.
    std::string firstCp437;
    for (int i = 0; i < 32; ++i) firstCp437 += "M\x81ller\r\n";
    for (int i = 0; i < 100; ++i) firstCp437 += latin1Words;
    // A list of ISO 8859-1 longer than the sample and the control window, then one more word.
    std::string manyLatin1Words;
    for (int i = 0; i < 100; ++i) manyLatin1Words += latin1Words;
    // One word fills the sample with letters of ISO 8859-1; a sign of code page 1252 far after it.
    std::string oneLatinWord = "a";
    for (int i = 0; i < 70; ++i) oneLatinWord += "\xE9" "a";
    std::string lateSign = oneLatinWord + "\r\n";
    for (int i = 0; i < 1000; ++i) lateSign += "Wolf\r\n";
    lateSign += "5\x80\r\n";
    return {
        {"ISO 8859-1, German and French", latin1Words, EncodingChoice::automatic,
         looksLike(ListLook::latin1, {"caf\xE9", "M\xFCller"})},
        {"code page 1252: curly quotes and the euro", "\x93" "Ace\x94\r\ndon\x92t\r\n5\x80\r\ncaf\xE9\r\nM\xFCller\r\nna\xEFve\r\n",
         EncodingChoice::automatic, looksLike(ListLook::cp1252, {"\x93" "Ace\x94", "don\x92t"})},
        {"code page 1252 signs after its letters", latin1Words + "5\x80\r\n", EncodingChoice::automatic,
         looksLike(ListLook::cp1252, {"caf\xE9", "M\xFCller"})},
        {"a code page 1252 sign after the sample", manyLatin1Words + "Wolf\r\n5\x80\r\n", EncodingChoice::automatic,
         looksLike(ListLook::cp1252, {"caf\xE9", "M\xFCller"})},
        {"a code page 1252 sign far after a sample of one word", lateSign, EncodingChoice::automatic,
         looksLike(ListLook::cp1252, {oneLatinWord, "5\x80"})},
        {"a byte 80h-9Fh that code page 1252 leaves undefined, after the sample", manyLatin1Words + "5\x8D\r\n",
         EncodingChoice::automatic, looksLike(ListLook::latin1, {"caf\xE9", "M\xFCller"})},
        {"a code page 1252 sign after the end mark", manyLatin1Words + "\x1A" "5\x80\r\n", EncodingChoice::automatic,
         looksLike(ListLook::latin1, {"caf\xE9", "M\xFCller"})},
        {"code page 437 with accented letters", cp437Words, EncodingChoice::automatic, nothingToSay()},
        {"code page 437 with signs beside letters among its accented letters",
         cp437Words + "n\xF8\r\nm\xFD\r\n\xE6m\r\n", EncodingChoice::automatic, nothingToSay()},
        {"code page 437 with two signs beside letters", "Amber\r\nn\xF8\r\nm\xFD\r\n20\xF8" "C\r\nIron\r\n",
         EncodingChoice::automatic, nothingToSay()},
        {"code page 437 box drawing, some of it against letters",
         "\xC9\xCD\xCD\xCD\xBB\r\n\xCDIron\xCD\r\n\xC4Wolf\xC4\r\n\xC8\xCD\xCD\xCD\xBC\r\n", EncodingChoice::automatic,
         nothingToSay()},
        {"the sample list", readFile(std::string(KELDO_SOURCE_DIR) + "/data/KELDO.DAT"), EncodingChoice::automatic,
         nothingToSay()},
        {"UTF-8", "caf\xC3\xA9\r\nM\xC3\xBCller\r\nStra\xC3\x9F" "e\r\n", EncodingChoice::automatic, nothingToSay()},
        {"ISO 8859-1 named as code page 437", latin1Words, EncodingChoice::cp437, nothingToSay()},
        {"ISO 8859-1 named so", latin1Words, EncodingChoice::latin1, nothingToSay()},
        {"its letters far into the list", lateLetters, EncodingChoice::automatic,
         looksLike(ListLook::latin1, {"caf\xE9", "M\xFCller"})},
        {"judged on the first bytes from 80h", firstCp437, EncodingChoice::automatic, nothingToSay()},
        {"a program", wasm, EncodingChoice::automatic, {"no text", {}, 9, 0, 0}},
        {"NUL bytes in words", "Amber\r\nIr\0on\r\n\"Wo\0\0lf\"\r\n"s, EncodingChoice::automatic, {"no text", {}, 3, 0, 0}},
        {"a run of NUL bytes longer than the reader's buffer", "Amber\r\nIr" + std::string(200000, '\0') + "on\r\n",
         EncodingChoice::automatic, {"no text", {}, 200000, 0, 0}},
        {"NUL bytes in a list read as UTF-8", "caf\xC3\xA9\0\r\n"s, EncodingChoice::automatic, {"no text", {}, 1, 0, 0}},
        {"mostly control bytes", controls, EncodingChoice::automatic, {"no text", {}, 0, 28, 34}},
        {"binary after the end mark", latin1Words.substr(0, 7) + "Iron\r\n\x1A" + wasm + latin1Words,
         EncodingChoice::automatic, nothingToSay()},
        {"an escape sequence in a short list", "caf\x82\r\n\x1B]0;x\x07\r\nIron\r\n", EncodingChoice::automatic,
         nothingToSay()},
        {"an ASCII list is not looked at", "\x01\x02\x03\x04\x05\x06\r\n", EncodingChoice::automatic, nothingToSay()},
    };
}

// The look of the list of `source`, which names the list as a file; from `bytes` in memory when
// given. A run error is shown as the look, for the case to fail with it.
Seen seenLoading(const ListSource& source, std::optional<std::string_view> bytes = std::nullopt) {
    try {
        if (bytes) {
            const std::string padded = std::string(*bytes) + std::string(ItemReader::paddingSize, '\0');
            return seenIn(loadListBytes(std::string_view(padded).substr(0, bytes->size()), source));
        }
        OpenFile listFile;
        return seenIn(loadWordList(listFile, source));
    } catch (const RunError& failure) {
        return {"run error " + std::to_string(failure.number) + ": " + failure.detail, {}, 0, 0, 0};
    }
}

// Each list of the table as a file and as bytes in memory: the same look both ways.
TEST(ListLook, EachListLooksAsItsBytesSay) {
    const ScratchDir scratch;
    for (const LookCase& c : lookCases()) {
        SCOPED_TRACE(std::string(c.what) + ": " + escaped(c.bytes, 80));
        scratch.write("KELDO.DAT", c.bytes);
        ListSource source;
        source.directory = scratch.path().string();
        source.encoding = c.choice;
        EXPECT_EQ(seenLoading(source), c.expected);
        EXPECT_EQ(seenLoading(source, c.bytes), c.expected) << "in memory";
    }
}

}  // namespace
}  // namespace keldo::test
