// Bytes as the tests show them, in failure messages and in the console driver's echo of a key:
// two lowercase hexadecimal digits each, blank between ("00 48").
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace keldo {

inline std::string hex(std::string_view bytes) {
    std::string text;
    char piece[4];
    for (char byte : bytes) {
        std::snprintf(piece, sizeof piece, "%s%02x", text.empty() ? "" : " ", static_cast<unsigned char>(byte));
        text += piece;
    }
    return text;
}

}  // namespace keldo
