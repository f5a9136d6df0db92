#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_lookup.h"
#include "base/run_error.h"
#include "support/disk_layout.h"
#include "support/scratch_dir.h"

namespace keldo {

namespace {

namespace fs = std::filesystem;

// The path a name comes to, or the run error and its detail line; looked up in a fresh folder
// laid out for the case, made the current one.
struct Found {
    std::string path;
    int error = 0;
    std::string detail;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& found) {
    if (found.error == 0) return out << "path \"" << found.path << "\"";
    return out << "error " << found.error << " \"" << found.detail << "\"";
}

Found path(std::string_view path) { return {std::string(path), 0, {}}; }
Found failure(int error, std::string_view detail) { return {{}, error, std::string(detail)}; }

struct Case {
    std::vector<std::string_view> disk;
    std::string_view name;     // as formed: upper case
    std::string_view shownAs;  // as the user wrote it
    NameUse use;
    Found found;
};

constexpr NameUse reading = NameUse::reading;
constexpr NameUse writing = NameUse::writing;

TEST(NameLookup, FindsWhatTheNameMeansOrSaysWhichFolderIsMissing) {
    const Case cases[] = {
        // The parts of the path as the file system holds them; the file part as written when nothing
        // has its name.
        {{"sub/"}, "SUB/OUT.TXT", "sub/out.txt", writing, path("sub/OUT.TXT")},
        {{"sub/", "sub/Out.txt=x"}, "SUB/OUT.TXT", "sub/out.txt", writing, path("sub/Out.txt")},
        {{"SUB/", "sub/"}, "SUB/OUT.TXT", "sub/out.txt", writing, path("SUB/OUT.TXT")},
        {{"Sub/", "sub=file"}, "SUB/X", "sub/x", writing, path("Sub/X")},
        {{"out.txt=x", "Out.txt=y"}, "OUT.TXT", "out.txt", writing, path("OUT.TXT")},
        {{}, "NEW.TXT", "new.txt", writing, path("NEW.TXT")},
        // Separators: either kind, repeated, leading (the root), trailing (the name is a folder).
        {{"a/", "a/b/"}, "A\\B\\X", "a\\b\\x", writing, path("a/b/X")},
        {{"a/"}, "A//\\X", "a//\\x", writing, path("a/X")},
        {{"a/"}, "A\\", "a\\", writing, path("a/")},
        {{}, "/", "/", writing, path("/")},
        {{}, "\\DEV\\NULL", "\\dev\\null", writing, path("/dev/null")},
        // "." and ".." stand as they are; the folders after them are looked up where they lead.
        {{"a/", "a/b/"}, ".\\A\\..\\A\\B\\X", ".\\a\\..\\a\\b\\x", writing, path("./a/../a/b/X")},
        {{}, ".", ".", writing, path(".")},
        {{"a/"}, "A/..", "a/..", writing, path("a/..")},
        // A folder that cannot be found: reading and writing give their own errors.
        {{}, "NO/X", "no/x", writing, failure(error::pathNotFound, "no/x: no such folder 'no'; make it first: mkdir -p no")},
        {{}, "NO/X", "no/x", reading, failure(error::fileNotFound, "no/x: no such folder 'no'")},
        {{"a/"}, "A/B/C/X", "a/b/c/x", reading, failure(error::fileNotFound, "a/b/c/x: no such folder 'a/b'")},
        {{"Sub/", "sub/"}, "SUB/X", "sub/x", writing,
         failure(error::pathNotFound, "sub/x: several folders match 'sub' ignoring case; write it in the case of the one you mean")},
        {{"Sub/", "sub/"}, "SUB/X", "sub/x", reading,
         failure(error::fileNotFound, "sub/x: several folders match 'sub' ignoring case; write it in the case of the one you mean")},
        {{"plain=x"}, "PLAIN/X", "plain/x", writing, failure(error::pathNotFound, "plain/x: 'plain' is not a folder; choose another name")},
        {{"plain=x"}, "PLAIN/X", "plain/x", reading,
         failure(error::pathFileAccessError, "plain/x: 'plain' is not a folder")},
        {{"PLAIN=x"}, "PLAIN/X", "plain/x", reading,
         failure(error::pathFileAccessError, "plain/x: 'plain' is not a folder")},
        // The folders to make, as a shell takes them: either separator, and a name with blanks.
        {{}, "A\\B\\X", "a\\b\\x", writing, failure(error::pathNotFound, "'a\\b\\x': no such folder 'a'; make it first: mkdir -p a/b")},
        {{}, "MY PICKS/X", "my picks/x", writing,
         failure(error::pathNotFound, "'my picks/x': no such folder 'my picks'; make it first: mkdir -p 'my picks'")},
        // Without the name as written, the detail shows the name as formed.
        {{}, "NO/X", "", writing, failure(error::pathNotFound, "NO/X: no such folder 'NO'; make it first: mkdir -p NO")},
    };
    const fs::path home = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name \"" << c.name << "\", "
                                        << (c.use == reading ? "reading" : "writing"));
        const test::ScratchDir disk;
        test::layOut(disk.path(), c.disk);
        fs::current_path(disk.path());
        Found found;
        try {
            found.path = lookUpName(c.name, c.use, c.shownAs);
        } catch (const RunError& failure) {
            found.error = failure.number;
            found.detail = failure.detail;
        }
        fs::current_path(home);
        EXPECT_EQ(found, c.found);
    }
}

TEST(NameLookup, CaseIsIgnoredForTheLettersAToZAlone) {
    EXPECT_TRUE(equalsIgnoringCase("Keldo.Dat", "KELDO.DAT"));
    EXPECT_TRUE(equalsIgnoringCase("", ""));
    EXPECT_FALSE(equalsIgnoringCase("KELDO.DAT", "KELDO.DA"));
    EXPECT_FALSE(equalsIgnoringCase("@[`{", "`{@["));          // the bytes beside the letters
    EXPECT_FALSE(equalsIgnoringCase("\xC3\xA9", "\xC3\x89"));  // é and É in UTF-8 are other bytes
}

}  // namespace
}  // namespace keldo
