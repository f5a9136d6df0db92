// The Debian package and the tarball of this build (made by the package-build test before these
// run), each unpacked into a scratch folder as a user or dpkg would: the files they hold, the
// program they hold run from where it was unpacked, and lintian's verdict on the package.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

// Both paths come from macros that the build has to define. The files found in the package and the
// tarball are compared with their originals under sourceTree.
const fs::path packages = KELDO_PACKAGES;
const fs::path sourceTree = KELDO_SOURCE_DIR;
// Given to the outside tools only; the runs of the unpacked program leave the argument out and
// take runProgram's default.
constexpr std::chrono::seconds toolTime{120};

// Standard output of `program` run with `arguments`, which must succeed.
std::string outputOf(const fs::path& program, const std::vector<std::string>& arguments) {
    // The tool runs in a new folder of its own, so a file named in `arguments` has to be given by
    // its full path.
    const test::ScratchDir scratch;
    const test::ProgramResult result = test::runProgram(program, scratch.path(), arguments, "", {}, toolTime);
    // An ASSERT cannot stand in a function that returns a value, so after a failed tool the test
    // goes on with whatever output there was.
    EXPECT_EQ(result.exitCode, 0) << program << ": " << result.errors;
    return result.output;
}

// Takes off one line end at most, so "amd64\n" becomes "amd64". Empty text is returned as it is,
// since back() needs at least one character.
std::string withoutLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The architecture is asked of dpkg, so the expected file name follows the machine: where dpkg
// prints amd64 it ends in "_amd64.deb". KELDO_VERSION has to be a string literal, because it is
// joined to its neighbours at compile time.
fs::path debianPackage() {
    return packages / ("keldo_" KELDO_VERSION "_" + withoutLineEnd(outputOf("dpkg", {"--print-architecture"})) + ".deb");
}

// The package's program, unpacked into `root`.
fs::path unpackedDebianProgram(const test::ScratchDir& root) {
    outputOf("dpkg-deb", {"-x", debianPackage().string(), root.path().string()});
    return root / "usr/bin/keldo";
}

// The shared libraries `program` names in its dynamic section.
std::vector<std::string> neededLibraries(const fs::path& program) {
    const std::string dynamic = outputOf("readelf", {"--dynamic", program.string()});
    std::vector<std::string> needed;
    for (std::size_t at = dynamic.find("Shared library: ["); at != std::string::npos;
         at = dynamic.find("Shared library: [", at + 1)) {
        const std::size_t from = at + std::string_view("Shared library: [").size();
        needed.push_back(dynamic.substr(from, dynamic.find(']', from) - from));
    }
    return needed;
}

// `program` needs the C library alone, which every Linux system of its processor has.
void expectNeedsOnlyTheCLibrary(const fs::path& program) {
    for (const std::string& library : neededLibraries(program)) {
        EXPECT_TRUE(library.starts_with("libc.so") || library.starts_with("libm.so") ||
                    library.starts_with("ld-linux"))
            << program << ": " << library << " is not the C library";
    }
}

// The entries of a Depends field `depends`, each as "package (>= version)".
std::vector<std::string> entriesOf(std::string depends) {
    depends = withoutLineEnd(depends);
    std::vector<std::string> entries;
    for (std::size_t at = 0; at < depends.size();) {
        const std::size_t comma = std::min(depends.find(", ", at), depends.size());
        entries.push_back(depends.substr(at, comma - at));
        at = comma + 2;
    }
    return entries;
}

// With -c gzip writes to standard output and leaves the packed file in place. It also verifies the
// stored checksum, so a damaged file fails in outputOf.
std::string gunzipped(const fs::path& file) { return outputOf("gzip", {"-dc", file.string()}); }

