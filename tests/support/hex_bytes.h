// Bytes as a test message shows them: two hexadecimal digits and a blank each.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace keldo {

inline std::string hex(std::string_view bytes) {
    std::string text;
    char piece[4];
    for (char byte : bytes) {
        std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(byte));
        text += piece;
    }
    return text;
}

}  // namespace keldo
