// The page's script, as the program's C++ reaches it: the few calls across that seam, each a plain
// function. The script (web/page.js) draws the rows, keeps the keys typed, the files and the
// locks; these calls ask it to, and those that wait (for a key, a lock, a stored file) let the
// browser run meanwhile and come back when it answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::page {

// One cell as the script draws it: up to three characters (a character and its combining marks;
// 0 ends them, none at all for the right half of a wide character), the colour byte, the cells it
// takes (1; 2 for a wide character; 0 for its right half), and whether it shows more than one
// glyph of code page 437 (a character beyond it, or one with marks), which the page's font may
// not have and which the page then keeps in its cell.
struct DrawnCell {
    char32_t text[3];
    std::uint8_t colour;
    std::uint8_t width;
    std::uint8_t beyondCodePage;
};

// Shows row `row` (1-25) as `cells`, 80 of them.
void drawRow(int row, const DrawnCell* cells);
// The rows drawn since the last call make the screen as the program has it now.
void screenDrawn();
// A bell: the screen flashes.
void ringBell();

// What the run is doing, for the page's buttons and for whoever watches it: "key-wait", "prompt"
// (the exit prompt after a run error), "ended", "refused".
void setState(std::string_view state);

// A key the page was given: a key event as the browser reported it (see web/key_events.h).
struct Key {
    std::string key;
    std::string code;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};
// Whether a key is waiting already.
bool keyWaiting();
// Waits for the oldest key, taking it; false when the page ended the run instead (the user asked
// for another list or other settings): the run's input has run out.
bool nextKey(Key& key);
// Drops the keys waiting.
void discardKeys();
// Waits `milliseconds`, the page going on meanwhile.
void pause(int milliseconds);

// A line of what the program says beside the screen (on a terminal, standard error).
void say(std::string_view line);
// What the run says of the list's bytes before its screen opens (a list in another encoding than
// it is read in, or no text at all), beside the list's name.
void listHint(std::string_view line);

// A block list the user chose: its file in the program's file system, as --block names it, and
// its own name, as the user chose it.
struct BlockFile {
    std::string file;
    std::string own;
};

// Waits until the page asks for a run. Gives the address's query part, the word list the user
// chose (its file name in the working folder, empty for the sample list, KELDO.DAT; and its own
// name, as the user chose it), whether the run starts its output file anew (the page's New file)
// instead of adding to it, the key typed in the page's Key field (empty for none; a key the
// address gives is in the query) and the block lists chosen, in order.
struct RunRequest {
    std::string query;
    std::string listFile;
    std::string listName;
    bool fresh = false;
    std::string key;
    std::vector<BlockFile> blocks;
};
RunRequest nextRun();

// The address asks for what the page cannot run: `line` says why, and the address `query` (the
// query part, empty for none) leads on without the parameter `parameter` ("at=25:00"; empty:
// without any).
void addressRefused(std::string_view line, std::string_view parameter, std::string_view query);

// Takes the output file `name` (as formed) for this tab. Unless the run starts it `fresh`, the page
// waits here while another tab of the page writes to it (it says so), and then puts the file as
// stored in the working folder, for the run to add to; a fresh run goes on at once, and
// holdOutputFile waits instead. False when the page ended the run meanwhile.
bool takeOutputFile(std::string_view name, bool fresh);
// The run cannot add to its output file (its records are in another encoding than the list's, or
// it holds no KELDO aliases): `line` says why, and the page offers a new file or another name.
void fileRefused(std::string_view line);
// Waits until this tab holds the output file it took, while another tab writes to it (the page
// says so): before the run takes its first key, so that nothing is sent to a file another tab
// writes. False when the page ended the run meanwhile.
bool holdOutputFile();
// The file at `path` (in the working folder) has changed: waits until it is stored. False when the
// browser would not store it (its storage for the page is full, or refused).
bool storeFile(std::string_view path);

// The folder the page's runs work in, as a run's current folder: its word list and its output
// file, put there by the page.
inline constexpr const char* workingFolder = "/files";
// The run no longer writes the file it took.
void releaseOutputFile();

// A run ended by Esc: `records` aliases went to `fileName`, and the address with `atValue` as its
// at= shows the same pages again.
void runLeft(std::uint64_t records, std::string_view fileName, std::string_view atValue);

}  // namespace keldo::page
