// The key decoder on its own: bytes as terminals send them in, key texts out. Every case of the
// tables is also fed one byte at a time, as a slow line or a busy program may read it.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex_bytes.h"

namespace keldo {
namespace {

using Keys = std::vector<std::string>;

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

std::string describe(const Keys& keys) {
    std::string text = "{";
    for (const std::string& key : keys) text += " [" + hex(key) + "]";
    return text + " }";
}

// Feeds `bytes` in pieces of `piece` bytes, then lets the silence decide what is left.
Keys decode(const std::string& bytes, std::size_t piece, bool utf8 = true) {
    KeyDecoder decoder(utf8);
    Keys keys;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decoder.feed(std::string_view(bytes).substr(at, piece));
        for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) keys.push_back(key);
    }
    decoder.silence();
    for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) keys.push_back(key);
    EXPECT_FALSE(decoder.waitingForMore());
    return keys;
}

struct Case {
    std::string bytes;
    Keys keys;
};

void checkTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("bytes " + hex(c.bytes));
        Keys whole = decode(c.bytes, c.bytes.size());
        EXPECT_EQ(whole, c.keys) << "got " << describe(whole) << ", wanted " << describe(c.keys);
        Keys split = decode(c.bytes, 1);
        EXPECT_EQ(split, c.keys) << "byte by byte: got " << describe(split);
    }
}

const Keys none{};

TEST(KeyDecoder, CharacterKeys) {
    checkTable({
        {"a", {"a"}},
        {"Z", {"Z"}},
        {"7", {"7"}},
        {"[", {"["}},
        {" ", {" "}},
        {"\r", {"\r"}},
        {"\n", {"\n"}},
        {"\t", {"\t"}},
        {"\x7f", {"\b"}},  // Backspace as most terminals send it
        {"\b", {"\b"}},
        {"\x03", {"\x03"}},  // Ctrl-C
        {"\x01", {"\x01"}},
        {"\x1a", {"\x1a"}},
        {std::string(1, '\0'), {scan(3)}},  // Ctrl-2
        {"abc", {"a", "b", "c"}},
    });
}

TEST(KeyDecoder, Utf8CharactersGiveTheirCodePageCodes) {
    checkTable({
        {"\xc3\xa9", {"\x82"}},           // é
        {"\xc3\x9f", {"\xe1"}},           // ß
        {"\xc2\xa3", {"\x9c"}},           // £
        {"\xe2\x96\x88", {"\xdb"}},       // █
        {"x\xc3\xa9y", {"x", "\x82", "y"}},
    });
}

// A key that code page 437 cannot show is still a key, a new page for the selection page: its
// text is its first byte, which is never a letter or Esc.
TEST(KeyDecoder, BytesThatGiveNoCodePageCharacterAreKeysOfTheirOwn) {
    checkTable({
        {"\xe2\x82\xac", {"\xe2"}},         // € is not in code page 437
        {"\xf0\x9f\x98\x80", {"\xf0"}},     // an emoji
        {"\xe2\x98\xba", {"\xe2"}},         // ☺, the picture of a control code
        {"\xff", {"\xff"}},                 // never UTF-8
        {"\xe9", {"\xe9"}},                 // Latin-1 é from a terminal that is not UTF-8
        {"\xa9", {"\xa9"}},                 // a continuation byte alone
        {"\xc3" "a", {"\xc3", "a"}},        // a broken character, then a
        {"\xc3\x1b[A", {"\xc3", scan(72)}}, // a broken character, then Up
        {"\xc0\xaf", {"\xc0", "\xaf"}},     // overlong
        {"\xed\xa0\x80", {"\xed"}},         // a surrogate
    });
}

TEST(KeyDecoder, ACharacterCutShortByTheSilenceIsAKeyNeverEsc) {
    for (const std::string bytes : {"\xc3", "\xe2\x96", "\xf0\x9f\x98"}) {
        SCOPED_TRACE("bytes " + hex(bytes));
        KeyDecoder decoder(true);
        decoder.feed(bytes);
        EXPECT_EQ(decoder.takeKey(), "") << "decided before the silence";
        EXPECT_TRUE(decoder.waitingForMore());
        decoder.silence();
        EXPECT_EQ(decoder.takeKey(), bytes.substr(0, 1));
        EXPECT_EQ(decoder.takeKey(), "");
        EXPECT_FALSE(decoder.waitingForMore());
    }
    // The rest of a character that came too late is a key of its own too.
    KeyDecoder decoder(true);
    decoder.feed("\xc3");
    decoder.silence();
    decoder.feed("\xa9");
    EXPECT_EQ(decoder.takeKey(), "\xc3");
    EXPECT_EQ(decoder.takeKey(), "\xa9");
}

