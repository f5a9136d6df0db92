// The curses calls of the system's library, opened when the terminal presenter is first chosen.
// Linked, the library and the terminfo library under it (both built to be resolved whole at load)
// have the loader at work at every start: a third more than the rest of a run whose screens are
// redirected, which never calls curses. dpkg-shlibdeps cannot see a library opened so: the Debian
// package names it among its dependencies itself (packaging/packaging.cmake).
#include <dlfcn.h>

#include <cstring>

#include "console/linux/curses_calls.h"

namespace keldo {

namespace {

// ncurses 6 with wide characters, whose terminfo calls and variables come from the libtinfo.so.6
// it needs: a look-up in its handle finds those too.
constexpr char libraryName[] = "libncursesw.so.6";

// Sets `entry` to the library's `name`; false when the library has no such symbol.
template <typename Entry>
bool take(void* library, const char* name, Entry& entry) {
    void* const symbol = ::dlsym(library, name);
    if (symbol == nullptr) return false;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return true;
}

const CursesCalls* load() {
    // Kept open for the rest of the process, as a linked library is: curses holds the terminal's
    // state in it until the hand-back and after.
    void* const library = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static CursesCalls calls;
    const bool complete =
        take(library, "setupterm", calls.setupterm) &&
        take(library, "set_curterm", calls.set_curterm) &&
        take(library, "del_curterm", calls.del_curterm) &&
        take(library, "tigetstr", calls.tigetstr) &&
        take(library, "use_env", calls.use_env) &&
        take(library, "use_tioctl", calls.use_tioctl) &&
        take(library, "newterm", calls.newterm) &&
        take(library, "set_term", calls.set_term) &&
        take(library, "delscreen", calls.delscreen) &&
        take(library, "endwin", calls.endwin) &&
        take(library, "reset_prog_mode", calls.reset_prog_mode) &&
        take(library, "resize_term", calls.resize_term) &&
        take(library, "raw", calls.raw) &&
        take(library, "cbreak", calls.cbreak) &&
        take(library, "noecho", calls.noecho) &&
        take(library, "nonl", calls.nonl) &&
        take(library, "typeahead", calls.typeahead) &&
        take(library, "intrflush", calls.intrflush) &&
        take(library, "leaveok", calls.leaveok) &&
        take(library, "scrollok", calls.scrollok) &&
        take(library, "clearok", calls.clearok) &&
        take(library, "curs_set", calls.curs_set) &&
        take(library, "termattrs", calls.termattrs) &&
        take(library, "has_colors", calls.has_colors) &&
        take(library, "start_color", calls.start_color) &&
        take(library, "assume_default_colors", calls.assume_default_colors) &&
        take(library, "init_pair", calls.init_pair) &&
        take(library, "wmove", calls.wmove) &&
        take(library, "waddchnstr", calls.waddchnstr) &&
        take(library, "wadd_wchnstr", calls.wadd_wchnstr) &&
        take(library, "waddnstr", calls.waddnstr) &&
        take(library, "setcchar", calls.setcchar) &&
        take(library, "wattrset", calls.wattrset) &&
        take(library, "werase", calls.werase) &&
        take(library, "wnoutrefresh", calls.wnoutrefresh) &&
        take(library, "doupdate", calls.doupdate) &&
        take(library, "beep", calls.beep) &&
        take(library, "cur_term", calls.cur_term) &&
        take(library, "stdscr", calls.stdscr) &&
        take(library, "curscr", calls.curscr) &&
        take(library, "LINES", calls.LINES) &&
        take(library, "COLS", calls.COLS) &&
        take(library, "COLORS", calls.COLORS) &&
        take(library, "COLOR_PAIRS", calls.COLOR_PAIRS) &&
        take(library, "acs_map", calls.acs_map);
    if (!complete) {
        ::dlclose(library);
        return nullptr;
    }
    return &calls;
}

}  // namespace

const CursesCalls* cursesCalls() {
    static const CursesCalls* const loaded = load();
    return loaded;
}

}  // namespace keldo
