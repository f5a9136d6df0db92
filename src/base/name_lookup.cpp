#include "base/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/quoted.h"
#include "base/run_error.h"

namespace keldo {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A folder, or a link that leads to one.
bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// What a listing of a folder found for one part.
struct CaseMatch {
    bool listed = false;              // the folder's entries could be read
    int count = 0;                    // entries equal to the part ignoring case, the exact one aside
    bool others = false;              // some such entry was passed over for not being a folder
    std::optional<std::string> name;  // the entry, when there is exactly one
};

// The entries of the folder `folderPath` (ending in a separator, or empty for the current folder)
// whose names equal `part` ignoring case, other than `part` itself; only folders among them when
// `foldersOnly`.
CaseMatch caseMatches(const std::string& folderPath, std::string_view part, bool foldersOnly) {
    CaseMatch match;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(folderPath.empty() ? "." : folderPath.c_str()),
                                               ::closedir);
    if (!folder) return match;
    match.listed = true;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName == part || !equalsIgnoringCase(entryName, part)) continue;
        if (foldersOnly && !isFolder(folderPath + std::string(entryName))) {
            match.others = true;
            continue;
        }
        ++match.count;
        match.name = std::string(entryName);
    }
    if (match.count != 1) match.name.reset();
    return match;
}

struct Part {
    std::size_t begin;
    std::size_t end;
};

std::vector<Part> partsOf(std::string_view name) {
    std::vector<Part> parts;
    std::size_t at = 0;
    while (at < name.size()) {
        if (isSeparator(name[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        parts.push_back({at, end});
        at = end;
    }
    return parts;
}

[[noreturn]] void folderNotFound(NameUse use, bool notAFolder, std::string_view shownAs, const std::string& what) {
    const ErrorNumber number = use == NameUse::writing ? error::pathNotFound
                               : notAFolder            ? error::pathFileAccessError
                                                       : error::fileNotFound;
    fatalError(number, quotedName(shownAs) + ": " + what);
}

// The command that makes the folder `folder` (as written, either separator) and those it lies in.
std::string makeFolderCommand(std::string_view folder) {
    std::string path(folder);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return "mkdir -p " + quotedName(path);
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpperCase(a[i]) != asciiUpperCase(b[i])) return false;
    }
    return true;
}

std::string lookUpName(std::string_view name, NameUse use, std::string_view shownAs) {
    if (shownAs.size() != name.size()) shownAs = name;
    const std::vector<Part> parts = partsOf(name);
    const bool endsInFolder = parts.empty() || parts.back().end < name.size();
    const std::size_t folderParts = endsInFolder ? parts.size() : parts.size() - 1;

    // The folders found so far, each followed by a slash.
    std::string path = !name.empty() && isSeparator(name.front()) ? "/" : "";
    for (std::size_t i = 0; i < folderParts; ++i) {
        const std::string_view part = name.substr(parts[i].begin, parts[i].end - parts[i].begin);
        const std::string asWritten = path + std::string(part);
        if (part == "." || part == ".." || isFolder(asWritten)) {
            path = asWritten + '/';
            continue;
        }
        const CaseMatch match = caseMatches(path, part, true);
        if (!match.listed) {
            path = asWritten + '/';
            continue;
        }
        if (match.name) {
            path += *match.name + '/';
            continue;
        }
        const std::string_view written = shownAs.substr(0, parts[i].end);
        const std::string folder = quoted(written);
        if (match.count > 1) {
            folderNotFound(use, false, shownAs,
                           "several folders match " + folder + " ignoring case; write it in the case of the one you mean");
        }
        if (match.others || exists(asWritten)) {
            folderNotFound(use, true, shownAs,
                           folder + " is not a folder" + (use == NameUse::writing ? "; choose another name" : ""));
        }
        folderNotFound(use, false, shownAs,
                       "no such folder " + folder +
                           (use == NameUse::writing
                                ? "; make it first: " + makeFolderCommand(shownAs.substr(0, parts[folderParts - 1].end))
                                : ""));
    }
    if (endsInFolder) return path.empty() ? std::string(name) : path;

    const std::string_view part = name.substr(parts.back().begin);
    const std::string asWritten = path + std::string(part);
    if (part == "." || part == ".." || exists(asWritten)) return asWritten;
    const CaseMatch match = caseMatches(path, part, false);
    return match.name ? path + *match.name : asWritten;
}

}  // namespace keldo
