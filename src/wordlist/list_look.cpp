#include "wordlist/list_look.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wordlist/list_encoding.h"

namespace keldo {

namespace {

// How the look tells the encodings apart. Code page 437, ISO 8859-1 and code page 1252 give
// nearly every byte from 80h a character, so that no one byte proves anything; but each has its
// letters in other places, and letters stand inside words:
//
// - ISO 8859-1 and code page 1252 have their accented letters at C0h-FFh (but D7h × and F7h ÷).
//   There code page 437 has box drawing (C0h-DFh), Greek letters and signs (E0h-FFh), which stand
//   beside a letter only as a unit does (20°C, m², µs). E1h is a letter
//   in both (ß in code page 437, á in ISO 8859-1) and tells nothing.
// - Code page 437 has its accented letters at 80h-A5h (é is 82h). There ISO 8859-1 has its C1
//   controls, which no text holds, then no-break space, ¡ ¢ £ ¤ ¥; code page 1252 has punctuation
//   and signs (€ ‚ „ … † ‡ ˆ ‰ ‹ • – — ˜ ™), a few letters that are letters in code page 437 too
//   (ƒ Š Œ Ž š: they tell nothing) and the quotes ‘ ’ “ ” (91h-94h), which stand against letters
//   as code page 437's æ Æ ô ö do, and tell nothing either.
//
// So a byte counts for ISO 8859-1 when it is one of its letters at C0h-FFh standing in a word of
// ASCII letters: beside one at least, with nothing but ASCII letters or an end of the word on
// either side (café, Müller, élan; not 20°C). A byte counts for code page 437 when it is one of
// its letters at 80h-A5h that the others read as no letter, standing alike, or box drawing beside
// box drawing (B0h-DFh in a run, as in ═══): in ISO 8859-1 that would be capitals such as ÀÉ side
// by side, which words do not hold.
//
// A list looks like ISO 8859-1 when at least leastLatinLetters bytes count for it, so that one or
// two signs beside letters in a list of code page 437 (n°, m²) give no hint, and at least
// latinToCp437 times as many as count for code page 437, so that neither do more such signs among
// a list's accented letters. A real list of code page 437 has none or next to none of
// the first: its letters are at 80h-A5h (and E1h), its box drawing stands in runs; a list of
// ISO 8859-1 none of the second. It looks like code page 1252 rather than ISO 8859-1 when it holds
// a byte 80h-9Fh that code page 1252 gives a character (all but 81h, 8Dh, 8Fh, 90h, 9Dh), as a
// text of ISO 8859-1 never does: there they are controls.
constexpr std::uint64_t leastLatinLetters = 3;
constexpr std::uint64_t latinToCp437 = 4;

// A file is no text when it holds a NUL, as grep and diff decide it: text in every encoding the
// loader reads has none. Without one, when at least one byte of its words in bytesPerControl is a
// control byte, and at least leastControls are (one escape sequence in a short list does not make
// it a program): a text file has next to none, random or compressed bytes one in nine (30 of the
// 256 values), a program or a picture more.
constexpr std::uint64_t bytesPerControl = 16;
constexpr std::uint64_t leastControls = 4;

// The control bytes are counted in the first controlWindow bytes of the words only: a file that is
// no text shows it at its start (its header, its first code), and the bytes after it are then
// searched for those from 80h alone, as fast as a search for them goes.
constexpr std::size_t controlWindow = 4096;

// The look stops at the end of its sample: the first sampleSize bytes it counts, the control bytes
// and those from 80h that have a class below (most have). A list is in one encoding throughout, and
// so many of its bytes tell which as well as all of them would, at a cost that does not grow with
// the list. All but one thing: a single byte of code page 1252 at 80h-9Fh tells it from ISO 8859-1
// wherever it stands, so a list the sample finds to be either is searched on for one, the search
// for bytes from 80h passing the others by, when the sample held none.
constexpr std::size_t sampleSize = 64;

// What the look counts a byte as, as bits; several may apply.
constexpr std::uint8_t asciiLetter = 1;
constexpr std::uint8_t control = 2;
constexpr std::uint8_t latinLetter = 4;  // a letter of ISO 8859-1 that code page 437 reads as no letter
constexpr std::uint8_t cp437Letter = 8;  // a letter of code page 437 that the others read as no letter
constexpr std::uint8_t boxDrawing = 16;  // B0h-DFh
constexpr std::uint8_t cp1252Sign = 32;  // 80h-9Fh that code page 1252 gives a character
// Not a byte: the place before a word's first byte or after its last.
constexpr std::uint8_t wordEnd = 64;

constexpr std::array<std::uint8_t, 256> byteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        int found = 0;
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) found |= asciiLetter;
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) found |= control;
        if (b >= 0xC0 && b != 0xD7 && b != 0xF7 && b != 0xE1) found |= latinLetter;
        const bool cp437Accented = (b >= 0x80 && b <= 0x9A) || (b >= 0xA0 && b <= 0xA5);
        const bool lettersOfBoth = b == 0x83 || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A;
        const bool quotes = b >= 0x91 && b <= 0x94;
        if (cp437Accented && !lettersOfBoth && !quotes) found |= cp437Letter;
        if (b >= 0xB0 && b <= 0xDF) found |= boxDrawing;
        if (b >= 0x80 && b <= 0x9F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) found |= cp1252Sign;
        classes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(found);
    }
    return classes;
}();

