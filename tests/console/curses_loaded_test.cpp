// The table of curses calls that the Debian package's program opens the system's library for,
// against the same library linked into this test: every slot holds the call of its own name.
// (The library's variables are held by the package's program drawing its screen, in
// tests/package.)
#include <gtest/gtest.h>

#include <cstring>

#include "console/linux/curses_calls.h"

namespace keldo {
namespace {

// Turns a function pointer of any signature into a const void*, so that calls of different types
// fit one table and compare with ==. The parameter is taken by value, so what gets copied is the
// pointer itself and not the code it points to.
template <typename Call>
const void* address(Call call) {
    const void* bytes = nullptr;
    // The byte copy holds a whole address only while both kinds of pointer have the same size; a
    // platform where they differ stops here at compile time.
    static_assert(sizeof call == sizeof bytes);
    // C++ makes a direct cast from a function pointer to an object pointer only conditionally
    // supported, so the bytes are copied instead.
    std::memcpy(&bytes, &call, sizeof bytes);
    return bytes;
}

// Equal addresses are expected because the loader keeps one copy of a library per process, so
// opening it again gives the functions already linked in. The types alone cannot catch an
// exchange: raw and cbreak share a signature, and swapping them would still compile.
TEST(LoadedCurses, EverySlotHoldsTheLibrarysCallOfItsName) {
    const CursesCalls* calls = cursesCalls();
    // This has to end the test, since the table below reads through the pointer.
    ASSERT_NE(calls, nullptr) << "libncursesw.so.6 could not be opened";
    EXPECT_EQ(calls, cursesCalls()) << "opened once";
    // Nothing ties the three columns together, so a new row must spell the call alike in all of
    // them. A call without a row here is not compared.
    const struct {
        const char* name;
        const void* loaded;
        const void* linked;
    } slots[] = {
        {"setupterm", address(calls->setupterm), address(&::setupterm)},
        {"set_curterm", address(calls->set_curterm), address(&::set_curterm)},
        {"del_curterm", address(calls->del_curterm), address(&::del_curterm)},
        {"tigetstr", address(calls->tigetstr), address(&::tigetstr)},
        {"use_env", address(calls->use_env), address(&::use_env)},
        {"use_tioctl", address(calls->use_tioctl), address(&::use_tioctl)},
        {"newterm", address(calls->newterm), address(&::newterm)},
        {"set_term", address(calls->set_term), address(&::set_term)},
        {"delscreen", address(calls->delscreen), address(&::delscreen)},
        {"endwin", address(calls->endwin), address(&::endwin)},
        {"reset_prog_mode", address(calls->reset_prog_mode), address(&::reset_prog_mode)},
        {"resize_term", address(calls->resize_term), address(&::resize_term)},
        {"raw", address(calls->raw), address(&::raw)},
        {"cbreak", address(calls->cbreak), address(&::cbreak)},
        {"noecho", address(calls->noecho), address(&::noecho)},
        {"nonl", address(calls->nonl), address(&::nonl)},
        {"typeahead", address(calls->typeahead), address(&::typeahead)},
        {"intrflush", address(calls->intrflush), address(&::intrflush)},
        {"leaveok", address(calls->leaveok), address(&::leaveok)},
        {"scrollok", address(calls->scrollok), address(&::scrollok)},
        {"clearok", address(calls->clearok), address(&::clearok)},
        {"curs_set", address(calls->curs_set), address(&::curs_set)},
        {"termattrs", address(calls->termattrs), address(&::termattrs)},
        {"has_colors", address(calls->has_colors), address(&::has_colors)},
        {"start_color", address(calls->start_color), address(&::start_color)},
        {"assume_default_colors", address(calls->assume_default_colors), address(&::assume_default_colors)},
        {"init_pair", address(calls->init_pair), address(&::init_pair)},
        {"wmove", address(calls->wmove), address(&::wmove)},
        {"waddchnstr", address(calls->waddchnstr), address(&::waddchnstr)},
        {"wadd_wchnstr", address(calls->wadd_wchnstr), address(&::wadd_wchnstr)},
        {"waddnstr", address(calls->waddnstr), address(&::waddnstr)},
        {"setcchar", address(calls->setcchar), address(&::setcchar)},
        {"wattrset", address(calls->wattrset), address(&::wattrset)},
        {"werase", address(calls->werase), address(&::werase)},
        {"wnoutrefresh", address(calls->wnoutrefresh), address(&::wnoutrefresh)},
        {"doupdate", address(calls->doupdate), address(&::doupdate)},
        {"beep", address(calls->beep), address(&::beep)},
    };
    // A mismatch does not stop the loop, so one run names each wrong slot: with raw and cbreak
    // exchanged, both are reported.
    for (const auto& slot : slots) EXPECT_EQ(slot.loaded, slot.linked) << slot.name;
    // These slots are pointers of differing types, cast to one type to share a list. Only their
    // presence is checked, and nothing is read through them.
    for (const void* variable : {static_cast<const void*>(calls->cur_term), static_cast<const void*>(calls->stdscr),
                                 static_cast<const void*>(calls->curscr), static_cast<const void*>(calls->LINES),
                                 static_cast<const void*>(calls->COLS), static_cast<const void*>(calls->COLORS),
                                 static_cast<const void*>(calls->COLOR_PAIRS), static_cast<const void*>(calls->acs_map)}) {
        EXPECT_NE(variable, nullptr);
    }
}

}  // namespace
}  // namespace keldo
