/*
 * Builds word lists of several shapes in memory and writes each as KELDO.DAT into a folder the
 * caller names. Each generator assembles its whole content in one string and hands it to a shared
 * writer, which replaces any earlier list there. The random ones start from a fixed seed, so runs
 * of the same build load the same bytes and their timings can be compared.
 */
#include "bench_lists.h"

#include <array>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace keldo::bench {

namespace {

void writeList(const std::filesystem::path& directory, const std::string& content) {
    std::filesystem::create_directories(directory);
    // Binary mode keeps the line ends exactly as the generators wrote them.
    std::ofstream out(directory / "KELDO.DAT", std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open leaves the stream failed as well, so this one check covers both the open and
    // the write.
    if (!out) throw std::runtime_error("cannot write " + (directory / "KELDO.DAT").string());
}

}  // namespace

void writeLongLineList(const std::filesystem::path& directory) {
    std::mt19937 random(1983);
    std::uniform_int_distribution<int> lineLength(3700, 3900);
    std::uniform_int_distribution<int> letter(0, 31);
    std::string content;
    // The mean line: 3800 bytes and its CR LF.
    content.reserve(16000 * 3802);
    for (int line = 0; line < 16000; ++line) {
        const int length = lineLength(random);
        for (int i = 0; i < length; ++i) {
            const int pick = letter(random);
            // Picks 26 to 31 become spaces, 6 of 32, so a space comes about every fifth byte.
            content += pick < 26 ? static_cast<char>('a' + pick) : ' ';
        }
        content += "\r\n";
    }
    writeList(directory, content);
}

void writeDictionaryList(const std::filesystem::path& directory) {
    static constexpr std::array<const char*, 24> syllables = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hol",
                                                              "is", "jor", "kel", "lun", "mar", "nor", "or", "pen",
                                                              "quil", "ros", "sel", "tor", "ul", "ven", "wyn", "zar"};
    // The repeated empty entries are weights: five words in eight stay plain, and each marker gets
    // one in eight.
    static constexpr std::array<const char*, 8> endings = {"", "", "", "", "", "*", ".", "@"};
    std::mt19937 random(16383);
    std::uniform_int_distribution<std::size_t> syllable(0, syllables.size() - 1);
    std::uniform_int_distribution<std::size_t> ending(0, endings.size() - 1);
    std::uniform_int_distribution<int> parts(2, 4);
    std::string content;
    for (int word = 0; word < 16383; ++word) {
        std::string text;
        for (int part = parts(random); part > 0; --part) text += syllables[syllable(random)];
        // Relies on every syllable starting with a lower-case ASCII letter; "bel" gives "Bel".
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
        content += text + endings[ending(random)] + "\r\n";
    }
    writeList(directory, content);
}

void writeMillionWordList(const std::filesystem::path& directory) {
    static constexpr std::array<const char*, 24> syllables = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hol",
                                                              "is", "jor", "kel", "lun", "mar", "nor", "or", "pen",
                                                              "quil", "ros", "sel", "tor", "ul", "ven", "wyn", "zar"};
    std::mt19937 random(1000000);
    std::uniform_int_distribution<std::size_t> syllable(0, syllables.size() - 1);
    std::uniform_int_distribution<int> parts(2, 4);
    std::string content;
    // Syllables average under three letters, so three of them and the LF come to about 9.5 bytes;
    // 11 leaves room.
    content.reserve(std::size_t{1000000} * 11);
    for (int word = 0; word < 1000000; ++word) {
        for (int part = parts(random); part > 0; --part) content += syllables[syllable(random)];
        content += "\n";
    }
    writeList(directory, content);
}

void writeZeroRunList(const std::filesystem::path& directory) {
    // Every 4 MB one word, then NUL bytes to the next: the NULs are dropped and the words are
    // joined to the ones after them up to the line end.
    std::string content;
    content.reserve(std::size_t{64} << 20);
    for (int run = 0; run < 16; ++run) {
        content += "Word" + std::to_string(run) + "\r\n";
        // Pads to the next 4 MB boundary: after "Word0" and its CR LF, 7 bytes, that is 4194304 -
        // 7 = 4194297 NULs.
        content.append((std::size_t{4} << 20) - content.size() % (std::size_t{4} << 20), '\0');
    }
    content += "Amber*\r\nWolf.\r\n";
    writeList(directory, content);
}

}  // namespace keldo::bench
