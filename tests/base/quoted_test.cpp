// Names on standard error as GNU tools quote them: what a shell reads back as the name, with no
// byte that acts on a terminal.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

#include "base/quoted.h"
#include "support/hex_bytes.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// Sets the character type of the locale for one case and puts the one found back.
class CharacterLocale {
public:
    explicit CharacterLocale(const char* name) : before_(std::setlocale(LC_CTYPE, nullptr)) {
        set_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CharacterLocale() { std::setlocale(LC_CTYPE, before_.c_str()); }
    bool set() const { return set_; }

private:
    std::string before_;
    bool set_ = false;
};

struct Case {
    std::string_view name;
    std::string_view asName;  // quotedName
    std::string_view asText;  // quoted
};

// The forms ls --quoting-style=shell-escape gives, with the colon quoted as coreutils' quotef
// quotes it for "program: file: reason" lines.
const Case bothLocales[] = {
    {"NAMES.TXT", "NAMES.TXT", "'NAMES.TXT'"},
    {"picks/out.txt", "picks/out.txt", "'picks/out.txt'"},
    {"a%b+c,d-e.f@g_h]", "a%b+c,d-e.f@g_h]", "'a%b+c,d-e.f@g_h]'"},
    {"-odd.txt", "-odd.txt", "'-odd.txt'"},
    {"", "''", "''"},
    {"MY PICKS.TXT", "'MY PICKS.TXT'", "'MY PICKS.TXT'"},
    {"lpt1:", "'lpt1:'", "'lpt1:'"},
    {"x=y", "'x=y'", "'x=y'"},
    {"a^b", "'a^b'", "'a^b'"},
    {"a!b", "'a!b'", "'a!b'"},
    {"a*b?", "'a*b?'", "'a*b?'"},
    {"picks\\out.txt", "'picks\\out.txt'", "'picks\\out.txt'"},
    {"~home", "'~home'", "'~home'"},
    {"in~side#", "in~side#", "'in~side#'"},
    {"#hash", "'#hash'", "'#hash'"},
    {"x{y}", "x{y}", "'x{y}'"},
    {"{", "'{'", "'{'"},
    {"Bob's list.txt", "\"Bob's list.txt\"", "\"Bob's list.txt\""},
    {"it's $5", "'it'\\''s $5'", "'it'\\''s $5'"},
    {"evil\x1b]0;pwned\a\x1b[2J.txt", "'evil'$'\\033'']0;pwned'$'\\a\\033''[2J.txt'",
     "'evil'$'\\033'']0;pwned'$'\\a\\033''[2J.txt'"},
    {"tab\there", "'tab'$'\\t''here'", "'tab'$'\\t''here'"},
    {"nl\nx", "'nl'$'\\n''x'", "'nl'$'\\n''x'"},
    {"\x7f", "''$'\\177'", "''$'\\177'"},
    {"\b\f\r\v", "''$'\\b\\f\\r\\v'", "''$'\\b\\f\\r\\v'"},
    {"caf\xe9", "'caf'$'\\351'", "'caf'$'\\351'"},
    {"c1\xc2\x9b", "'c1'$'\\302\\233'", "'c1'$'\\302\\233'"},
    // (ls puts '' in front of this one, a leftover of its first try in double quotes.)
    {"it's\x1b", "'it'\\''s'$'\\033'", "'it'\\''s'$'\\033'"},
};

void expectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        EXPECT_EQ(quotedName(c->name), c->asName) << hex(c->name);
        EXPECT_EQ(quoted(c->name), c->asText) << hex(c->name);
    }
}

TEST(Quoted, NamesInTheCLocaleEscapeEveryByteBeyondAscii) {
    const CharacterLocale locale("C");
    ASSERT_TRUE(locale.set());
    expectCases(std::begin(bothLocales), std::end(bothLocales));
    const Case beyondAscii[] = {
        {"caf\xc3\xa9", "'caf'$'\\303\\251'", "'caf'$'\\303\\251'"},
    };
    expectCases(std::begin(beyondAscii), std::end(beyondAscii));
}

TEST(Quoted, NamesInAUtf8LocaleKeepTheCharactersItPrints) {
    const CharacterLocale locale("C.UTF-8");
    if (!locale.set()) GTEST_SKIP() << "no C.UTF-8 locale here";
    expectCases(std::begin(bothLocales), std::end(bothLocales));
    const Case utf8[] = {
        {"caf\xc3\xa9", "caf\xc3\xa9", "'caf\xc3\xa9'"},
        {"x\xc2\xa0y", "x\xc2\xa0y", "'x\xc2\xa0y'"},
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt", "'\xe6\x97\xa5\xe6\x9c\xac.txt'"},
        {"caf\xc3\xa9 d'or", "\"caf\xc3\xa9 d'or\"", "\"caf\xc3\xa9 d'or\""},
        // A character cut short, and one the locale does not print (a C1 control).
        {"ab\xc3", "'ab'$'\\303'", "'ab'$'\\303'"},
        {"\xc3\xa9\xc2\x85", "'\xc3\xa9'$'\\302\\205'", "'\xc3\xa9'$'\\302\\205'"},
    };
    expectCases(std::begin(utf8), std::end(utf8));
}

// Whatever the name, the shell reads its quoted form back as the name, so that a command a line
// on standard error suggests can be copied as it is.
TEST(Quoted, TheShellReadsTheNameBack) {
    const std::string_view names[] = {
        "/usr/share/keldo/KELDO.DAT", "/opt/keldo-2.0_x86+64/a,b:c@d%e", "/home/me/My Apps/KELDO.DAT",
        "/home/me/it's/KELDO.DAT", "$HOME/*;`x`|\"y\"\\z", "~me", "", "it's $5", "evil\x1b]0;pwned\a\x1b[2J.txt",
        "caf\xe9", "caf\xc3\xa9", "tab\there\nand\rthere\x7f", "Bob's list.txt", "!{}#=^",
    };
    const test::ScratchDir scratch;
    for (const char* locale : {"C", "C.UTF-8"}) {
        const CharacterLocale set(locale);
        if (!set.set()) continue;
        for (const std::string_view name : names) {
            for (const std::string& word : {quotedName(name), quoted(name)}) {
                const test::ProgramResult echoed = test::runProgram("bash", scratch.path(), {"-c", "printf '%s' " + word});
                EXPECT_EQ(echoed.output, name) << locale << ": " << word;
            }
        }
    }
}

}  // namespace
}  // namespace keldo
