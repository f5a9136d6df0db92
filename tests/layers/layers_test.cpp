// The layers as the source tree holds them: what the build cannot see (a folder including a frame
// it happens to link, a cycle of includes inside one folder, a platform named outside its
// platform folder) checked on the files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path sourceRoot = fs::path(KELDO_SOURCE_DIR) / "src";

// The frames: the terminal program, the page and the module. Nothing includes them.
const std::set<std::string> frames = {"main", "web", "jsmodule"};
// The folders inside a layer that the build chooses for its platform.
const std::set<std::string> platformFolders = {"linux", "web"};

struct SourceFile {
    fs::path path;                      // relative to src/
    std::string folder;                 // the layer: its first part
    std::string unit;                   // folder/sub/name without the extension
    std::vector<std::string> includes;  // the quoted includes, as written
    std::vector<std::string> systemIncludes;  // the <...> includes
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<SourceFile> sourceFiles() {
    static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    static const std::regex systemInclude(R"re(^\s*#\s*include\s+<([^>]+)>)re");
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".inc")) continue;
        SourceFile file;
        file.path = fs::relative(entry.path(), sourceRoot);
        file.folder = file.path.begin()->string();
        file.unit = (file.path.parent_path() / file.path.stem()).generic_string();
        std::istringstream lines(readAll(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, include)) file.includes.push_back(match[1]);
            if (std::regex_search(line, match, systemInclude)) file.systemIncludes.push_back(match[1]);
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::string unitOf(const std::string& include) {
    const fs::path path(include);
    return (path.parent_path() / path.stem()).generic_string();
}

TEST(Layers, NoFolderIncludesAFrame) {
    for (const SourceFile& file : sourceFiles()) {
        for (const std::string& include : file.includes) {
            const std::string folder = fs::path(include).begin()->string();
            if (frames.count(folder) != 0 && folder != file.folder) {
                ADD_FAILURE() << file.path << " includes the frame " << include;
            }
        }
    }
}

// The page and the module are compiled from every folder but the terminal program's and the
// Linux platform folders: none of those files uses the C++ streams or locales, which would bring
// the locale facets into what the page downloads (about 40 KB gzipped).
TEST(Layers, WhatThePageCompilesUsesNoStreams) {
    const std::set<std::string> streams = {"fstream", "iostream", "istream", "ostream", "sstream", "iomanip", "locale", "regex"};
    for (const SourceFile& file : sourceFiles()) {
        if (file.folder == "main") continue;
        const auto parts = std::vector<fs::path>(file.path.begin(), file.path.end());
        if (std::find(parts.begin(), parts.end(), fs::path("linux")) != parts.end()) continue;
        for (const std::string& include : file.systemIncludes) {
            if (streams.count(include) != 0) ADD_FAILURE() << file.path << " includes <" << include << ">";
        }
    }
}

// Inside a folder, the units (a header and its source) include each other in one direction only:
// a reader can read them from the bottom up.
TEST(Layers, NoIncludeRunsBackUpInsideAFolder) {
    std::map<std::string, std::set<std::string>> edges;
    for (const SourceFile& file : sourceFiles()) {
        for (const std::string& include : file.includes) {
            if (fs::path(include).begin()->string() != file.folder) continue;
            const std::string target = unitOf(include);
            if (target != file.unit) edges[file.unit].insert(target);
        }
    }
    // A depth-first walk: a unit met again while it is still being walked closes a cycle.
    std::map<std::string, int> state;  // 1: being walked, 2: done
    std::vector<std::string> path;
    const auto walk = [&](const auto& self, const std::string& unit) -> void {
        state[unit] = 1;
        path.push_back(unit);
        for (const std::string& next : edges[unit]) {
            if (state[next] == 1) {
                std::string cycle;
                for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) cycle += *at + " -> ";
                ADD_FAILURE() << "includes run back up: " << cycle << next;
            } else if (state[next] == 0) {
                self(self, next);
            }
        }
        path.pop_back();
        state[unit] = 2;
    };
    for (const auto& [unit, targets] : edges) {
        if (state[unit] == 0) walk(walk, unit);
    }
}

// A platform is a folder: the layers' own files and build files name none. The frames and
// src/CMakeLists.txt, which picks the frames and the platform folders, may.
TEST(Layers, OnlyPlatformFoldersAndFramesNameAPlatform) {
    static const std::regex platform(R"(\b(EMSCRIPTEN|__EMSCRIPTEN__|__linux__|__linux|_WIN32|__APPLE__|__unix__)\b)");
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), sourceRoot);
        if (relative == "CMakeLists.txt") continue;
        const std::string folder = relative.begin()->string();
        if (frames.count(folder) != 0) continue;
        const bool inPlatformFolder = std::any_of(std::next(relative.begin()), relative.end(), [](const fs::path& part) {
            return platformFolders.count(part.string()) != 0;
        });
        if (inPlatformFolder) continue;
        std::smatch match;
        const std::string text = readAll(entry.path());
        if (std::regex_search(text, match, platform)) ADD_FAILURE() << relative << " names the platform " << match[1];
    }
}

// A platform folder's headers are included by its own layer's platform folders and by the frames
// alone: the rest of a layer builds on every platform.
TEST(Layers, OnlyPlatformFoldersAndFramesIncludeAPlatformFolder) {
    for (const SourceFile& file : sourceFiles()) {
        if (frames.count(file.folder) != 0) continue;
        const bool fileInPlatformFolder = std::any_of(std::next(file.path.begin()), file.path.end(),
                                                      [](const fs::path& part) { return platformFolders.count(part.string()) != 0; });
        if (fileInPlatformFolder) continue;
        for (const std::string& include : file.includes) {
            const fs::path path(include);
            const bool intoPlatformFolder = std::any_of(std::next(path.begin()), path.end(), [](const fs::path& part) {
                return platformFolders.count(part.string()) != 0;
            });
            if (intoPlatformFolder) ADD_FAILURE() << file.path << " includes the platform's " << include;
        }
    }
}

// Each folder is a library of its own, made by keldo_layer in src/CMakeLists.txt.
TEST(Layers, EachFolderIsALibrary) {
    const std::string build = readAll(sourceRoot / "CMakeLists.txt");
    for (const auto& entry : fs::directory_iterator(sourceRoot)) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string();
        EXPECT_NE(build.find("keldo_layer(" + folder + ")"), std::string::npos) << folder << " is no layer";
        EXPECT_TRUE(fs::exists(entry.path() / "CMakeLists.txt")) << folder << " has no CMakeLists.txt";
    }
}

}  // namespace