// The line a run in an empty folder writes on standard error when the program's sample list is
// `sample`.
std::string missingListLine(const fs::path& folder, const fs::path& sample) {
    // Links in both paths are resolved before the comparison. canonical throws when a path does
    // not exist, so the sample list must already be unpacked when this is called.
    const std::string named = quotedName(fs::canonical(sample).string());
    return "keldo: KELDO.DAT: no word list in " + fs::canonical(folder).string() + "; copy the sample list " + named +
           " here, or run keldo --list " + named + "\n";
}

// The line of --help that names the man page, the program run with only the system's folders on
// PATH, and with `manPath` as MANPATH (unset when empty).
std::string manualLine(const fs::path& program, const std::string& manPath) {
    std::vector<std::string> arguments{"-u", "MANPATH", "PATH=/usr/bin:/bin"};
    if (!manPath.empty()) arguments.push_back("MANPATH=" + manPath);
    arguments.insert(arguments.end(), {program.string(), "--help"});
    const std::string help = outputOf("env", arguments);
    const std::size_t at = help.find("\nFull documentation: ");
    return at == std::string::npos ? std::string() : help.substr(at + 1, help.find('\n', at + 1) - at - 1);
}

// The program `program` unpacked with its sample list `sample` and its man page `page`: its
// version, three aliases from the sample list, in a folder without a list the line that names the
// sample list, and the man page --help names.
void expectRunsWhereItIs(const fs::path& program, const fs::path& sample, const fs::path& page) {
    SCOPED_TRACE(program);
    const test::ScratchDir empty;
    const test::ProgramResult version = test::runProgram(program, empty.path(), {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.errors;
    EXPECT_EQ(version.output.substr(0, version.output.find('\n') + 1), "keldo " KELDO_VERSION "\n");

    const test::ProgramResult aliases = test::runProgram(program, empty.path(), {"-n", "3", "--list", sample.string()});
    EXPECT_EQ(aliases.exitCode, 0) << aliases.errors;
    int lines = 0;
    for (const char c : aliases.output) lines += c == '\n';
    EXPECT_EQ(lines, 3) << aliases.output;

    const test::ProgramResult missing = test::runProgram(program, empty.path(), {});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errors, missingListLine(empty.path(), sample));

    // By its path where man does not search, as man keldo where MANPATH names its folder.
    EXPECT_EQ(manualLine(program, ""), "Full documentation: man " + quotedName(fs::canonical(page).string()));
    EXPECT_EQ(manualLine(program, page.parent_path().parent_path().string()), "Full documentation: man keldo");
}

TEST(DebianPackage, HoldsTheProgramItsFilesAndItsDocumentsCompressedAsDebianAsks) {
    const fs::path package = debianPackage();
    // Without the package each later step would fail as well, so the test stops here with one
    // clear message.
    ASSERT_TRUE(fs::is_regular_file(package)) << package;
    test::ScratchDir root;
    outputOf("dpkg-deb", {"-x", package.string(), root.path().string()});

    // The whole list is compared, so an extra file fails as surely as a missing one. A file newly
    // added to the package needs its entry here, in the order filesUnder gives.
    EXPECT_EQ(test::filesUnder(root.path()),
              (std::vector<std::string>{"usr/bin/keldo", "usr/share/bash-completion/completions/keldo",
                                        "usr/share/doc/keldo/changelog.gz", "usr/share/doc/keldo/copyright",
                                        "usr/share/keldo/KELDO.DAT", "usr/share/man/man1/keldo.1.gz"}));
    EXPECT_EQ(test::readFile(root / "usr/share/keldo/KELDO.DAT"), test::readFile(sourceTree / "data/KELDO.DAT"));
    EXPECT_EQ(test::readFile(root / "usr/share/bash-completion/completions/keldo"),
              test::readFile(sourceTree / "doc/keldo.bash-completion"));
    // Compared after unpacking, and with the page KELDO_MAN_PAGE names instead of a path under
    // sourceTree.
    EXPECT_EQ(gunzipped(root / "usr/share/man/man1/keldo.1.gz"), test::readFile(KELDO_MAN_PAGE));

    // gzip -9n: best compression, and neither the file's name nor its time, so that the same tree
    // gives the same package.
    for (const char* compressed : {"usr/share/man/man1/keldo.1.gz", "usr/share/doc/keldo/changelog.gz"}) {
        SCOPED_TRACE(compressed);
        const std::string bytes = test::readFile(root / compressed);
        // A gzip header takes ten bytes; stopping on a shorter file keeps the indexes below, up to
        // 8, within the string.
        ASSERT_GE(bytes.size(), 10u);
        // The two bytes that mark a gzip file, then the method, 8 for deflate.
        EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08");
        // Bit 3 of the flag byte says that the original file name follows the header.
        EXPECT_EQ(bytes[3] & 0x08, 0) << "a file name is stored";
        // Bytes 4 to 7 hold the time, and zero means none. The string is built by count because a
        // literal of zero bytes would convert to an empty string.
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time is stored";
        // In a deflate stream's header the value 2 here stands for the slowest, strongest
        // compression.
        EXPECT_EQ(bytes[8], 2) << "not compressed with -9";
    }

    // The releases of NEWS.md, newest first, in Debian's form.
    const std::string changelog = gunzipped(root / "usr/share/doc/keldo/changelog.gz");
    EXPECT_EQ(changelog.substr(0, changelog.find('\n')), "keldo (" KELDO_VERSION ") unstable; urgency=medium");
    // In Debian's form a change is a line starting with two blanks and a star, and a release
    // closes with a line starting with " -- ". One of each is enough here.
    EXPECT_NE(changelog.find("\n  * "), std::string::npos) << changelog;
    EXPECT_NE(changelog.find("\n -- "), std::string::npos) << changelog;

    // Machine-readable, with the years and holders of LICENSE and every line of its text.
    const std::string copyright = test::readFile(root / "usr/share/doc/keldo/copyright");
    EXPECT_EQ(copyright.substr(0, copyright.find('\n')),
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    const std::string licence = test::readFile(sourceTree / "LICENSE");
    // The marker is 15 characters long. If it is missing, find gives the largest std::size_t, and
    // adding 15 wraps round to 14, which the next check refuses. A marker found at 20 gives 35,
    // where the years and holders begin.
    const std::size_t holders = licence.find("\nCopyright (c) ") + std::string_view("\nCopyright (c) ").size();
    ASSERT_GT(holders, std::string_view("\nCopyright (c) ").size()) << "LICENSE names no holder";
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: " + licence.substr(holders, licence.find('\n', holders) - holders) +
                             "\nLicense: Expat\n Permission is hereby granted"),
              std::string::npos)
        << copyright;
    // This is the end of the last line of the licence text. If that line ends at 1050, `at`
    // becomes 1051 after it and the loop stops before the blank line and the heading.
    const std::size_t end = licence.find("\n\nShipped from elsewhere");
    for (std::size_t at = licence.find("Permission is hereby granted"); at < end;) {
        const std::size_t lineEnd = licence.find('\n', at);
        const std::string line = licence.substr(at, lineEnd - at);
        EXPECT_NE(copyright.find("\n " + (line.empty() ? std::string(".") : line) + "\n"), std::string::npos) << line;
        at = lineEnd + 1;
    }
}