TEST(KeyDecoder, BytesBeyondAsciiAreKeysWithoutUtf8) {
    EXPECT_EQ(decode("\xe9" "a", 2, false), (Keys{"\xe9", "a"}));
    EXPECT_EQ(decode("\xc3\xa9", 1, false), (Keys{"\xc3", "\xa9"}));
    EXPECT_EQ(decode("\033\xe9" "b", 3, false), (Keys{"b"}));  // Alt with it gives nothing
    KeyDecoder decoder(false);
    decoder.feed("\x80");
    EXPECT_EQ(decoder.takeKey(), "\x80");
    EXPECT_FALSE(decoder.waitingForMore());
}

TEST(KeyDecoder, CsiCursorEditingAndFunctionKeys) {
    checkTable({
        {"\033[A", {scan(72)}},    {"\033[B", {scan(80)}},    {"\033[C", {scan(77)}},
        {"\033[D", {scan(75)}},    {"\033[H", {scan(71)}},    {"\033[F", {scan(79)}},
        {"\033[1~", {scan(71)}},   {"\033[2~", {scan(82)}},   {"\033[3~", {scan(83)}},
        {"\033[4~", {scan(79)}},   {"\033[5~", {scan(73)}},   {"\033[6~", {scan(81)}},
        {"\033[7~", {scan(71)}},   {"\033[8~", {scan(79)}},   {"\033[11~", {scan(59)}},
        {"\033[12~", {scan(60)}},  {"\033[13~", {scan(61)}},  {"\033[14~", {scan(62)}},
        {"\033[15~", {scan(63)}},  {"\033[17~", {scan(64)}},  {"\033[18~", {scan(65)}},
        {"\033[19~", {scan(66)}},  {"\033[20~", {scan(67)}},  {"\033[21~", {scan(68)}},
        {"\033[23~", {scan(133)}}, {"\033[24~", {scan(134)}}, {"\033[Z", {scan(15)}},
        {"\033[E", none},          {"\033[G", none},          {"\033[99~", none},
        {"\033[P", {scan(59)}},
    });
}

TEST(KeyDecoder, Ss3Keys) {
    checkTable({
        {"\033OA", {scan(72)}}, {"\033OB", {scan(80)}}, {"\033OC", {scan(77)}},
        {"\033OD", {scan(75)}}, {"\033OH", {scan(71)}}, {"\033OF", {scan(79)}},
        {"\033OP", {scan(59)}}, {"\033OQ", {scan(60)}}, {"\033OR", {scan(61)}},
        {"\033OS", {scan(62)}}, {"\033OE", none},
        // The numeric keypad in application mode.
        {"\033OM", {"\r"}},     {"\033Op", {"0"}},      {"\033Oy", {"9"}},
        {"\033Ok", {"+"}},      {"\033Om", {"-"}},      {"\033Oj", {"*"}},
        {"\033Ox", {"8"}},
    });
}

TEST(KeyDecoder, XtermModifierParameter) {
    checkTable({
        {"\033[1;5D", {scan(115)}},  // Ctrl-Left
        {"\033[1;5C", {scan(116)}},  // Ctrl-Right
        {"\033[1;5F", {scan(117)}},  // Ctrl-End
        {"\033[6;5~", {scan(118)}},  // Ctrl-PgDn
        {"\033[1;5H", {scan(119)}},  // Ctrl-Home
        {"\033[5;5~", {scan(132)}},  // Ctrl-PgUp
        {"\033[1;5A", none},         // Ctrl-Up
        {"\033[1;5B", none},         // Ctrl-Down
        {"\033[2;5~", none},         // Ctrl-Insert
        {"\033[3;5~", none},         // Ctrl-Delete
        {"\033[1;3A", none},         // Alt-Up
        {"\033[1;3H", none},         // Alt-Home
        {"\033[1;2A", {scan(72)}},   // Shift-Up is Up
        {"\033[1;2F", {scan(79)}},
        {"\033[1;6D", {scan(115)}},  // Ctrl-Shift-Left: Ctrl counts
        {"\033[1;2P", {scan(84)}},   // Shift-F1
        {"\033[1;2S", {scan(87)}},   // Shift-F4
        {"\033[15;2~", {scan(88)}},  // Shift-F5
        {"\033[21;2~", {scan(93)}},  // Shift-F10
        {"\033[23;2~", {scan(135)}}, {"\033[24;2~", {scan(136)}},
        {"\033[1;5P", {scan(94)}},   // Ctrl-F1
        {"\033[21;5~", {scan(103)}}, // Ctrl-F10
        {"\033[23;5~", {scan(137)}}, {"\033[24;5~", {scan(138)}},
        {"\033[1;3P", {scan(104)}},  // Alt-F1
        {"\033[21;3~", {scan(113)}}, // Alt-F10
        {"\033[23;3~", {scan(139)}}, {"\033[24;3~", {scan(140)}},
        {"\033[1;7P", {scan(104)}},  // Ctrl-Alt-F1: Alt counts
        {"\033[1;9P", {scan(104)}},  // Meta as Alt
        {"\033O5P", {scan(94)}},     // old xterm: the modifier alone
        {"\033O2Q", {scan(85)}},
        {"\033O1;5R", {scan(96)}},
    });
}

