#include "wordlist/list_encoding.h"

#include <cstdio>
#include <string>

#include "base/run_error.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character at the start of `bytes`, or 0 when none begins there.
std::size_t validCharacterLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;
    std::size_t length;
    // The lowest and highest second byte a lead allows: this is where overlong forms, surrogates
    // and values above 10FFFFh are refused.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // below: overlong
        if (lead == 0xED) high = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // below: overlong
        if (lead == 0xF4) high = 0x8F;  // above: beyond 10FFFFh
    } else {
        return 0;  // a continuation byte, an overlong lead (C0h, C1h) or F5h-FFh
    }
    if (bytes.size() < length) return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < low || second > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i]))) return 0;
    }
    return length;
}

}  // namespace

Utf8Scan scanUtf8(std::string_view bytes) {
    Utf8Scan scan;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // ASCII runs are the common case: step over them a byte at a time without decoding.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = validCharacterLength(bytes.substr(at));
        if (length == 0) {
            scan.firstBadByte = at;
            return scan;
        }
        scan.multiByte = true;
        at += length;
    }
    return scan;
}

TextEncoding guessEncoding(std::string_view bytes) {
    const Utf8Scan scan = scanUtf8(bytes);
    return !scan.firstBadByte && scan.multiByte ? TextEncoding::utf8 : TextEncoding::cp437;
}

TextEncoding guessEncoding(const WordList& words) {
    bool multiByte = false;
    for (int i = 1; i <= words.count(); ++i) {
        const Utf8Scan scan = scanUtf8(words.word(i));
        if (scan.firstBadByte) return TextEncoding::cp437;
        multiByte = multiByte || scan.multiByte;
    }
    return multiByte ? TextEncoding::utf8 : TextEncoding::cp437;
}

std::optional<BadUtf8Byte> firstBadUtf8Byte(const WordList& words) {
    for (int i = 1; i <= words.count(); ++i) {
        const std::string_view word = words.word(i);
        if (const Utf8Scan scan = scanUtf8(word); scan.firstBadByte) {
            return BadUtf8Byte{i, *scan.firstBadByte + 1, static_cast<unsigned char>(word[*scan.firstBadByte])};
        }
    }
    return std::nullopt;
}

bool isAscii(const WordList& words) {
    for (int i = 1; i <= words.count(); ++i) {
        for (const char byte : words.word(i)) {
            if (static_cast<unsigned char>(byte) >= 0x80) return false;
        }
    }
    return true;
}

TextEncoding chooseEncoding(const WordList& words, EncodingChoice choice, std::string_view listShownAs) {
    switch (choice) {
    case EncodingChoice::cp437:
        return TextEncoding::cp437;
    case EncodingChoice::utf8:
        if (const auto bad = firstBadUtf8Byte(words)) {
            char where[96];
            std::snprintf(where, sizeof where, ": word %d is not valid UTF-8 at its byte %zu (0x%02X); ", bad->word,
                          bad->byte, bad->value);
            refuse(std::string(listShownAs) + where + "--encoding=cp437 reads the list as code page 437");
        }
        return TextEncoding::utf8;
    case EncodingChoice::automatic:
        break;
    }
    return guessEncoding(words);
}

std::string_view encodingName(TextEncoding encoding) { return encoding == TextEncoding::utf8 ? "UTF-8" : "CP437"; }

}  // namespace keldo