// Whatever the tree ships from elsewhere keeps its licence beside it, and LICENSE names each such
// licence by its path in the tree.
TEST(Licence, NamesEveryLicenceThatStandsBesideAFileFromElsewhere) {
    const std::string licence = test::readFile(sourceTree / "LICENSE");
    // The line ends on both sides make sure that the heading stands on a line of its own. Only the
    // text from there on counts as naming a licence.
    const std::size_t elsewhere = licence.find("\nShipped from elsewhere\n");
    ASSERT_NE(elsewhere, std::string::npos) << "LICENSE ends in no list of what comes from elsewhere";
    const std::string named = licence.substr(elsewhere);
    std::vector<std::string> licences;
    // The iterator is stepped by hand because the body has to call disable_recursion_pending on
    // it, which a range-based loop would not allow.
    for (auto entry = fs::recursive_directory_iterator(sourceTree); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        // Hidden folders and node_modules are passed over at any depth, but build only at the top
        // of the tree; a folder of that name further down is still searched.
        if (entry->is_directory() && (name.starts_with(".") || name == "node_modules" ||
                                      entry->path() == sourceTree / "build")) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file() && (name.starts_with("LICENSE") || name.starts_with("COPYING")) &&
                   entry->path() != sourceTree / "LICENSE") {
            licences.push_back(entry->path().lexically_relative(sourceTree).string());
        }
    }
    // With nothing found the loop below would check nothing and pass.
    EXPECT_FALSE(licences.empty()) << "none found: the tarball ships LICENSE.ncurses";
    for (const std::string& path : licences) {
        const std::size_t at = named.find(path);
        // The path must be followed by the end of the text or by a delimiter: "LICENSE.ncurses" is
        // not taken as named by "LICENSE.ncursesw", while a full stop ending a sentence is
        // accepted.
        const bool whole = at != std::string::npos && (at + path.size() == named.size() ||
                                                       std::string_view(" ,.;:)\n").find(named[at + path.size()]) !=
                                                           std::string_view::npos);
        EXPECT_TRUE(whole) << path << " is not named in LICENSE's last lines";
    }
}

