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
    // Whether a text ends in `bytes` run on from `state` (not start), looked for only while a
    // text begun before them may still be open: a text wholly inside `bytes` can go unseen, as a
    // run over them alone finds it. Mostly a step or two. Inline: it is asked of every alias.
    bool crosses(std::uint32_t state, std::string_view bytes) const {
        if (bytes.empty()) return false;
        const std::uint32_t first = classOf_[static_cast<unsigned char>(bytes[0])];
        if (first < 64 && (goesOn_[state] >> first & 1) == 0) return false;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            state = next_[state * classes_ + classOf_[static_cast<unsigned char>(bytes[at])]];
            if (state == found) return true;
            // What the state holds of a text lies inside `bytes`: whatever ends later began there.
            if (depth_[state] <= at + 1) return false;
        }
        return false;
    }

private:
    // Each byte's class: 0 for the bytes no text holds.
    std::uint16_t classOf_[256]{};
    std::uint32_t classes_ = 0;
    std::size_t longest_ = 0;
    // For each state, the next state by class; found where a text ends.
    std::vector<std::uint32_t> next_;
    // For each state, how many bytes of a text it stands for.
    std::vector<std::uint32_t> depth_;
    // For each state, the classes below 64 of a next byte after which a text begun before it is
    // found or still open: small enough to stay in the caches, it answers the first step.
    std::vector<std::uint64_t> goesOn_;
};

}  // namespace keldo
