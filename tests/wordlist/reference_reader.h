// The item rules of KELDO.DAT applied to a text in memory, one byte at a time, as plainly as they
// read: the buffered item reader must give the same words for every content and buffer size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "wordlist/outcome.h"

namespace keldo::test {

class ReferenceReader {
public:
    // `lfEndsItems`: a line end of LF alone ends an item, as --lf has it.
    explicit ReferenceReader(std::string_view bytes, bool lfEndsItems = false)
        : bytes_(bytes.substr(0, bytes.find('\x1A'))), lfEndsItems_(lfEndsItems) {}

    // The words of the whole text, or of its first `most` items.
    Outcome readAll(std::size_t most = SIZE_MAX) {
        Outcome outcome;
        while (at_ < bytes_.size() && outcome.words.size() < most) {
            raw_.clear();
            if (!gatherItem()) return failure(failed_);
            outcome.words.push_back(trim());
        }
        return outcome;
    }

private:
    bool atEnd() const { return at_ >= bytes_.size(); }
    bool next(char c) const { return !atEnd() && bytes_[at_] == c; }
    bool keep(char c) {
        if (raw_.size() == 32766) {
            failed_ = error::illegalFunctionCall;
            return false;
        }
        raw_ += c;
        return true;
    }

    bool gatherItem() {
        while (next(' ')) ++at_;
        if (atEnd()) {
            failed_ = error::inputPastEndOfFile;
            return false;
        }
        if (next('"')) {
            ++at_;
            if (!keep('"')) return false;
            while (!atEnd()) {
                const char c = bytes_[at_++];
                if (c == '"') break;
                if (c != '\0' && !keep(c)) return false;
            }
            while (next(' ')) ++at_;
            if (next(',')) {
                ++at_;
            } else if (next('\r')) {
                ++at_;
                if (next('\n')) ++at_;
            } else if (next('\n') && lfEndsItems_) {
                ++at_;
            }
            return true;
        }
        while (!atEnd()) {
            const char c = bytes_[at_++];
            if (c == '\0') continue;
            if (c == ',') return true;
            if (c == '\r') {
                if (next('\n')) ++at_;
                return true;
            }
            if (c == '\n') {
                if (lfEndsItems_) return true;
                while (next('\n')) ++at_;
                if (next('\r')) ++at_;
                continue;
            }
            if (!keep(c)) return false;
        }
        return true;
    }

    std::string trim() const {
        const std::size_t start = raw_.find_first_not_of(" \t\n");
        if (start == std::string::npos) return "";
        if (raw_[start] == '"') {
            const std::size_t close = raw_.find('"', start + 1);
            return raw_.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
        }
        std::string word = raw_.substr(start, raw_.find(',', start) - start);
        word.erase(word.find_last_not_of(' ') + 1);
        return word;
    }

    std::string_view bytes_;
    bool lfEndsItems_;
    std::size_t at_ = 0;
    std::string raw_;
    ErrorNumber failed_ = 0;
};

}  // namespace keldo::test