TEST(DebianPackage, SaysWhatItIsAndNeedsWhatItsProgramIsLinkedTo) {
    const fs::path package = debianPackage();
    const std::string architecture = withoutLineEnd(outputOf("dpkg", {"--print-architecture"}));
    struct Field {
        const char* name;
        std::string value;
    };
    const Field fields[] = {
        {"Package", "keldo"}, {"Version", KELDO_VERSION}, {"Architecture", architecture},
        {"Section", "utils"}, {"Priority", "optional"},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(withoutLineEnd(outputOf("dpkg-deb", {"--field", package.string(), field.name})), field.value)
            << field.name;
    }
    // The C library, worked out by dpkg-shlibdeps from the program, and ncursesw with the terminfo
    // library, which it opens; the C++ runtime is inside it.
    const std::string depends = outputOf("dpkg-deb", {"--field", package.string(), "Depends"});
    for (const char* library : {"libc6 (>= ", "libncursesw6 (>= ", "libtinfo6 (>= "}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    }
    if (KELDO_RUNTIME_INSIDE) {
        EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;
    }
    // The bash completion it installs works with bash-completion, which a system may go without.
    EXPECT_EQ(withoutLineEnd(outputOf("dpkg-deb", {"--field", package.string(), "Recommends"})), "bash-completion");
    // A synopsis, then the long description's lines indented by one blank.
    const std::string description = outputOf("dpkg-deb", {"--field", package.string(), "Description"});
    EXPECT_EQ(description.substr(0, description.find('\n')), "random alias generator");
    EXPECT_NE(description.find("\n KELDO invents aliases."), std::string::npos) << description;
    EXPECT_NE(description.find("\n .\n"), std::string::npos) << description;
}

TEST(DebianPackage, ItsProgramRunsFromWhereItIsUnpacked) {
    test::ScratchDir root;
    expectRunsWhereItIs(unpackedDebianProgram(root), root / "usr/share/keldo/KELDO.DAT",
                        root / "usr/share/man/man1/keldo.1.gz");
}

// ncursesw is opened when the program first draws on a terminal: the loader has none of it to
// resolve at the start of a run that draws on none.
TEST(DebianPackage, ItsProgramOpensNcursesInsteadOfLinkingIt) {
    test::ScratchDir root;
    const fs::path program = unpackedDebianProgram(root);
    for (const std::string& library : neededLibraries(program)) {
        EXPECT_FALSE(library.starts_with("libncurses") || library.starts_with("libtinfo")) << library;
    }
    if (KELDO_RUNTIME_INSIDE) expectNeedsOnlyTheCLibrary(program);
}

