/*
 * Gives a test a folder of its own under the system's temporary folder and small helpers to write,
 * read and list files. A ScratchDir creates the folder when made and removes it with its content
 * when destroyed; its write and read pass names relative to that folder on to writeFile and
 * readFile.
 */
#include "support/scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace keldo::test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keldo-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // Errors are dropped, as a destructor must not throw. Each folder gets its permissions before
    // the iterator steps into it.
    std::error_code ignored;
    // Tests may leave read-only files and folders behind: make them writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(std::string_view name, std::string_view bytes) const { writeFile(path_ / name, bytes); }

std::string ScratchDir::read(std::string_view name) const { return readFile(path_ / name); }

// A file that can't be opened reads as an empty string, without an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> filesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory order is unspecified; sorting lets tests compare the list directly.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace keldo::test
