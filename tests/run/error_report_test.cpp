/*
 * Pins down, character for character, the error texts and the two reports that carry them. A fatal
 * report starts from an error number, whose text it joins to the module name and the place the run
 * had reached, while a start-up report is handed its text directly.
 */
#include <gtest/gtest.h>

#include "run/error_table.h"
#include "run/run_report.h"

namespace keldo {
namespace {

TEST(ErrorTable, HoldsEveryRowAndServesOtherNumbersAsUnprintable) {
    struct Row {
        ErrorNumber number;
        std::string_view text;
    };
    // The last four rows are numbers without a text of their own, which get the same words as 255;
    // 52 and 254 sit right below numbers listed here.
    const Row rows[] = {
        {5, "Illegal function call"},  {7, "Out of memory"},        {9, "Subscript out of range"},
        {14, "Out of string space"},   {24, "Device timeout"},      {25, "Device fault"},
        {27, "Out of paper"},          {53, "File not found"},      {54, "Bad file mode"},
        {55, "File already open"},     {57, "Device I/O error"},    {61, "Disk full"},
        {62, "Input past end of file"}, {64, "Bad file name"},      {67, "Too many files"},
        {68, "Device unavailable"},    {70, "Permission denied"},   {71, "Disk not ready"},
        {72, "Disk-media error"},      {75, "Path/File access error"}, {76, "Path not found"},
        {80, "No alias can be formed from KELDO.DAT"}, {255, "Unprintable error"},
        {0, "Unprintable error"},      {1, "Unprintable error"},    {52, "Unprintable error"},
        {254, "Unprintable error"},
    };
    for (const Row& row : rows) EXPECT_EQ(errorText(row.number), row.text) << int(row.number);
}

TEST(FatalReport, IsTheTextTheModuleAndTheLocationBetweenLineEnds) {
    struct Case {
        ErrorNumber number;
        RunLocation location;
        std::string_view report;
    };
    // The step and the offset are each four upper-case hex digits, padded with zeros: 0x2A gives
    // 002A and 0xFFFF fills the field. Number 200 has no text of its own, but its location is
    // still reported.
    const Case cases[] = {
        {53, {Step::loadWordList, 0}, "\r\nFile not found in module KELDO    at address 0002:0000\r\n"},
        {61, {Step::waitForCommand, 0x2A}, "\r\nDisk full in module KELDO    at address 0007:002A\r\n"},
        {200, {Step::exit, 0xFFFF}, "\r\nUnprintable error in module KELDO    at address 0008:FFFF\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(fatalReport(c.number, c.location), c.report);
}

TEST(StartUpFailureReport, HasNoLocation) {
    // The text comes back unchanged between the line ends, with neither module nor address.
    EXPECT_EQ(startUpFailureReport("Out of memory"), "\r\nOut of memory\r\n");
}

}  // namespace
}  // namespace keldo