// dpkg-shlibdeps cannot see the library the program opens, so the package names it itself: with
// the versions that dpkg-shlibdeps gives a program linked to the same calls (the console's driver,
// linked to the shared ncursesw).
TEST(DebianPackage, NamesTheNcursesVersionsThatItsCallsNeed) {
    test::ScratchDir scratch;
    fs::create_directory(scratch / "debian");
    scratch.write("debian/control", "");
    const test::ProgramResult shlibdeps =
        test::runProgram("dpkg-shlibdeps", scratch.path(), {"-O", KELDO_CONSOLE_DRIVER}, "", {}, toolTime);
    ASSERT_EQ(shlibdeps.exitCode, 0) << shlibdeps.errors;
    const std::string prefix = "shlibs:Depends=";
    ASSERT_TRUE(shlibdeps.output.starts_with(prefix)) << shlibdeps.output;
    const std::vector<std::string> depends =
        entriesOf(outputOf("dpkg-deb", {"--field", debianPackage().string(), "Depends"}));
    int curses = 0;
    for (const std::string& needed : entriesOf(shlibdeps.output.substr(prefix.size()))) {
        if (!needed.starts_with("libncursesw") && !needed.starts_with("libtinfo")) continue;
        ++curses;
        EXPECT_NE(std::find(depends.begin(), depends.end(), needed), depends.end()) << needed;
    }
    EXPECT_EQ(curses, 2) << shlibdeps.output;
}

// A cell as the emulator shows it: its character and marks, its colours and attributes.
std::string described(const test::TerminalCell& cell) {
    std::string text;
    for (const char32_t c : std::u32string(1, cell.character) + cell.marks) text += std::to_string(c) + ",";
    return text + " fg " + std::to_string(cell.foregroundIndex) + " bg " + std::to_string(cell.backgroundIndex) +
           (cell.bold ? " bold" : "") + (cell.blink ? " blink" : "") + (cell.reverse ? " reverse" : "") +
           (cell.underline ? " underline" : "");
}

// The package's program draws with the system's ncursesw, opened as it takes the terminal over,
// the same screen as the program of the build, which has ncursesw inside: cell by cell, with the
// glyphs of a UTF-8 terminal and with the line glyphs of curses' own table elsewhere.
TEST(DebianPackage, ItsProgramDrawsTheScreenOnATerminalAsTheProgramBuiltHereDoes) {
    test::ScratchDir root;
    const fs::path debianProgram = unpackedDebianProgram(root);
    for (const std::string locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE("LC_ALL=" + locale);
        std::vector<std::string> screens;
        for (const fs::path& program : {debianProgram, test::keldoProgram()}) {
            SCOPED_TRACE(program);
            test::ScratchDir dir;
            dir.write("KELDO.DAT", tenWordList);
            test::PtyOptions options;
            options.argv = {program.string()};
            options.workingDirectory = dir.path();
            options.locale = locale;
            for (const std::string& entry : test::fixedClock("12:34:56")) {
                const std::size_t equals = entry.find('=');
                options.environment.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
            }
            test::PtyTerminal terminal(options);
            ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
                return t.rowText(21).starts_with("P            ") && t.rowText(24).find("<Esc> to exit") != std::string::npos;
            })) << terminal.screenText();
            EXPECT_TRUE(terminal.altScreen());
            std::string screen;
            for (int row = 1; row <= terminal.rows(); ++row) {
                for (int column = 1; column <= terminal.columns(); ++column) {
                    screen += std::to_string(row) + "," + std::to_string(column) + ": " +
                              described(terminal.cell(row, column)) + "\n";
                }
            }
            screens.push_back(screen);
            terminal.send("\x1b");
            const auto status = terminal.waitExit(10000);
            ASSERT_TRUE(status) << "still running: " << terminal.screenText();
            EXPECT_TRUE(status->exited && status->code == 0);
            EXPECT_FALSE(terminal.altScreen());
        }
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_EQ(screens[0], screens[1]);
    }
}

