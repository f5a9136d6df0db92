// Finds whether any of a set of texts stands inside a text (Aho-Corasick, as a table of states by
// byte class), a text given in pieces one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keldo {

class TextMatcher {
public:
    // Matches nothing.
    TextMatcher() = default;
    explicit TextMatcher(const std::vector<std::string>& texts);

    bool empty() const { return classes_ == 0; }
    // The state before any byte.
    static constexpr std::uint32_t start = 0;
    // The state after `bytes` from `state`; found once a text has been passed, and so on after it.
    std::uint32_t run(std::uint32_t state, std::string_view bytes) const;
    static constexpr std::uint32_t found = 0xFFFFFFFFu;
    // The longest text's length: a text that runs from one piece into the next ends within this
    // many bytes less one of the next.
    std::size_t longest() const { return longest_; }

private:
    // Each byte's class: 0 for the bytes no text holds.
    std::uint16_t classOf_[256]{};
    std::uint32_t classes_ = 0;
    std::size_t longest_ = 0;
    // For each state, the next state by class; found where a text ends.
    std::vector<std::uint32_t> next_;
};

}  // namespace keldo
