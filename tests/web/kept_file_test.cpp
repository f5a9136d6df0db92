// The output file the page keeps: which files a run adds to (those that hold records) and which it
// replaces, as the output log writes them.
#include "web/kept_file.h"

#include <gtest/gtest.h>

#include <string>

#include "outputlog/output_target.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

using test::ScratchDir;

// Only the first line of a header: the cases add the rule line and CR LF to complete it. Alone it
// counts as records.
const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n";

// Only an empty file or exactly one whole header counts as holding no records. Anything else, even
// another program's text, does, so a run adds to it and doesn't replace it.
TEST(KeptFile, ARunAddsToAFileThatHoldsRecordsAndReplacesOneWithItsHeaderAlone) {
    struct Case {
        const char* name;
        std::string bytes;
        bool holdsRecords;
    };
    // The rule line is made per encoding, so the header is tried in both forms.
    const std::string cp437 = header + ruleText(TextEncoding::cp437) + "\r\n";
    const std::string utf8 = header + ruleText(TextEncoding::utf8) + "\r\n";
    const Case cases[] = {
        {"empty", "", false},
        {"the header alone, code page 437", cp437, false},
        {"the header alone, UTF-8", utf8, false},
        {"a record, code page 437", cp437 + "Amber Night\r\n", true},
        {"a record, UTF-8", utf8 + "Caf\xC3\xA9 Night\r\n", true},
        {"one byte more than the header", cp437 + "A", true},
        {"the header cut short", header, true},
        {"another program's file", "Dear Sir,\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same answer must come from bytes in memory with their size and from the file on
        // disk.
        EXPECT_EQ(holdsRecords(c.bytes, c.bytes.size()), c.holdsRecords);
        ScratchDir dir;
        dir.write("NAMES.TXT", c.bytes);
        EXPECT_EQ(holdsRecords((dir / "NAMES.TXT").string()), c.holdsRecords);
        // At most the first 320 bytes come back; substr stops at the end of shorter content.
        EXPECT_EQ(keptFileStart((dir / "NAMES.TXT").string()), c.bytes.substr(0, 320));
    }
    ScratchDir dir;
    // A missing file behaves like an empty one.
    EXPECT_FALSE(holdsRecords((dir / "NONE.TXT").string()));
    EXPECT_EQ(keptFileStart((dir / "NONE.TXT").string()), "");
}

}  // namespace
}  // namespace keldo
