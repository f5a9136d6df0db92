// The word lists the benchmarks load, made on the spot so that nothing large is kept in the
// repository.
#pragma once

#include <filesystem>

namespace keldo::bench {

// Writes KELDO.DAT into `directory`: 16 000 lines of about 3 800 bytes each (60 MB), CR LF.
void writeLongLineList(const std::filesystem::path& directory);

// Writes KELDO.DAT into `directory`: 16 383 dictionary-like words, some of them marked, CR LF.
void writeDictionaryList(const std::filesystem::path& directory);

// Writes KELDO.DAT into `directory`: a million words of two to four syllables, one a line ending
// in LF alone, as lists written on Linux are (11 MB).
void writeMillionWordList(const std::filesystem::path& directory);

// Writes KELDO.DAT into `directory`: 64 MB that are NUL bytes but for a few words, as a sparse
// file or a disk image would be.
void writeZeroRunList(const std::filesystem::path& directory);

}  // namespace keldo::bench