// The shell's own `command -v` succeeds if it can find the name. The name becomes part of the
// shell's command line, so it has to be a plain word.
bool onPath(const std::string& name) {
    const test::ScratchDir scratch;
    return test::runProgram("sh", scratch.path(), {"-c", "command -v " + name}).exitCode == 0;
}

// A missing lintian skips the test for an ordinary user but fails it for root. Both macros return
// from the test, so lintian is not started in either case.
TEST(DebianPackage, LintianFindsNoError) {
    if (!onPath("lintian")) {
        if (::geteuid() != 0) GTEST_SKIP() << "lintian is not installed; .ci/install-packages installs it when run as root";
        FAIL() << "lintian is not installed, though .ci/install-packages installs it for root";
    }
    const test::ScratchDir scratch;
    // Only errors make the exit code non-zero; warnings are shown but do not fail the test. HOME
    // and TMPDIR point into the scratch folder, which keeps a user's own settings and temporary
    // files out of the run.
    const test::ProgramResult lint = test::runProgram(
        "lintian", scratch.path(), {"--fail-on", "error", "--display-level", ">=warning", debianPackage().string()},
        "", {"HOME=" + scratch.path().string(), "TMPDIR=" + scratch.path().string()}, toolTime);
    EXPECT_EQ(lint.exitCode, 0) << lint.output << lint.errors;
    // Printed on success too, so that warnings can be seen in the test's output.
    std::cout << "lintian: " << (lint.output.empty() ? std::string("no error, no warning\n") : lint.output);
}

// Has to stay below `packages`: constants of this kind are initialised from top to bottom within a
// file.
const fs::path tarball = packages / KELDO_TARBALL_FOLDER ".tar.gz";

// The tarball unpacked into `folder`; the folder it made.
fs::path unpackTarball(const fs::path& folder) {
    // tar -C needs a folder that exists. create_directories makes missing parents and accepts a
    // folder that is already there.
    fs::create_directories(folder);
    outputOf("tar", {"-xzf", tarball.string(), "-C", folder.string()});
    return folder / KELDO_TARBALL_FOLDER;
}

TEST(Tarball, HoldsOneFolderWithTheProgramItsFilesTheManualAndTheLicences) {
    ASSERT_TRUE(fs::is_regular_file(tarball)) << tarball;
    test::ScratchDir scratch;
    const fs::path unpacked = unpackTarball(scratch.path());
    // Lists the scratch folder and not the unpacked one, so a file that the tarball puts beside
    // its own folder is noticed.
    EXPECT_EQ(test::filesUnder(scratch.path()),
              (std::vector<std::string>{KELDO_TARBALL_FOLDER "/LICENSE", KELDO_TARBALL_FOLDER "/LICENSE.ncurses",
                                        KELDO_TARBALL_FOLDER "/README.md", KELDO_TARBALL_FOLDER "/bin/keldo",
                                        KELDO_TARBALL_FOLDER "/share/bash-completion/completions/keldo",
                                        KELDO_TARBALL_FOLDER "/share/keldo/KELDO.DAT",
                                        KELDO_TARBALL_FOLDER "/share/man/man1/keldo.1"}));
    for (const char* file : {"LICENSE", "LICENSE.ncurses", "README.md"}) {
        EXPECT_EQ(test::readFile(unpacked / file), test::readFile(sourceTree / file)) << file;
    }
    EXPECT_EQ(test::readFile(unpacked / "share/keldo/KELDO.DAT"), test::readFile(sourceTree / "data/KELDO.DAT"));
    EXPECT_EQ(test::readFile(unpacked / "share/bash-completion/completions/keldo"),
              test::readFile(sourceTree / "doc/keldo.bash-completion"));
    // The tarball carries the manual page uncompressed, unlike the package, so it is compared
    // directly.
    EXPECT_EQ(test::readFile(unpacked / "share/man/man1/keldo.1"), test::readFile(KELDO_MAN_PAGE));
}

