/*
 * Checks the text given for an error number and the exact bytes of a fatal report.
 */
#include <gtest/gtest.h>

#include "main/run_frame.h"

namespace keldo {
namespace {

TEST(ErrorTable, EveryNumberWithoutARowIsUnprintable) {
    EXPECT_EQ(errorText(53), "File not found");
    EXPECT_EQ(errorText(1), "Unprintable error");
    EXPECT_EQ(errorText(255), "Unprintable error");
}

// The pair {2, 0} is printed as 0002:0000, each part padded to four digits.
TEST(FatalReport, IsByteForByte) {
    EXPECT_EQ(fatalReport(53, {2, 0}), "\r\nFile not found in module KELDO    at address 0002:0000\r\n");
}

}  // namespace
}  // namespace keldo
