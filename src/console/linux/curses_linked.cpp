// The curses calls of the library linked into the program: the tarball's program takes the
// archives in, the tests the shared library.
#include "console/linux/curses_calls.h"

namespace keldo {

// Hands out one table of pointers to the curses functions and variables that the linker resolved,
// so nothing is opened or looked up at run time. curses_loaded.cpp defines the same function by
// dlopen, so a program can link only one of the two.
const CursesCalls* cursesCalls() {
    // Designated initializers must keep the order in which CursesCalls declares its members.
    // Variables go in by address, so a reader sees what curses stores later, such as LINES after
    // resize_term; acs_map is an array and already decays to a pointer.
    static const CursesCalls linked{
        .setupterm = &::setupterm,
        .set_curterm = &::set_curterm,
        .del_curterm = &::del_curterm,
        .tigetstr = &::tigetstr,
        .use_env = &::use_env,
        .use_tioctl = &::use_tioctl,
        .newterm = &::newterm,
        .set_term = &::set_term,
        .delscreen = &::delscreen,
        .endwin = &::endwin,
        .reset_prog_mode = &::reset_prog_mode,
        .resize_term = &::resize_term,
        .raw = &::raw,
        .cbreak = &::cbreak,
        .noecho = &::noecho,
        .nonl = &::nonl,
        .typeahead = &::typeahead,
        .intrflush = &::intrflush,
        .leaveok = &::leaveok,
        .scrollok = &::scrollok,
        .clearok = &::clearok,
        .curs_set = &::curs_set,
        .termattrs = &::termattrs,
        .has_colors = &::has_colors,
        .start_color = &::start_color,
        .assume_default_colors = &::assume_default_colors,
        .init_pair = &::init_pair,
        .wmove = &::wmove,
        .waddchnstr = &::waddchnstr,
        .wadd_wchnstr = &::wadd_wchnstr,
        .waddnstr = &::waddnstr,
        .setcchar = &::setcchar,
        .wattrset = &::wattrset,
        .werase = &::werase,
        .wnoutrefresh = &::wnoutrefresh,
        .doupdate = &::doupdate,
        .beep = &::beep,
        .cur_term = &::cur_term,
        .stdscr = &::stdscr,
        .curscr = &::curscr,
        .LINES = &::LINES,
        .COLS = &::COLS,
        .COLORS = &::COLORS,
        .COLOR_PAIRS = &::COLOR_PAIRS,
        .acs_map = ::acs_map,
    };
    // Never null here, unlike the dlopen variant, which returns null when the library or a symbol
    // is missing.
    return &linked;
}

}  // namespace keldo
