// A name as the program's messages quote it: 'name'.
#pragma once

#include <string>
#include <string_view>

namespace keldo {

inline std::string quoted(std::string_view text) {
    // Built up piece by piece: g++ 12 warns falsely (-Wrestrict) about "'" + std::string at -O3.
    std::string result;
    result.reserve(text.size() + 2);
    result += '\'';
    result += text;
    result += '\'';
    return result;
}

}  // namespace keldo