TEST(KeyDecoder, RxvtForms) {
    checkTable({
        {"\033[11^", {scan(94)}},   // Ctrl-F1
        {"\033[24^", {scan(138)}},  // Ctrl-F12
        {"\033[2$", {scan(82)}},    // Shift-Insert
        {"\033[23$", {scan(135)}},  // Shift-F11
        {"\033[11@", {scan(94)}},   // Ctrl-Shift-F1
        {"\033[25~", {scan(86)}},   // Shift-F3
        {"\033[34~", {scan(93)}},   // Shift-F10
        {"\033[a", {scan(72)}},     // Shift-Up
        {"\033[d", {scan(75)}},     // Shift-Left
        {"\033Od", {scan(115)}},    // Ctrl-Left
        {"\033Oc", {scan(116)}},    // Ctrl-Right
        {"\033Oa", none},           // Ctrl-Up
    });
}

TEST(KeyDecoder, LinuxConsoleFunctionKeys) {
    checkTable({
        {"\033[[A", {scan(59)}}, {"\033[[B", {scan(60)}}, {"\033[[C", {scan(61)}},
        {"\033[[D", {scan(62)}}, {"\033[[E", {scan(63)}}, {"\033[[F", none},
    });
}

TEST(KeyDecoder, AltAsEscPrefix) {
    checkTable({
        {"\033a", {scan(30)}},  {"\033A", {scan(30)}},  {"\033l", {scan(38)}},
        {"\033q", {scan(16)}},  {"\033p", {scan(25)}},  {"\033z", {scan(44)}},
        {"\033m", {scan(50)}},  {"\0331", {scan(120)}}, {"\0339", {scan(128)}},
        {"\0330", {scan(129)}}, {"\033-", {scan(130)}}, {"\033=", {scan(131)}},
        {"\033 ", {" "}},
        {"\033\x7f", none},        // Alt-Backspace
        {"\033\b", none},
        {"\033\r", none},          // Alt-Enter
        {"\033,", none},
        {"\033\xc3\xa9", none},    // Alt with a character beyond ASCII
        {"\033\033[A", none},      // rxvt's Alt-Up
        {"\033\033OP", {scan(104)}},    // rxvt's Alt-F1
        {"\033\033[11~", {scan(104)}},
        {"\033\033[1~", none},     // Alt-Home
    });
}

TEST(KeyDecoder, LoneEscWaitsForTheSilence) {
    KeyDecoder decoder(true);
    decoder.feed("\033");
    EXPECT_EQ(decoder.takeKey(), "");
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.silence();
    EXPECT_EQ(decoder.takeKey(), "\033");
    EXPECT_FALSE(decoder.waitingForMore());
    // A key typed after the silence is a key of its own, not Alt with it.
    decoder.feed("a");
    EXPECT_EQ(decoder.takeKey(), "a");
}

TEST(KeyDecoder, SilenceDecidesUnfinishedSequences) {
    struct Silent {
        std::string bytes;
        Keys keys;
    };
    const Silent cases[] = {
        {"\033", {"\033"}},
        {"\033\033", {"\033", "\033"}},   // Esc twice
        {"\033O", {scan(24)}},            // Alt-O (Shift too)
        {"\033[", none},                  // Alt-[
        {"\033[1;5", none},
        {"\033[[", none},
        {"\xe2\x96", {"\xe2"}},         // a character cut short
        {"\033\xc3", none},
    };
    for (const Silent& c : cases) {
        SCOPED_TRACE("bytes " + hex(c.bytes));
        KeyDecoder decoder(true);
        decoder.feed(c.bytes);
        EXPECT_EQ(decoder.takeKey(), "") << "decided before the silence";
        EXPECT_TRUE(decoder.waitingForMore());
        EXPECT_EQ(decode(c.bytes, c.bytes.size()), c.keys);
    }
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
    checkTable({
        {"\033[200~x", {"x"}},           // bracketed paste start, then a key
        {"\033[<0;12;5Mx", {"x"}},       // a mouse report
        {"\033[?1;2cx", {"x"}},          // a terminal's answer
        {"\033[1 qx", {"x"}},            // an intermediate byte
        {"\033[1\x03", {"\x03"}},        // broken off by Ctrl-C, which still counts
        {"\033[1\033[A", {scan(72)}},    // broken off by the next sequence
        {"\033O\x03", {scan(24), "\x03"}},
        {"\033[" + std::string(40, '1') + "~x", {"x"}},
        {"\033[" + std::string(300, '1') + "Ax", {"x"}},   // longer than any key, whole
        {"\033[" + std::string(300, '1') + " Ax", {"x"}},
        {"\033[" + std::string(300, '1') + "\x03", {"\x03"}},
        {"\033[" + std::string(300, '1') + "1 1", {"1"}},  // broken off by a parameter byte
        {"\033O" + std::string(300, '1') + "Px", {"x"}},
    });
}

