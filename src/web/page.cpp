/*
 * Carries calls between the C++ program and the JavaScript object Module.page. Thin functions in
 * keldo::page turn string views into pointer and length and flags into integers, call the script,
 * and turn its answers back into C++ values. The EM_JS calls return at once; the EM_ASYNC_JS ones
 * suspend the C++ caller until the script's promise is settled, while the browser goes on handling
 * events. Answers that are more than a number come through pointers to the caller's locals, which
 * stay valid during the suspension.
 */
#include "web/page.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

// Each call is one of the page script's operations (Module.page, web/page.js). Texts go
// across as UTF-8 with their length; the texts that come back are made with the program's malloc
// and freed here.

EM_JS(void, keldo_draw_row, (int row, const void* cells, int cellSize), {
    const texts = new Array(80);
    const colours = new Uint8Array(80);
    const widths = new Uint8Array(80);
    const beyond = new Uint8Array(80);
    for (let column = 0; column < 80; ++column) {
        // Pointers arrive as plain byte addresses, so the step from cell to cell is the size the
        // C++ side passes in: with 16 bytes, column 79 begins 1264 bytes after the first.
        const at = cells + column * cellSize;
        let text = "";
        for (let k = 0; k < 3; ++k) {
            // HEAPU32 is indexed in units of four bytes, hence the shift. A cell holds up to three
            // code points; a zero ends them early, and a zero in the first place leaves the text
            // empty.
            const character = HEAPU32[(at >> 2) + k];
            if (character === 0) break;
            text += String.fromCodePoint(character);
        }
        texts[column] = text;
        colours[column] = HEAPU8[at + 12];
        widths[column] = HEAPU8[at + 13];
        beyond[column] = HEAPU8[at + 14];
    }
    Module.page.drawRow(row, texts, colours, widths, beyond);
});

EM_JS(void, keldo_screen_drawn, (), { Module.page.screenDrawn(); });

EM_JS(void, keldo_ring_bell, (), { Module.page.ringBell(); });

EM_JS(void, keldo_set_state, (const char* state, int length), {
    Module.page.setState(UTF8ToString(state, length));
});

// Answers without suspending. A loop that polls it needs a pause or another waiting call in
// between, as the browser brings in new key events only when the program yields.
EM_JS(int, keldo_key_waiting, (), { return Module.page.keyWaiting() ? 1 : 0; });

// The result packs the modifiers into bits: 2 for Ctrl, 4 for Alt, 8 for Shift. Bit 1 is set for
// every real event, so a key without modifiers gives 1 and stays distinct from 0, which means no
// event; Ctrl with Shift gives 1 + 2 + 8 = 11. With 0, neither pointer is written.
EM_ASYNC_JS(int, keldo_next_key, (char** key, char** code), {
    const event = await Module.page.nextKey();
    if (!event) return 0;
    HEAPU32[key >> 2] = allocateUTF8(event.key);
    HEAPU32[code >> 2] = allocateUTF8(event.code || "");
    return 1 | (event.ctrl ? 2 : 0) | (event.alt ? 4 : 0) | (event.shift ? 8 : 0);
});

EM_JS(void, keldo_discard_keys, (), { Module.page.discardKeys(); });

EM_JS(void, keldo_say, (const char* line, int length), { Module.page.say(UTF8ToString(line, length)); });

EM_JS(void, keldo_list_hint, (const char* line, int length), { Module.page.listHint(UTF8ToString(line, length)); });

// The block lists come as a table of texts, two a list (its file, its own name), and their count.
EM_ASYNC_JS(int, keldo_next_run, (char** query, char** listFile, char** listName, char** key, char*** blocks,
                                  int* blockCount), {
    const request = await Module.page.nextRun();
    HEAPU32[query >> 2] = allocateUTF8(request.query);
    HEAPU32[listFile >> 2] = allocateUTF8(request.listFile);
    HEAPU32[listName >> 2] = allocateUTF8(request.listName);
    HEAPU32[key >> 2] = allocateUTF8(request.key);
    const table = _malloc(8 * request.blocks.length + 4);
    request.blocks.forEach((block, i) => {
        HEAPU32[(table >> 2) + 2 * i] = allocateUTF8(block.file);
        HEAPU32[(table >> 2) + 2 * i + 1] = allocateUTF8(block.own);
    });
    HEAPU32[blocks >> 2] = table;
    HEAP32[blockCount >> 2] = request.blocks.length;
    return request.fresh ? 1 : 0;
});

EM_JS(void, keldo_address_refused, (const char* line, int lineLength, const char* parameter, int parameterLength,
                                    const char* query, int queryLength), {
    Module.page.addressRefused(UTF8ToString(line, lineLength), UTF8ToString(parameter, parameterLength),
                               UTF8ToString(query, queryLength));
});

EM_ASYNC_JS(int, keldo_take_output_file, (const char* name, int length, int fresh), {
    return (await Module.page.takeOutputFile(UTF8ToString(name, length), fresh !== 0)) ? 1 : 0;
});

