// The curses calls of the terminal presenter, as one table, so that a program can have curses
// either way: linked in (curses_linked.cpp: the tarball's program and the tests), or the system's
// library opened when the terminal presenter is first chosen (curses_loaded.cpp: the Debian
// package's program, whose runs without a terminal then pay nothing for it). Each program links
// one of the two units, as src/CMakeLists.txt chooses. The curses presenter's units are the only
// ones that include curses.
#pragma once

#include <curses.h>
#include <term.h>

// term.h defines these as macros over the current terminal; nothing here uses the names.
#undef lines
#undef columns

namespace keldo {

struct CursesCalls {
    // The terminfo entry.
    decltype(&::setupterm) setupterm;
    decltype(&::set_curterm) set_curterm;
    decltype(&::del_curterm) del_curterm;
    decltype(&::tigetstr) tigetstr;
    // The screen and its modes.
    decltype(&::use_env) use_env;
    decltype(&::use_tioctl) use_tioctl;
    decltype(&::newterm) newterm;
    decltype(&::set_term) set_term;
    decltype(&::delscreen) delscreen;
    decltype(&::endwin) endwin;
    decltype(&::reset_prog_mode) reset_prog_mode;
    decltype(&::resize_term) resize_term;
    decltype(&::raw) raw;
    decltype(&::cbreak) cbreak;
    decltype(&::noecho) noecho;
    decltype(&::nonl) nonl;
    decltype(&::typeahead) typeahead;
    decltype(&::intrflush) intrflush;
    decltype(&::leaveok) leaveok;
    decltype(&::scrollok) scrollok;
    decltype(&::clearok) clearok;
    decltype(&::curs_set) curs_set;
    decltype(&::termattrs) termattrs;
    // Colours.
    decltype(&::has_colors) has_colors;
    decltype(&::start_color) start_color;
    decltype(&::assume_default_colors) assume_default_colors;
    decltype(&::init_pair) init_pair;
    // Drawing.
    decltype(&::wmove) wmove;
    decltype(&::waddchnstr) waddchnstr;
    decltype(&::wadd_wchnstr) wadd_wchnstr;
    decltype(&::waddnstr) waddnstr;
    decltype(&::setcchar) setcchar;
    decltype(&::wattrset) wattrset;
    decltype(&::werase) werase;
    decltype(&::wnoutrefresh) wnoutrefresh;
    decltype(&::doupdate) doupdate;
    decltype(&::beep) beep;
    // The library's variables, by their addresses.
    TERMINAL** cur_term;
    WINDOW** stdscr;
    WINDOW** curscr;
    int* LINES;
    int* COLS;
    int* COLORS;
    int* COLOR_PAIRS;
    chtype* acs_map;
};

// The table, filled at the first call; null when the program's curses cannot be had (the
// system's library is missing, or lacks a call), and the console then shows plain text.
const CursesCalls* cursesCalls();

}  // namespace keldo