// A sequence is a key while at most 256 bytes stand between "ESC [" (or "ESC O") and its final
// byte; one more and it is dropped whole. Split right after its 256th byte, it still waits for
// the final byte rather than give up on the key. (The table also feeds each case byte by byte.)
TEST(KeyDecoder, SequencesAtTheLengthLimit) {
    const std::string longest = std::string(255, '0') + "1";  // the number 1, in 256 bytes
    const std::vector<Case> cases = {
        {"\033[" + longest + "Ax", {scan(72), "x"}},
        {"\033[0" + longest + "Ax", {"x"}},
        {"\033O" + longest + "Px", {scan(59), "x"}},
        {"\033O0" + longest + "Px", {"x"}},
    };
    checkTable(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE("bytes " + hex(c.bytes.substr(0, 4)) + "..., split after the 256th byte");
        KeyDecoder decoder(true);
        const std::size_t split = 2 + 256;
        decoder.feed(std::string_view(c.bytes).substr(0, split));
        EXPECT_EQ(decoder.takeKey(), "");
        decoder.feed(std::string_view(c.bytes).substr(split));
        Keys keys;
        for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << "got " << describe(keys);
    }
}

// However the bytes of a sequence too long to be a key are cut into reads, none of them is read
// as a key of its own: the final 'A' of this one must not send slot A.
TEST(KeyDecoder, ALongSequenceSplitAcrossReadsIsDroppedWhole) {
    const std::string longSequence = "\033[" + std::string(300, '1') + ";" + std::string(100, '2') + "A";
    for (std::size_t piece : {1u, 7u, 255u, 256u, 257u, 258u, 300u, 1000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(decode(longSequence + "b\033[A", piece), (Keys{"b", scan(72)}));
    }
}

// A sequence that a slow line cuts by a pause longer than the silence gives nothing, and the
// bytes that come after the pause are its rest, not keys.
TEST(KeyDecoder, TheRestOfASequenceCutByTheSilenceIsDropped) {
    struct Cut {
        std::string before, after;
        Keys keys;
    };
    const Cut cases[] = {
        {"\033[", "Ab", {"b"}},
        {"\033[1;", "5Ab", {"b"}},
        {"\033[1 ", "qb", {"b"}},
        {"\033[[", "Ab", {"b"}},
        {"\033O1;", "5Pb", {"b"}},
        {"\033[1", "\x03", {"\x03"}},   // a byte that cannot go on with it is a key again
        {"\033", "[A", {"\033", "[", "A"}},  // Esc alone: what follows is typed afresh
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE("bytes " + hex(c.before) + "| " + hex(c.after));
        KeyDecoder decoder(true);
        decoder.feed(c.before);
        decoder.silence();
        decoder.feed(c.after);
        decoder.silence();
        Keys keys;
        for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << "got " << describe(keys);
    }
}

TEST(KeyDecoder, KeysInOneReadComeOutInOrder) {
    checkTable({
        {"a\033[Ab", {"a", scan(72), "b"}},
        {"\033[11~\033OB\033x\033[[C", {scan(59), scan(80), scan(45), scan(61)}},
        {"\033[1;5D\033[1;5A\033[1;5C", {scan(115), scan(116)}},
    });
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder(true);
    decoder.feed("\033[");
    EXPECT_EQ(decoder.takeKey(), "");
    decoder.feed("1;");
    EXPECT_EQ(decoder.takeKey(), "");
    decoder.feed("5C\033");
    EXPECT_EQ(decoder.takeKey(), scan(116));
    EXPECT_EQ(decoder.takeKey(), "");
    decoder.feed("OQ");
    EXPECT_EQ(decoder.takeKey(), scan(60));
    EXPECT_FALSE(decoder.waitingForMore());
}

}  // namespace
}  // namespace keldo
