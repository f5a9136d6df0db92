/*
 * Turns short text entries into files, folders and links under a root, and reads such a tree back
 * as sorted strings a test can compare. Both directions share the read-only mark. They are not
 * exact mirrors: a hard link is read back as an ordinary file with its bytes.
 */
#include "support/disk_layout.h"

#include <sys/stat.h>

#include <algorithm>

#include "support/scratch_dir.h"

namespace keldo::test {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view readOnlyMark = " (read-only)";

}  // namespace

void layOut(const fs::path& root, const std::vector<std::string_view>& entries) {
    for (const std::string_view entry : entries) {
        // The forms are tried in this order, so a file's bytes may neither end in "/" nor contain
        // "->" or "=>".
        if (entry.ends_with('/')) {
            fs::create_directories(root / entry);
        } else if (const std::size_t link = entry.find("->"); link != std::string_view::npos) {
            // The target is stored as written, not joined to `root`, and need not exist.
            fs::create_symlink(entry.substr(link + 2), root / entry.substr(0, link));
        } else if (const std::size_t hard = entry.find("=>"); hard != std::string_view::npos) {
            fs::create_hard_link(root / entry.substr(hard + 2), root / entry.substr(0, hard));
        } else {
            // The first "=" divides: "a=b=c" makes file a with bytes b=c, and a bare "a" an empty
            // file.
            const std::size_t is = entry.find('=');
            const fs::path file = root / entry.substr(0, is);
            std::string_view bytes = is == std::string_view::npos ? std::string_view() : entry.substr(is + 1);
            const bool readOnly = bytes.ends_with(readOnlyMark);
            if (readOnly) bytes.remove_suffix(readOnlyMark.size());
            writeFile(file, bytes);
            if (readOnly) fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
    }
}

std::vector<std::string> layoutOf(const fs::path& root, std::string_view shownAsLog) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        // Asked first, because is_directory follows links and would show a link to a folder as a
        // folder.
        if (entry.is_symlink()) {
            entries.push_back(name + "->" + fs::read_symlink(entry.path()).string());
        } else if (entry.is_directory()) {
            entries.push_back(name + "/");
        } else {
            const std::string bytes = readFile(entry.path());
            struct stat status {};
            const bool readOnly = ::stat(entry.path().c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0;
            entries.push_back(name + "=" + (!shownAsLog.empty() && bytes == shownAsLog ? std::string("LOG") : bytes) +
                              (readOnly ? std::string(readOnlyMark) : std::string()));
        }
    }
    // Directory iteration has no specified order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace keldo::test
