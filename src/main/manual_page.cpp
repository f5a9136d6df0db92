#include "main/manual_page.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/program_place.h"
#include "base/quoted.h"

namespace keldo {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The texts between the colons of `list`, the empty ones too.
std::vector<std::string> elementsOf(std::string_view list) {
    std::vector<std::string> elements;
    for (std::size_t at = 0;;) {
        const std::size_t colon = list.find(':', at);
        elements.emplace_back(list.substr(at, colon - at));
        if (colon == std::string_view::npos) return elements;
        at = colon + 1;
    }
}

// The folders man-db's man searches when it is told none: the system's, and those it takes from
// each folder of PATH named from the root (for /opt/x/bin: /opt/x/man, /opt/x/bin/man,
// /opt/x/share/man and /opt/x/bin/share/man).
void addDefaultFolders(std::vector<std::string>& folders) {
    for (const char* system : {"/usr/share/man", "/usr/local/share/man", "/usr/local/man", "/usr/man"}) {
        folders.emplace_back(system);
    }
    const char* path = std::getenv("PATH");
    for (const std::string& element : elementsOf(path != nullptr ? path : "")) {
        if (!element.starts_with('/') || element.ends_with('/')) continue;
        const std::string above = element.substr(0, element.rfind('/'));
        for (const std::string& folder : {above + "/man", element + "/man", above + "/share/man", element + "/share/man"}) {
            folders.push_back(folder);
        }
    }
}

// The folders man searches for a page: those MANPATH names, where an empty one (a colon at an end,
// or two together) stands for the default ones; the default ones when MANPATH is unset or empty.
std::vector<std::string> searchedFolders() {
    std::vector<std::string> folders;
    const char* manPath = std::getenv("MANPATH");
    if (manPath == nullptr || *manPath == '\0') {
        addDefaultFolders(folders);
        return folders;
    }
    bool defaultsAdded = false;
    for (const std::string& element : elementsOf(manPath)) {
        if (!element.empty()) {
            folders.push_back(element);
        } else if (!defaultsAdded) {
            addDefaultFolders(folders);
            defaultsAdded = true;
        }
    }
    return folders;
}

bool searchedByMan(const std::string& manFolder) {
    const std::string resolved = resolvedPath(manFolder);
    for (const std::string& folder : searchedFolders()) {
        if (resolvedPath(folder) == resolved) return true;
    }
    return false;
}

}  // namespace

std::string manualCommand() {
    const std::string folder = programFolder();
    if (folder.empty()) return "man keldo";
    const std::string installed = folder + "/../share/man";
    for (const char* name : {"/man1/keldo.1", "/man1/keldo.1.gz"}) {
        const std::string page = resolvedPath(installed + name);
        if (page.empty() || !isRegularFile(page)) continue;
        return searchedByMan(installed) ? "man keldo" : "man " + quotedName(page);
    }
    const std::string beside = resolvedPath(folder + "/keldo.1");
    if (!beside.empty() && isRegularFile(beside)) return "man " + quotedName(beside);
    return "man keldo";
}

}  // namespace keldo
