// The line after Esc gives back what shows the same pages again: --key instead of --at when a key
// seeded the run, and the naming options with it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <variant>
#include <vector>

#include "base/quoted.h"
#include "run/name_options.h"
#include "run/options.h"
#include "run/run_report.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// A refused command line fails the test twice over: EXPECT_TRUE records the failure and goes on,
// then std::get throws std::bad_variant_access.
Options parsed(std::vector<std::string_view> arguments) {
    auto result = parseOptions(arguments, false);
    EXPECT_TRUE(std::holds_alternative<Options>(result));
    return std::get<Options>(result);
}

TEST(EndOfRunLine, GivesTheKeyAndTheNamingOptionsBack) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string line;
    };
    const std::string start = "keldo: 2 aliases written to NAMES.TXT; keldo ";
    // With no key the line falls back on the time, 12:34:56. The word alpha stays bare, a blank
    // brings single quotes, an apostrophe double ones, and the byte 1Bh is written in octal as
    // $'\033'. The last case shows a fixed order rather than the order typed: --key is given last
    // but printed first, while the two block files keep their own order.
    const Case cases[] = {
        {{}, start + "--at 12:34:56 shows these pages again\n"},
        {{"--key", "alpha"}, start + "--key alpha shows these pages again\n"},
        {{"--key", "my project"}, start + "--key 'my project' shows these pages again\n"},
        {{"--key=it's"}, start + "--key \"it's\" shows these pages again\n"},
        {{"--key", "x\x1b"}, start + "--key 'x'$'\\033' shows these pages again\n"},
        {{"--block", "a b.txt", "--ascii", "--block=c.txt", "--max-length=12", "--case=title", "--lf", "--key=k"},
         start + "--key k --lf --block 'a b.txt' --block c.txt --case=title --ascii --max-length=12 shows these pages again\n"},
    };
    for (const Case& c : cases) {
        // The time is passed for the keyed cases too, where it must not appear in the line.
        EXPECT_EQ(endOfRunLine(2, "NAMES.TXT", TimeOfDay{12, 34, 56, 0}, parsed(c.arguments)), c.line);
    }
}

// A list or a block list read from a stream cannot be named again: the line asks for the same
// list or block lists instead, and names the block files that are files.
TEST(EndOfRunLine, AsksForTheStreamsItCannotNameAgain) {
    const test::ScratchDir scratch;
    // The cases hold string_views into these three strings, so the strings have to outlive them.
    const std::string file = (scratch / "rules.txt").string();
    const std::string stream = (scratch / "rules.fifo").string();
    const std::string other = (scratch / "more rules.fifo").string();
    scratch.write("rules.txt", "wolf\n");
    // Nothing writes to these pipes, so an ordinary blocking open for reading would hang the test:
    // a stream has to be recognised without one.
    ASSERT_EQ(::mkfifo(stream.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string_view> arguments;
        std::string line;
    };
    // No blank at the end, unlike the start in the test above: each part that may follow brings
    // its own.
    const std::string start = "keldo: 2 aliases written to NAMES.TXT; keldo --at 12:34:56";
    const std::string end = " shows these pages again\n";
    // One block stream gives "block list", two give "block lists", and a list of - counts as a
    // stream. What can be named comes before the request: of a block file, a block stream and
    // --ascii, the file and --ascii are printed and the stream is left to the words.
    const Case cases[] = {
        {{"--block", stream}, start + " with the same block list" + end},
        {{"--block", file, "--block", stream, "--ascii"},
         start + " --block " + quotedName(file) + " --ascii with the same block list" + end},
        {{"--block", stream, "--block", other}, start + " with the same block lists" + end},
        {{"--list", "-", "--block", stream}, start + " with the same list and block list" + end},
        {{"--list", stream, "--block", other, "--block", file},
         start + " --block " + quotedName(file) + " with the same list and block list" + end},
        {{"--list", stream, "--block", file}, start + " --block " + quotedName(file) + " with the same list" + end},
        {{"--block", file}, start + " --block " + quotedName(file) + end},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endOfRunLine(2, "NAMES.TXT", TimeOfDay{12, 34, 56, 0}, parsed(c.arguments)), c.line);
    }
    // Where a block file is named to say what was given, it is named as given.
    EXPECT_EQ(namingOptionsText(parsed({"--block", stream})), " --block " + quotedName(stream));
}

TEST(NamingOptions, AreAskedForOnlyByTheNamingOptions) {
    EXPECT_FALSE(asksForNaming(parsed({})));
    EXPECT_FALSE(asksForNaming(parsed({"--key=a", "--lf", "-n", "3", "--format=csv", "-u"})));
    // The value decides, not the option's presence: asis counts as no request.
    EXPECT_FALSE(asksForNaming(parsed({"--case=asis"})));
    // Each option is parsed alone, so any one of them has to be enough.
    for (const std::string_view option : {"--case=lower", "--ascii", "--max-length=3", "--block=x"}) {
        EXPECT_TRUE(asksForNaming(parsed({option}))) << option;
    }
}

TEST(NoAliasReport, SaysWithTheseOptionsWhenTheyAreTheCause) {
    RunLocation location{Step::loadWordList, 0};
    EXPECT_EQ(fatalReport(error::noAliasCanBeFormed, location),
              "\r\nNo alias can be formed from KELDO.DAT in module KELDO    at address 0002:0000\r\n");
    location.namingOptions = true;
    EXPECT_EQ(fatalReport(error::noAliasCanBeFormed, location),
              "\r\nNo alias can be formed from KELDO.DAT with these options in module KELDO    at address 0002:0000\r\n");
    // The flag is still set from above, yet another error's text must not change with it.
    EXPECT_EQ(fatalReport(error::fileNotFound, location), "\r\nFile not found in module KELDO    at address 0002:0000\r\n");
}

}  // namespace
}  // namespace keldo
