#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "support/child_run.h"

namespace keldo::test {
namespace {

// How each end of a body reaches the test: its result, a run error, anything else thrown, a
// signal, and a body that never ends, with the report it made on the way.
TEST(ChildRun, EachEndOfTheBodyIsItsCode) {
    struct Case {
        std::string_view what;
        std::function<int(std::string&)> body;
        int code;
        std::string_view report;
    };
    const Case cases[] = {
        {"a result", [](std::string& report) { report = "done"; return 7; }, 7, "done"},
        {"a run error", [](std::string& report) -> int {
             report = "before";
             fatalError(error::diskFull);
         }, error::diskFull, "before"},
        {"another exception", [](std::string&) -> int { throw 1; }, childThrew, ""},
        {"a signal", [](std::string&) -> int {
             ::raise(SIGKILL);
             return 0;
         }, 1000 + SIGKILL, ""},
        {"a body that never ends", [](std::string&) -> int {
             for (;;) ::pause();
         }, childTimedOut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildEnd end = inChild(c.body, 500);
        EXPECT_EQ(end.code, c.code);
        EXPECT_EQ(end.report, c.report);
    }
}

// What the body changes in its process, here the working folder, stays in the child.
TEST(ChildRun, TheBodysChangesStayInTheChild) {
    const std::filesystem::path here = std::filesystem::current_path();
    const ChildEnd end = inChild([](std::string& report) {
        if (::chdir("/") != 0) return childSetUpFailed;
        report = std::filesystem::current_path().string();
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.report, "/");
    EXPECT_EQ(std::filesystem::current_path(), here);
}

}  // namespace
}  // namespace keldo::test
