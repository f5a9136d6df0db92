/*
 * Turns a list of texts into one table of states by byte class, then walks it with one lookup per
 * byte. The constructor numbers the bytes the texts use, grows a trie, fills the rows breadth
 * first with the help of failure links, and last marks the moves that complete a text. A run takes
 * a state and gives back the one it reaches, so a caller can feed a text piece by piece. Without
 * texts no table is built and nothing matches.
 */
#include "naming/text_matcher.h"

#include <map>

namespace keldo {

TextMatcher::TextMatcher(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    // The byte classes: one for each byte some text holds, in the order met.
    std::uint32_t classes = 1;
    for (const std::string& text : texts) {
        for (const char c : text) {
            std::uint16_t& byteClass = classOf_[static_cast<unsigned char>(c)];
            if (byteClass == 0) byteClass = static_cast<std::uint16_t>(classes++);
        }
    }
    // The trie of the texts, then the failure links breadth first, which make it a table.
    std::vector<std::map<std::uint32_t, std::uint32_t>> children(1);
    std::vector<bool> ends(1, false);
    depth_.assign(1, 0);
    for (const std::string& text : texts) {
        if (text.size() > longest_) longest_ = text.size();
        std::uint32_t state = 0;
        for (const char c : text) {
            const std::uint32_t byteClass = classOf_[static_cast<unsigned char>(c)];
            const auto child = children[state].find(byteClass);
            if (child != children[state].end()) {
                state = child->second;
                continue;
            }
            children.emplace_back();
            ends.push_back(false);
            depth_.push_back(depth_[state] + 1);
            const auto made = static_cast<std::uint32_t>(children.size() - 1);
            children[state][byteClass] = made;
            state = made;
        }
        ends[state] = true;
    }
    const std::size_t states = children.size();
    next_.assign(states * classes, 0);
    std::vector<std::uint32_t> failure(states, 0);
    std::vector<std::uint32_t> order{0};
    for (std::size_t at = 0; at < order.size(); ++at) {
        const std::uint32_t state = order[at];
        // The failure state is shallower, so its own mark is final by now. With the texts abc and
        // b, state ab falls back to b and so ends a text too.
        if (ends[failure[state]]) ends[state] = true;
        for (std::uint32_t byteClass = 0; byteClass < classes; ++byteClass) {
            const auto child = children[state].find(byteClass);
            const std::uint32_t viaFailure = state == 0 ? 0 : next_[failure[state] * classes + byteClass];
            if (child == children[state].end()) {
                next_[state * classes + byteClass] = viaFailure;
                continue;
            }
            next_[state * classes + byteClass] = child->second;
            failure[child->second] = viaFailure;
            order.push_back(child->second);
        }
    }
    // A move into a state where some text ends is the end of the search.
    for (std::uint32_t& to : next_) {
        // Left until all rows are filled: the failure links are read from these entries, and found
        // is no row.
        if (ends[to]) to = found;
    }
    goesOn_.assign(states, 0);
    for (std::size_t state = 0; state < states; ++state) {
        for (std::uint32_t byteClass = 0; byteClass < classes && byteClass < 64; ++byteClass) {
            const std::uint32_t to = next_[state * classes + byteClass];
            // With the text abc, b after a reaches depth 2 and sets its bit; a second a falls back
            // to depth 1 and leaves it clear.
            if (to == found || depth_[to] > 1) goesOn_[state] |= std::uint64_t{1} << byteClass;
        }
    }
    classes_ = classes;
}

std::uint32_t TextMatcher::run(std::uint32_t state, std::string_view bytes) const {
    // Without texts there are no rows to read, and found is not a row number.
    if (classes_ == 0 || state == found) return state;
    for (const char c : bytes) {
        state = next_[state * classes_ + classOf_[static_cast<unsigned char>(c)]];
        if (state == found) return found;
    }
    return state;
}

}  // namespace keldo
