// Names in messages: a shell word the user may copy from a message gives the shell back the
// name exactly.
#include <gtest/gtest.h>

#include <string>

#include "base/quoted.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

TEST(ShellWord, GivesTheShellBackTheNameAsItStands) {
    struct Case {
        std::string name;
        std::string word;
    };
    const Case cases[] = {
        {"/usr/share/keldo/KELDO.DAT", "/usr/share/keldo/KELDO.DAT"},
        {"/opt/keldo-2.0_x86+64/a,b:c@d%e", "/opt/keldo-2.0_x86+64/a,b:c@d%e"},
        {"/home/me/My Apps/KELDO.DAT", "'/home/me/My Apps/KELDO.DAT'"},
        {"/home/me/it's/KELDO.DAT", "'/home/me/it'\\''s/KELDO.DAT'"},
        {"$HOME/*;`x`|\"y\"\\z", "'$HOME/*;`x`|\"y\"\\z'"},
        {"~me", "'~me'"},
        {"", "''"},
    };
    const test::ScratchDir scratch;
    for (const Case& c : cases) {
        EXPECT_EQ(shellWord(c.name), c.word) << c.name;
        const test::ProgramResult echoed =
            test::runProgram("sh", scratch.path(), {"-c", "printf '%s' " + shellWord(c.name)});
        EXPECT_EQ(echoed.output, c.name) << c.word;
    }
}

}  // namespace
}  // namespace keldo
