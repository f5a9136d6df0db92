// A fresh folder under the system's temporary directory, removed with everything in it when the
// test is done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::test {

class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `bytes` to the file `name` in the folder, replacing it.
    void write(std::string_view name, std::string_view bytes) const;
    // The whole content of the file `name`; empty when it does not exist.
    std::string read(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The files under `folder` (everything but folders), by their paths relative to it, sorted.
std::vector<std::string> filesUnder(const std::filesystem::path& folder);

}  // namespace keldo::test
