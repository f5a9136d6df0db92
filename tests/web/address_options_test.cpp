// The page's address as a command line: the arguments it stands for, and what the option parser
// makes of them.
#include "web/address_options.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "run/options.h"

namespace keldo {
namespace {

using Arguments = std::vector<std::string>;

// The table checks argumentsFromQuery alone, with no parser behind it, so unknown names and bad
// values come through as arguments instead of errors.
TEST(AddressOptions, EachParameterIsTheOptionOfItsName) {
    struct Case {
        std::string query;
        Arguments arguments;
    };
    // A switch given bare or as 1 becomes its option, 0 drops it, and another value is kept, as
    // lf=yes gives --lf=yes. Output names go after a single "--" wherever they stand in the query,
    // so "?out=-odd.txt&lf=1" puts --lf first. A % without two hex digits stays as written, while
    // %20 and + both become a space.
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?at=12:34:56&lf=1&encoding=utf-8&append=1&out=party.txt",
         {"--at=12:34:56", "--lf", "--encoding=utf-8", "--append", "--", "party.txt"}},
        {"at=12%3A34", {"--at=12:34"}},
        {"?lf", {"--lf"}},
        {"?lf=0&append=0", {}},
        {"?out=my%20picks.txt", {"--", "my picks.txt"}},
        {"?out=my+picks.txt", {"--", "my picks.txt"}},
        {"?out=-odd.txt&lf=1", {"--lf", "--", "-odd.txt"}},
        {"?out=", {"--", ""}},
        {"?out=a&out=b", {"--", "a", "b"}},
        {"?out=100%", {"--", "100%"}},
        {"?out=%zz%4", {"--", "%zz%4"}},
        {"?&&lf=1&", {"--lf"}},
        {"?colour=red", {"--colour=red"}},
        {"?lf=yes", {"--lf=yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(argumentsFromQuery(c.query), c.arguments);
    }
}

// Name and value are decoded, but written keeps the raw text, and queryOf joins the written forms.
// So %3A and + survive the round trip, while the empty piece between two & is lost.
TEST(AddressOptions, AQueryIsItsParametersAsWrittenAndTheirRestMakeAQueryAgain) {
    const std::vector<QueryParameter> parameters = queryParameters("?at=25%3A00&&lf&out=my+picks.txt");
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0].written, "at=25%3A00");
    EXPECT_EQ(parameters[0].name, "at");
    EXPECT_EQ(parameters[0].value, "25:00");
    EXPECT_TRUE(parameters[0].valued);
    EXPECT_EQ(parameters[1].name, "lf");
    EXPECT_FALSE(parameters[1].valued);
    EXPECT_EQ(parameters[2].value, "my picks.txt");
    EXPECT_EQ(queryOf(parameters), "?at=25%3A00&lf&out=my+picks.txt");
    // Parameters can be left out before joining: the "?" goes before whichever comes first, and an
    // empty list gives no "?" at all.
    EXPECT_EQ(queryOf({parameters[1], parameters[2]}), "?lf&out=my+picks.txt");
    EXPECT_EQ(queryOf({}), "");
    EXPECT_TRUE(queryParameters("").empty());
    EXPECT_TRUE(queryParameters("?").empty());
}

std::variant<Options, UsageError> parsedAddress(std::string_view query) {
    const Arguments arguments = argumentsFromQuery(query);
    // The views borrow the strings of arguments, which must stay alive and unchanged while
    // parseOptions reads them.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return parseOptions(views, false);
}

TEST(AddressOptions, TheParserTakesTheAddressAsItTakesTheCommandLine) {
    const auto parsed = parsedAddress("?at=12:34:56&lf=1&encoding=utf-8&append=1&out=party.txt");
    // An assertion, because std::get below would throw if the parser had returned a UsageError.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.mode, Mode::screen);
    ASSERT_TRUE(options.at.has_value());
    EXPECT_EQ(options.at->hour, 12);
    EXPECT_EQ(options.at->minute, 34);
    EXPECT_EQ(options.at->second, 56);
    EXPECT_TRUE(options.lfEndsItems);
    EXPECT_TRUE(options.append);
    EXPECT_EQ(options.encoding, EncodingChoice::utf8);
    EXPECT_EQ(options.commandTail, "party.txt");

    // An output name that looks like an option is still the name.
    const auto odd = parsedAddress("?out=--help");
    // The arguments are "--" and "--help": the separator makes the second a name, so the mode
    // stays screen.
    ASSERT_TRUE(std::holds_alternative<Options>(odd));
    EXPECT_EQ(std::get<Options>(odd).commandTail, "--help");
    EXPECT_EQ(std::get<Options>(odd).mode, Mode::screen);
}

TEST(AddressOptions, WhatTheCommandLineRefusesTheAddressRefusesWithTheSameWords) {
    // The conversion lets such values through, so the refusal comes from parseOptions, and its
    // message names the option as --lf, not as the address wrote it.
    const std::string refused[] = {"?colour=red", "?lf=yes", "?at=25:00", "?encoding=ebcdic", "?at"};
    for (const std::string& query : refused) {
        SCOPED_TRACE(query);
        const auto parsed = parsedAddress(query);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    }
    EXPECT_EQ(std::get<UsageError>(parsedAddress("?lf=yes")).message, "option '--lf' doesn't allow an argument");
}

}  // namespace
}  // namespace keldo
