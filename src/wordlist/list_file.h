// Finding and opening the word list for one pass of the loader, and reading a list that comes
// through a stream into memory once.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/open_file.h"

namespace keldo {

// The file name of the list the program reads unless told otherwise.
inline constexpr const char* defaultListName = "KELDO.DAT";

// Opens KELDO.DAT in `directory` for reading, found as lookUpName finds a name to read: the exact
// name first, else the one file whose name equals it ignoring case (keldo.dat); the folders of
// `directory` likewise. Raises error::fileNotFound when there is no such file (or several spellings
// and none exact), error::pathFileAccessError when it may not be read or is not a regular file.
// The detail of a missing list names the folder looked in and the program's sample list
// (sampleListBeside the program's own folder), when there is one; that of any other failed open
// (a link to nothing, a loop of links, a name too long) gives the system's reason.
OpenFile openWordListFile(const std::string& directory);

// Opens the file `path` (a host path, taken as it stands) for reading, with the same errors as
// openWordListFile; the details name `path` and the system's reason. Any file but a folder may be
// read: a FIFO is opened without waiting for its writer (readStream waits for its bytes).
OpenFile openWordListPath(const std::string& path);

// Whether `file` is a regular file, which can be read again from its start.
bool isRegularFile(const OpenFile& file);

// The bytes of a stream read to its end, followed in memory by ItemReader::paddingSize zero bytes.
class StreamBytes {
public:
    std::string_view bytes() const { return {data_.get(), size_}; }

private:
    friend StreamBytes readStream(int fd, std::size_t most);
    struct Free {
        void operator()(char* block) const noexcept { std::free(block); }
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
};

// Reads `fd` to its end, waiting for its bytes as every wait of the run does (giving way to an
// ending signal). Raises error::outOfStringSpace when the stream holds more than `most` bytes or
// they do not fit in memory, error::pathFileAccessError when a read fails.
StreamBytes readStream(int fd, std::size_t most);

// The sample list shipped with the program in `programFolder`, found from there so that the
// program names it wherever it was installed or unpacked: share/keldo/KELDO.DAT in the folder
// above (bin/keldo beside share/), else KELDO.DAT in the folder itself (a build folder links the
// source tree's data/KELDO.DAT there). Its absolute path with every link resolved; empty when
// neither is a regular file.
std::string sampleListBeside(const std::string& programFolder);

}  // namespace keldo
