// What a word list's bytes look like, beside what they are read as: the one look the loader takes
// at a list that may not be what it is read as, so that the run can say so (a hint, never a
// refusal: the list is read exactly as it would be without it).
//
// Only two things are looked for. A list read as code page 437 by the guess whose letters look
// like ISO 8859-1 or Windows code page 1252 (a list saved by a Windows editor, which the guess
// cannot tell from code page 437: every byte is a character in both), and a file that is not text
// at all (a program, a picture given as the list by mistake). The look costs nothing on a list of
// ASCII bytes without NULs, which is most lists: it is taken only when the loader met a NUL or a
// byte from 80h, and then on a sample of the bytes it counts, found by a search that passes the
// others by as fast as the loader's own searches; a list that looks like ISO 8859-1 is searched on
// so for the one byte that makes it code page 1252 (list_look.cpp says how it judges).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace keldo {

enum class ListLook : std::uint8_t {
    asRead,   // nothing to say
    latin1,   // read as code page 437, it looks like ISO 8859-1 text
    cp1252,   // read as code page 437, it looks like Windows code page 1252 text
    notText,  // it does not look like a text file
};

struct BytesLook {
    ListLook look = ListLook::asRead;
    // notText: the NUL bytes the reader passed by (part of no word), or the control bytes (below
    // 20h but tab, line feed and CR; 7Fh) among the first `lookedAt` bytes of the words, which are
    // `wordBytes` in all.
    std::uint64_t nulBytes = 0;
    std::uint64_t controlBytes = 0;
    std::uint64_t lookedAt = 0;
    std::uint64_t wordBytes = 0;
    // latin1, cp1252: the first two words (numbered from 1) that show it; 0 for none.
    std::array<std::int32_t, 2> examples{};
};

// How the words were read, as far as the look needs to know.
struct HowRead {
    // Held as the bytes of code page 437; in the encoding the guess took rather than one the user
    // named.
    bool cp437 = true;
    bool guessed = true;
    // Every byte of the words is ASCII.
    bool ascii = true;
    // The NUL bytes the reader passed by.
    std::uint64_t nulBytes = 0;
};

// The look of the words in `bytes`, word i (1 to n) running from ends[i - 1] to ends[i], read as
// `read` says. A NUL makes a list no text; the bytes themselves are looked at only when they are
// code page 437 and not all ASCII.
BytesLook lookAtBytes(std::string_view bytes, std::span<const std::uint32_t> ends, const HowRead& read);

}  // namespace keldo
