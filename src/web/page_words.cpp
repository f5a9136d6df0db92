#include "web/page_words.h"

#include <cctype>

#include "base/quoted.h"
#include "run/option_table.h"

namespace keldo {

namespace {

std::string control(OptionKey key) { return std::string(optionRow(key).pageControl); }

// `text` with each `from` in it made `to`.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Every option that the page sets with a control of its own, named by that control where a line
// names it as the command line writes it (--lf, --encoding=E, --encoding).
void nameTheControls(std::string& text) {
    for (const OptionRow& row : optionTable) {
        if (row.pageControl.empty()) continue;
        const std::string option = "--" + std::string(row.longName);
        for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
            std::size_t end = at + option.size();
            if (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) continue;
            if (end < text.size() && text[end] == '=') {
                ++end;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
            }
            // "the --key text" is the control's text, not "the the Key field text".
            const bool afterThe = at >= 4 && text.compare(at - 4, 4, "the ") == 0 && row.pageControl.starts_with("the ");
            if (afterThe) at -= 4;
            text.replace(at, end - at, row.pageControl);
        }
    }
}

// Each block list's file in `text` by the list's own name: after --block, where the naming options
// are given back, the list and its control ("taken.txt of the Block list control"); alone, as
// the list's own lines name it.
void nameTheBlockLists(std::string& text, std::span<const ListNames> blocks) {
    for (const ListNames& block : blocks) {
        const std::string working = quotedName(block.working);
        const std::string own = quotedName(block.own);
        replaceAll(text, "--block " + working, own + " of " + control(OptionKey::block));
        replaceAll(text, working, own);
    }
}

}  // namespace

std::string inPageWords(std::string_view line, ListNames list, std::span<const ListNames> blocks) {
    std::string text(line);
    nameTheBlockLists(text, blocks);
    // The advice the list's loader gives, as the page's controls take it.
    replaceAll(text, "--lf reads each such line as a word", "tick " + control(OptionKey::lf) + " to read each such line as a word");
    replaceAll(text, "name its encoding with --encoding=cp437, latin1 or cp1252",
               "choose its encoding, cp437, latin1 or cp1252, in " + control(OptionKey::encoding));
    // The list's hint names the encoding that reads it.
    for (const char* encoding : {"latin1", "cp1252"}) {
        replaceAll(text, std::string(": --encoding=") + encoding + " reads them so",
                   std::string(": choose ") + encoding + " in " + control(OptionKey::encoding) + " to read them so");
    }
    nameTheControls(text);
    if (list.own != list.working && !list.working.empty()) {
        const std::string working = quotedName(list.working) + ": ";
        const std::string prefix = "keldo: ";
        if (text.starts_with(prefix + working)) text.replace(prefix.size(), working.size(), quotedName(list.own) + ": ");
    }
    return text;
}

}  // namespace keldo