EM_JS(void, keldo_file_refused, (const char* line, int length), { Module.page.fileRefused(UTF8ToString(line, length)); });

EM_ASYNC_JS(int, keldo_hold_output_file, (), { return (await Module.page.holdOutputFile()) ? 1 : 0; });

EM_ASYNC_JS(int, keldo_store_file, (const char* path, int length), {
    return (await Module.page.storeFile(UTF8ToString(path, length))) ? 1 : 0;
});

EM_JS(void, keldo_release_output_file, (), { Module.page.releaseOutputFile(); });

EM_JS(void, keldo_run_left, (double records, const char* fileName, int fileLength, const char* at, int atLength), {
    Module.page.runLeft(records, UTF8ToString(fileName, fileLength), UTF8ToString(at, atLength));
});

namespace keldo::page {

namespace {

// A string view has no closing NUL to rely on, so its length has to cross with the pointer.
int length(std::string_view text) { return static_cast<int>(text.size()); }

// A text the script made, taken over and freed.
std::string taken(char* text) {
    // The owner frees the text after the copy is made, even if making it throws. A pointer must be
    // passed here only once, since it is dangling afterwards.
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

// keldo_draw_row reads the colour, width and third flag at the fixed offsets 12, 13 and 14. A
// change to DrawnCell that moves them stops the build here and has to be made in the script code
// too.
static_assert(sizeof(DrawnCell) == 16 && offsetof(DrawnCell, colour) == 12 && offsetof(DrawnCell, width) == 13 &&
                  offsetof(DrawnCell, beyondCodePage) == 14,
              "the script reads the cells at these places");

void drawRow(int row, const DrawnCell* cells) { keldo_draw_row(row, cells, sizeof(DrawnCell)); }

void screenDrawn() { keldo_screen_drawn(); }

void ringBell() { keldo_ring_bell(); }

void setState(std::string_view state) { keldo_set_state(state.data(), length(state)); }

bool keyWaiting() { return keldo_key_waiting() != 0; }

bool nextKey(Key& key) {
    char* text = nullptr;
    char* code = nullptr;
    const int flags = keldo_next_key(&text, &code);
    // Leaves `key` as it was; the script has allocated nothing in this case, so there is nothing
    // to free.
    if (flags == 0) return false;
    key.key = taken(text);
    key.code = taken(code);
    key.ctrl = (flags & 2) != 0;
    key.alt = (flags & 4) != 0;
    key.shift = (flags & 8) != 0;
    return true;
}

void discardKeys() { keldo_discard_keys(); }

// Yields to the browser's event loop for the time given instead of blocking it, so the script can
// run meanwhile. The count must not be negative, because the cast would make it a huge wait.
void pause(int milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds)); }

void say(std::string_view line) { keldo_say(line.data(), length(line)); }
void listHint(std::string_view line) { keldo_list_hint(line.data(), length(line)); }

RunRequest nextRun() {
    char* query = nullptr;
    char* listFile = nullptr;
    char* listName = nullptr;
    char* key = nullptr;
    char** blocks = nullptr;
    int blockCount = 0;
    const int fresh = keldo_next_run(&query, &listFile, &listName, &key, &blocks, &blockCount);
    // Frees only the table itself, which has to last until the loop below has read it; the texts
    // it points to are separate allocations, freed one by one by `taken`. The script allocates 8
    // bytes a list, two 32-bit pointers, and 4 more, so that the size is not zero when there are
    // no lists.
    const std::unique_ptr<char*, decltype(&std::free)> table(blocks, &std::free);
    RunRequest request;
    request.query = taken(query);
    request.listFile = taken(listFile);
    request.listName = taken(listName);
    request.fresh = fresh != 0;
    request.key = taken(key);
    for (int i = 0; i < blockCount; ++i) {
        // List i has its file at entry 2 * i and its own name right after it: list 1 is at entries
        // 2 and 3.
        std::string file = taken(blocks[2 * i]);
        request.blocks.push_back({std::move(file), taken(blocks[2 * i + 1])});
    }
    return request;
}

void addressRefused(std::string_view line, std::string_view parameter, std::string_view query) {
    keldo_address_refused(line.data(), length(line), parameter.data(), length(parameter), query.data(), length(query));
}

bool takeOutputFile(std::string_view name, bool fresh) {
    return keldo_take_output_file(name.data(), length(name), fresh ? 1 : 0) != 0;
}

void fileRefused(std::string_view line) { keldo_file_refused(line.data(), length(line)); }

bool holdOutputFile() { return keldo_hold_output_file() != 0; }

bool storeFile(std::string_view path) { return keldo_store_file(path.data(), length(path)) != 0; }

void releaseOutputFile() { keldo_release_output_file(); }

void runLeft(std::uint64_t records, std::string_view fileName, std::string_view atValue) {
    // A double goes over as an ordinary JavaScript number, which a 64-bit integer does not. It
    // holds whole counts exactly up to 2^53 (9007199254740992).
    keldo_run_left(static_cast<double>(records), fileName.data(), length(fileName), atValue.data(), length(atValue));
}

}  // namespace keldo::page
