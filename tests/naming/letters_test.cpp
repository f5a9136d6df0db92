// The letters' tables and what they make of a word in each encoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "naming/letters.h"
#include "naming/word_text.h"

namespace keldo {
namespace {

TEST(Letters, CaseByTheSimpleMappingsOfLatinGreekAndCyrillic) {
    struct Case {
        char32_t character, upper, lower;
    };
    // Mappings are one character to one, so ß stays itself in upper case instead of becoming SS.
    // They need not lead back: ς and σ share the capital Σ, whose small letter is σ, and İ goes
    // down to a plain i that does not return to it.
    const Case cases[] = {
        {U'a', U'A', U'a'},   {U'Z', U'Z', U'z'},   {U'é', U'É', U'é'},   {U'Ł', U'Ł', U'ł'},
        {U'ß', U'ß', U'ß'},   {U'ÿ', U'Ÿ', U'ÿ'},   {U'σ', U'Σ', U'σ'},   {U'ς', U'Σ', U'ς'},
        {U'Ω', U'Ω', U'ω'},   {U'ж', U'Ж', U'ж'},   {U'Ё', U'Ё', U'ё'},   {U'İ', U'İ', U'i'},
        {U'ǆ', U'Ǆ', U'ǆ'},   {U'1', U'1', U'1'},   {U'中', U'中', U'中'}, {U'ᾀ', U'ᾈ', U'ᾀ'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCase(c.character), c.upper) << static_cast<unsigned>(c.character);
        EXPECT_EQ(lowerCase(c.character), c.lower) << static_cast<unsigned>(c.character);
    }
    // ǆ is a character whose title case differs from its upper case: ǅ here, Ǆ above. For é the
    // two are the same.
    EXPECT_EQ(titleCase(U'ǆ'), U'ǅ');
    EXPECT_EQ(titleCase(U'é'), U'É');
    EXPECT_TRUE(hasCase(U'ж'));
    EXPECT_FALSE(hasCase(U'中'));
    EXPECT_FALSE(hasCase(U'\''));
}

// The tables are fixed for good: the aliases a key gives rest on them. A digest of what they say
// of every character, upper, lower, title case and fold, holds them to the tables first written.
TEST(Letters, TheTablesSayWhatTheyFirstSaidOfEveryCharacter) {
    // The digest is 64-bit FNV-1a. Values go in byte by byte, lowest first, by shifting, so the
    // result doesn't depend on the machine's byte order.
    std::uint64_t digest = 14695981039346656037u;
    const auto take = [&digest](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            digest = (digest ^ ((value >> shift) & 0xFF)) * 1099511628211u;
        }
    };
    int mapped = 0;
    for (char32_t character = 0; character <= 0x10FFFF; ++character) {
        const char32_t upper = upperCase(character);
        const char32_t lower = lowerCase(character);
        const char32_t title = titleCase(character);
        const std::optional<std::string_view> fold = asciiFold(character);
        // Characters the tables leave alone are skipped, such as 中. ASCII characters fold to
        // themselves, so a fold alone doesn't count below 0x80: '1' is skipped, while 'a' is taken
        // for its upper case.
        if (upper == character && lower == character && title == character && (!fold || character < 0x80)) continue;
        ++mapped;
        take(character);
        take(upper);
        take(lower);
        take(title);
        // The size goes in before the letters, and a value no fold can have as its size stands for
        // no fold. That keeps an empty fold, as of U+0301, apart from none at all.
        take(fold ? static_cast<std::uint32_t>(fold->size()) : 0xFFFFFFFFu);
        if (fold) {
            for (const char c : *fold) take(static_cast<unsigned char>(c));
        }
    }
    // The count helps to read a failure: if it differs, characters gained or lost a mapping; if
    // only the digest differs, the same number of characters are mapped but something about them
    // changed.
    EXPECT_EQ(mapped, 3040);
    EXPECT_EQ(digest, 1943940795546749400u);
}

TEST(Letters, TheAsciiFoldOfLatinLettersAndNoOthers) {
    struct Case {
        char32_t character;
        std::optional<std::string_view> fold;
    };
    // An empty fold and no fold mean different things: U+0301 vanishes from a word, while ж makes
    // the whole word impossible to write in ASCII. Case survives folding, so Æ gives AE and ẞ
    // gives SS.
    const Case cases[] = {
        {U'a', "a"},     {U'é', "e"},  {U'É', "E"},  {U'ß', "ss"}, {U'Æ', "AE"}, {U'æ', "ae"},  {U'ø', "o"},
        {U'Ø', "O"},     {U'ł', "l"},  {U'Ł', "L"},  {U'Œ', "OE"}, {U'þ', "th"}, {U'ð', "d"},   {U'ı', "i"},
        {U'ẞ', "SS"},    {U'ṩ', "s"},  {U'ǅ', "Dz"}, {U'ƒ', "f"},  {U'ŋ', "ng"}, {U'\u0301', ""}, {U'ﬁ', "fi"},
        {U'α', std::nullopt}, {U'ж', std::nullopt}, {U'€', std::nullopt}, {U'ª', std::nullopt}, {U'中', std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(asciiFold(c.character), c.fold) << static_cast<unsigned>(c.character);
}

TEST(WordText, CaseAsciiAndMatchingFormsInBothEncodings) {
    using E = TextEncoding;
    struct Case {
        std::string word;
        E encoding;
        std::string lower, upper, title;
        std::optional<std::string> ascii;
        std::string matching;
    };
    // Title case raises the first letter, passing over the apostrophe of 'tis, and lowers the
    // rest; a blank starts no new word, so "New York" becomes "New york". The ASCII form keeps the
    // case, LODZ, where the matching form lowers it. A character without a fold leaves no ASCII
    // form, but the matching form keeps it in lower case.
    const Case cases[] = {
        {"Émile", E::utf8, "émile", "ÉMILE", "Émile", "Emile", "emile"},
        {"straße", E::utf8, "straße", "STRAßE", "Straße", "strasse", "strasse"},
        {"ŁÓDŹ", E::utf8, "łódź", "ŁÓDŹ", "Łódź", "LODZ", "lodz"},
        {"o'neil", E::utf8, "o'neil", "O'NEIL", "O'neil", "o'neil", "o'neil"},
        {"'tis", E::utf8, "'tis", "'TIS", "'Tis", "'tis", "'tis"},
        {"Δέλτα", E::utf8, "δέλτα", "ΔΈΛΤΑ", "Δέλτα", std::nullopt, "δέλτα"},
        {"жУК", E::utf8, "жук", "ЖУК", "Жук", std::nullopt, "жук"},
        {"cafe\xcc\x81", E::utf8, "cafe\xcc\x81", "CAFE\xcc\x81", "Cafe\xcc\x81", "cafe", "cafe"},
        {"New York", E::utf8, "new york", "NEW YORK", "New york", "New York", "new york"},
        // Code page 437: 82h é and 90h É are a pair, 83h â has no capital there, E9h Θ no small.
        {"\x82t\x83", E::cp437, "\x82t\x83", "\x90T\x83", "\x90t\x83", "eta", "eta"},
        {"\x90\xe9", E::cp437, "\x82\xe9", "\x90\xe9", "\x90\xe9", std::nullopt, "e\xce\xb8"},
        {"\x92ro", E::cp437, "\x91ro", "\x92RO", "\x92ro", "AEro", "aero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(withCase(c.word, c.encoding, LetterCase::asis), c.word);
        EXPECT_EQ(withCase(c.word, c.encoding, LetterCase::lower), c.lower);
        EXPECT_EQ(withCase(c.word, c.encoding, LetterCase::upper), c.upper);
        EXPECT_EQ(withCase(c.word, c.encoding, LetterCase::title), c.title);
        EXPECT_EQ(asciiForm(c.word, c.encoding), c.ascii);
        std::string matching;
        // The matching form is UTF-8 whatever the word's encoding, so words of both encodings can
        // be compared: the code page 437 bytes 90h E9h give e and a small θ, which that code page
        // cannot write as a small letter.
        appendMatchingForm(matching, c.word, c.encoding, false);
        EXPECT_EQ(matching, c.matching);
    }
    std::string withoutBlanks;
    // With the last argument true, blanks and tabs are dropped; the cases above pass false, and
    // "new york" keeps its blank.
    appendMatchingForm(withoutBlanks, "New \tYork", E::utf8, true);
    EXPECT_EQ(withoutBlanks, "newyork");
}

TEST(WordText, CountsAndShowsCharacters) {
    // UTF-8 counts characters, not bytes: Zoë is four bytes and 日本 six. In code page 437 each byte
    // is one character.
    EXPECT_EQ(characterCount("Zoë", TextEncoding::utf8), 3u);
    EXPECT_EQ(characterCount("Zo\x89", TextEncoding::cp437), 3u);
    EXPECT_EQ(characterCount("日本", TextEncoding::utf8), 2u);
    std::string shown;
    // The length is given because the last byte is a zero, at which a plain C string would end.
    // The literal is split after \x01 because the a would otherwise be read as another hex digit.
    // The control byte shows as its code page picture and the zero as a blank.
    appendShownUtf8(shown, std::string("\x01" "a\x82\xdb\x00", 5), TextEncoding::cp437);
    EXPECT_EQ(shown, "☺aé█ ");
    // appendShownUtf8 adds to what the string holds, so it is emptied before the next word.
    shown.clear();
    appendShownUtf8(shown, "Zoë", TextEncoding::utf8);
    EXPECT_EQ(shown, "Zoë");
}

}  // namespace
}  // namespace keldo