std::uint8_t classOf(char byte) { return byteClasses[static_cast<unsigned char>(byte)]; }

// The bytes the look may count, among the 64 at `p`, as bits: those below 20h and from 7Fh.
std::uint64_t countedBits(const char* p) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i shift = _mm_set1_epi8(0x60);
    const __m128i below = _mm_set1_epi8(-34);
    for (int at = 0; at < 64; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i counted = _mm_cmpgt_epi8(_mm_add_epi8(bytes, shift), below);
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(counted))) << at;
    }
#else
    for (int at = 0; at < 64; ++at) {
        const auto byte = static_cast<unsigned char>(p[at]);
        if (byte < 0x20 || byte >= 0x7F) bits |= std::uint64_t{1} << at;
    }
#endif
    return bits;
}

// The first two words noted, in order.
struct FirstWords {
    std::array<std::int32_t, 2> words{};
    void note(std::int32_t word) {
        if (words[0] == 0) {
            words[0] = word;
        } else if (words[1] == 0 && word != words[0]) {
            words[1] = word;
        }
    }
};

struct Counts {
    std::uint64_t controls = 0;
    std::uint64_t latin = 0;
    std::uint64_t cp437 = 0;
    std::uint64_t cp1252 = 0;
    // The bytes from the first one on that the count of control bytes stands for: those of the
    // window, or up to the last byte of a sample that ended in it.
    std::uint64_t looked = 0;
    FirstWords latinWords;
    FirstWords cp1252Words;
};

// Counts the bytes of the words as the comment at the top says, up to the sample's end.
class ByteCounter {
public:
    ByteCounter(std::string_view bytes, std::span<const std::uint32_t> ends) : bytes_(bytes), ends_(ends) {}

    // Counts byte `at`, which comes after those counted before; false once the sample is full.
    bool count(std::size_t at) {
        const std::uint8_t kind = classOf(bytes_[at]);
        if (kind == 0 || kind == asciiLetter) return true;
        if ((kind & control) != 0) {
            ++counts_.controls;
        } else {
            countHigh(at, kind);
        }
        return --room_ > 0;
    }

    const Counts& counts() const { return counts_; }

    // The word that holds byte `at`, which comes after those counted before.
    std::int32_t wordOf(std::size_t at) {
        moveToWordOf(at);
        return static_cast<std::int32_t>(word_);
    }

private:
    void countHigh(std::size_t at, std::uint8_t kind) {
        moveToWordOf(at);
        const std::uint8_t before = at > ends_[word_ - 1] ? classOf(bytes_[at - 1]) : wordEnd;
        const std::uint8_t after = at + 1 < ends_[word_] ? classOf(bytes_[at + 1]) : wordEnd;
        const bool inWord = ((before | after) & asciiLetter) != 0 && (before & (asciiLetter | wordEnd)) != 0 &&
                            (after & (asciiLetter | wordEnd)) != 0;
        if ((kind & latinLetter) != 0 && inWord) {
            ++counts_.latin;
            counts_.latinWords.note(static_cast<std::int32_t>(word_));
        }
        if ((kind & cp437Letter) != 0 && inWord) ++counts_.cp437;
        if ((kind & boxDrawing) != 0 && ((before | after) & boxDrawing) != 0) ++counts_.cp437;
        if ((kind & cp1252Sign) != 0) {
            ++counts_.cp1252;
            counts_.cp1252Words.note(static_cast<std::int32_t>(word_));
        }
    }