TEST(Tarball, ItsProgramNeedsNoLibraryButTheCLibrary) {
    if (!KELDO_RUNTIME_INSIDE) GTEST_SKIP() << "this build links the program to the shared runtime";
    test::ScratchDir scratch;
    expectNeedsOnlyTheCLibrary(unpackTarball(scratch.path()) / "bin/keldo");
}

// The newest version of the C library that `program` names among its dynamic symbols
// (GLIBC_2.35 gives "2.35"), by number; empty for none.
std::string newestCLibraryVersion(const fs::path& program) {
    const std::string symbols = outputOf("objdump", {"-T", program.string()});
    std::vector<int> newest;
    std::string newestText;
    for (std::size_t at = symbols.find("GLIBC_"); at != std::string::npos; at = symbols.find("GLIBC_", at + 1)) {
        const std::size_t from = at + 6;
        const std::size_t end = symbols.find_first_not_of("0123456789.", from);
        const std::string text = symbols.substr(from, end - from);
        std::vector<int> version;
        for (std::size_t part = 0; part < text.size();) {
            const std::size_t dot = std::min(text.find('.', part), text.size());
            version.push_back(std::stoi(text.substr(part, dot - part)));
            part = dot + 1;
        }
        if (!version.empty() && version > newest) {
            newest = version;
            newestText = text;
        }
    }
    return newestText;
}

// The README names the C library the tarball's program needs as the newest version it names.
TEST(Tarball, TheReadmeNamesTheCLibraryItsProgramNeeds) {
    if (!KELDO_RUNTIME_INSIDE) GTEST_SKIP() << "this build links the program to the shared runtime, unlike the tarball's";
    test::ScratchDir scratch;
    const std::string needed = newestCLibraryVersion(unpackTarball(scratch.path()) / "bin/keldo");
    ASSERT_FALSE(needed.empty()) << "no C library version among its symbols";
    const std::string readme = test::readFile(sourceTree / "README.md");
    const std::string said = "Linux system with glibc ";
    const std::size_t at = readme.find(said);
    ASSERT_NE(at, std::string::npos) << "the README does not say which glibc the tarball needs";
    EXPECT_EQ(readme.substr(at + said.size(), readme.find(' ', at + said.size()) - at - said.size()), needed);
}

// Unpacked anywhere, moved, or reached through a link from a folder on PATH, the program names
// the sample list of its own folder (and, unpacked or moved, its man page).
TEST(Tarball, ItsProgramFindsItsSampleListWhereverItIsUnpacked) {
    test::ScratchDir scratch;
    const fs::path unpacked = unpackTarball(scratch / "opt with a blank");
    expectRunsWhereItIs(unpacked / "bin/keldo", unpacked / "share/keldo/KELDO.DAT", unpacked / "share/man/man1/keldo.1");

    const fs::path moved = scratch / "moved";
    fs::rename(unpacked, moved);
    expectRunsWhereItIs(moved / "bin/keldo", moved / "share/keldo/KELDO.DAT", moved / "share/man/man1/keldo.1");

    fs::create_directory(scratch / "bin");
    fs::create_symlink(moved / "bin/keldo", scratch / "bin/keldo");
    const test::ProgramResult missing = test::runProgram(scratch / "bin/keldo", scratch.path(), {});
    EXPECT_EQ(missing.errors, missingListLine(scratch.path(), moved / "share/keldo/KELDO.DAT"));
}

}  // namespace
}  // namespace keldo
