// Where --help says the man page is: found from the program's own place, as its sample list is,
// and named as "man keldo" only where man would find it by that name. The program is laid out in
// a scratch folder as each kind of install lays it out, and run with the PATH and MANPATH a user
// might have.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "run/options.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

// Puts the program under test at `place`: a hard link where the file system allows one, else a
// copy. Either is a program file of its own there, as an install makes.
void placeProgram(const fs::path& place) {
    fs::create_directories(place.parent_path());
    std::error_code linked;
    fs::create_hard_link(test::keldoProgram(), place, linked);
    if (linked) fs::copy_file(test::keldoProgram(), place);
}

void placePage(const fs::path& page) {
    fs::create_directories(page.parent_path());
    test::writeFile(page, ".TH KELDO 1\n");
}

// man and the page's path, as the shell reads it back.
std::string manOf(const fs::path& page) { return "man " + quotedName(fs::canonical(page).string()); }

TEST(ManualPlace, TheHelpNamesTheManPageAsManFindsIt) {
    test::ScratchDir scratch;
    // The build folder: the page configured beside the program.
    const fs::path build = scratch / "build";
    placeProgram(build / "keldo");
    placePage(build / "keldo.1");
    // make install and the tarball: bin/ and share/man/man1/ under one folder, here with a blank
    // in its name.
    const fs::path prefix = scratch / "my prefix";
    placeProgram(prefix / "bin/keldo");
    placePage(prefix / "share/man/man1/keldo.1");
    // The Debian package's page is compressed.
    const fs::path debian = scratch / "root/usr";
    placeProgram(debian / "bin/keldo");
    placePage(debian / "share/man/man1/keldo.1.gz");
    // A link to the installed program from a folder on PATH, as the README links the tarball's.
    fs::create_directory(scratch / "links");
    fs::create_symlink(prefix / "bin/keldo", scratch / "links/keldo");
    // The program without a page.
    placeProgram(scratch / "alone/keldo");

    const std::string system = "/usr/bin:/bin";
    struct Case {
        const char* name;
        fs::path program;
        std::string path;                    // PATH
        std::optional<std::string> manPath;  // MANPATH, unset when empty
        std::string command;                 // what --help says shows the page
    };
    const Case cases[] = {
        {"the build folder", build / "keldo", system, std::nullopt, manOf(build / "keldo.1")},
        {"the build folder, on PATH", build / "keldo", build.string() + ":" + system, std::nullopt,
         manOf(build / "keldo.1")},
        {"a prefix man does not search", prefix / "bin/keldo", system, std::nullopt,
         manOf(prefix / "share/man/man1/keldo.1")},
        {"a prefix whose bin is on PATH, which man searches beside it", prefix / "bin/keldo",
         (prefix / "bin").string() + ":" + system, std::nullopt, "man keldo"},
        {"a prefix on MANPATH", prefix / "bin/keldo", system, (prefix / "share/man").string(), "man keldo"},
        {"a prefix among others on MANPATH", prefix / "bin/keldo", system,
         "/usr/share/man:" + (prefix / "share/man").string() + ":/usr/local/share/man", "man keldo"},
        {"a MANPATH that leaves the prefix out, its bin on PATH", prefix / "bin/keldo",
         (prefix / "bin").string() + ":" + system, std::string("/usr/share/man"), manOf(prefix / "share/man/man1/keldo.1")},
        {"a MANPATH whose empty part stands for the default, its bin on PATH", prefix / "bin/keldo",
         (prefix / "bin").string() + ":" + system, std::string("/usr/share/man:"), "man keldo"},
        {"an empty MANPATH, which is the default", prefix / "bin/keldo", (prefix / "bin").string() + ":" + system,
         std::string(), "man keldo"},
        {"a link to the program from a folder on PATH", scratch / "links/keldo", (scratch / "links").string() + ":" + system,
         std::nullopt, manOf(prefix / "share/man/man1/keldo.1")},
        {"the compressed page of the Debian package", debian / "bin/keldo", system, std::nullopt,
         manOf(debian / "share/man/man1/keldo.1.gz")},
        {"the compressed page of the Debian package, on MANPATH", debian / "bin/keldo", system,
         (debian / "share/man").string(), "man keldo"},
        {"no page", scratch / "alone/keldo", system, std::nullopt, "man keldo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"-u", "MANPATH", "PATH=" + c.path};
        if (c.manPath) arguments.push_back("MANPATH=" + *c.manPath);
        arguments.insert(arguments.end(), {c.program.string(), "--help"});
        const test::ProgramResult result = test::runProgram("env", scratch.path(), arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output, usageText(c.command));
    }
}

}  // namespace
}  // namespace keldo