    // Makes word_ the word that holds byte `at`: the first whose end lies after it. The bytes come
    // in order, often in a word near the last one: a word at a time for a few, then leaps that
    // double and a binary search.
    void moveToWordOf(std::size_t at) {
        for (int near = 0; near < 16; ++near) {
            if (at < ends_[word_]) return;
            ++word_;
        }
        if (at < ends_[word_]) return;
        std::size_t low = word_;  // ends_[low] <= at < ends_.back()
        std::size_t step = 1;
        while (low + step < ends_.size() && ends_[low + step] <= at) {
            low += step;
            step *= 2;
        }
        const std::size_t high = std::min(ends_.size(), low + step + 1);
        word_ = static_cast<std::size_t>(std::upper_bound(ends_.data() + low, ends_.data() + high, at) - ends_.data());
    }

    std::string_view bytes_;
    std::span<const std::uint32_t> ends_;
    std::size_t word_ = 1;
    std::size_t room_ = sampleSize;
    Counts counts_;
};

// The counts of the sample, and where the bytes it did not count begin (the size of the words
// when it counted them all).
struct Sample {
    Counts counts;
    std::size_t rest = 0;
};

Sample countBytes(ByteCounter& counter, std::string_view bytes) {
    // The first bytes, the control bytes among them: 64 at a time.
    const std::size_t window = std::min(bytes.size(), controlWindow);
    const auto sampled = [&counter](std::size_t last, std::size_t rest) {
        Sample sample{counter.counts(), rest};
        sample.counts.looked = last + 1;
        return sample;
    };
    std::size_t at = 0;
    for (; window - at >= 64; at += 64) {
        for (std::uint64_t bits = countedBits(bytes.data() + at); bits != 0; bits &= bits - 1) {
            const std::size_t counted = at + static_cast<std::size_t>(std::countr_zero(bits));
            if (!counter.count(counted)) return sampled(counted, counted + 1);
        }
    }
    for (; at < window; ++at) {
        if (!counter.count(at)) return sampled(at, at + 1);
    }
    // The rest, its bytes from 80h only: at the speed of the search for them.
    for (at = skipAscii(bytes, at); at < bytes.size(); at = skipAscii(bytes, at + 1)) {
        if (!counter.count(at)) return sampled(window - 1, at + 1);
    }
    return sampled(window - 1, bytes.size());
}

// Where the first byte 80h-9Fh that code page 1252 gives a character stands from `at` on, among
// the bytes from 80h that the search for them finds; the size of `bytes` when there is none.
std::size_t findCp1252Sign(std::string_view bytes, std::size_t at) {
    for (at = skipAscii(bytes, at); at < bytes.size(); at = skipAscii(bytes, at + 1)) {
        if ((classOf(bytes[at]) & cp1252Sign) != 0) break;
    }
    return at;
}

}  // namespace

BytesLook lookAtBytes(std::string_view bytes, std::span<const std::uint32_t> ends, const HowRead& read) {
    BytesLook found;
    found.nulBytes = read.nulBytes;
    found.wordBytes = bytes.size();
    if (read.nulBytes > 0) {
        found.look = ListLook::notText;
        return found;
    }
    if (!read.cp437 || read.ascii || bytes.empty()) return found;
    ByteCounter counter(bytes, ends);
    Sample sample = countBytes(counter, bytes);
    Counts& counts = sample.counts;
    if (counts.controls >= leastControls && counts.controls * bytesPerControl >= counts.looked) {
        found.look = ListLook::notText;
        found.controlBytes = counts.controls;
        found.lookedAt = counts.looked;
        return found;
    }
    if (!read.guessed || counts.latin < leastLatinLetters || counts.latin < latinToCp437 * counts.cp437) return found;
    // One such byte anywhere makes the list code page 1252 rather than ISO 8859-1: where the sample
    // found none, the rest of the list is searched for one, and for nothing else.
    if (counts.cp1252 == 0) {
        if (const std::size_t sign = findCp1252Sign(bytes, sample.rest); sign < bytes.size()) {
            counts.cp1252 = 1;
            counts.cp1252Words.note(counter.wordOf(sign));
        }
    }
    if (counts.cp1252 == 0) {
        found.look = ListLook::latin1;
        found.examples = counts.latinWords.words;
        return found;
    }
    found.look = ListLook::cp1252;
    // The first two words that show it, by either kind of byte.
    std::array<std::int32_t, 4> shown{counts.latinWords.words[0], counts.latinWords.words[1],
                                      counts.cp1252Words.words[0], counts.cp1252Words.words[1]};
    std::sort(shown.begin(), shown.end());
    FirstWords first;
    for (const std::int32_t word : shown) {
        if (word != 0) first.note(word);
    }
    found.examples = first.words;
    return found;
}

}  // namespace keldo
