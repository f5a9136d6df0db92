#include "wordlist/word_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "base/quoted.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "wordlist/item_reader.h"
#include "wordlist/list_file.h"
#include "wordlist/word_list_builder.h"

namespace keldo {

namespace {

// Word spans are 32-bit offsets into the one block of words.
constexpr std::uint64_t maxWordBytes = std::numeric_limits<std::uint32_t>::max();

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Moves `fd`, a regular file at its start, past a byte order mark there; whether there was one.
bool skipByteOrderMark(int fd) {
    char start[3];
    if (retryOnInterrupt([&] { return ::pread(fd, start, sizeof start, 0); }) != 3 ||
        std::string_view(start, 3) != byteOrderMark) {
        return false;
    }
    return ::lseek(fd, 3, SEEK_SET) == 3;
}

// The two passes of the loader, `reader` at the start of the first and `again()` putting it at
// the start of the second.
template <typename StartAgain>
WordListBuilder twoPasses(ItemReader& reader, StartAgain again, std::int32_t most, ListEncoding from) {
    // The first pass only counts, so that the table and the block of words are made once at
    // their final size. Its count is not bounded while it runs: the pass goes to the end and only
    // then is the count refused.
    const ItemReader::Skipped firstPass = reader.skipToEnd();
    WordListBuilder builder(firstPass.items, firstPass.bytes, most, from);
    again();
    builder.fill(reader);
    return builder;
}

// The words as read, or as they are turned into UTF-8.
ListEncoding storedFrom(EncodingChoice choice) {
    switch (choice) {
    case EncodingChoice::latin1: return ListEncoding::latin1;
    case EncodingChoice::cp1252: return ListEncoding::cp1252;
    default: return ListEncoding::cp437;
    }
}

// KELDO.DAT holds what it always could; a list named on the command line any number of words the
// generator can draw.
bool namedList(const ListSource& source) { return !source.file.empty() || source.stream >= 0; }
std::int32_t mostWords(const ListSource& source) { return namedList(source) ? maxListWordCount : maxWordCount; }

// Refuses (Refusal) UTF-8 chosen for `words`, which are not valid UTF-8, with a line that names
// the list as `listShownAs` and says where its first bad byte is.
[[noreturn]] void refuseAsUtf8(const WordList& words, std::string_view listShownAs) {
    std::string where = ": it is not valid UTF-8";
    if (const auto bad = firstBadUtf8Byte(words)) {
        char text[96];
        std::snprintf(text, sizeof text, ": word %d is not valid UTF-8 at its byte %zu (0x%02X)", bad->word, bad->byte,
                      bad->value);
        where = text;
    }
    refuse(std::string(listShownAs) + where + "; name its encoding with --encoding=cp437, latin1 or cp1252");
}

// The list of the words stored, read as `encoding` under `choice`; refuses UTF-8 chosen for words
// that are not.
WordList finishList(WordListBuilder built, ListEncoding encoding, EncodingChoice choice, const std::string& shown) {
    const bool valid = built.tally().valid();
    WordList words = std::move(built).finish(encoding, choice == EncodingChoice::automatic);
    if (encoding == ListEncoding::utf8 && !valid) refuseAsUtf8(words, shown);
    return words;
}

// `count` with a blank between each group of three digits, as the lines write their numbers.
std::string grouped(std::int64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ' ');
    return digits;
}

// The reader and the table say what happened; the list is named here, where it is known.
void nameTheList(RunError& failure, const ListSource& source, const std::string& shown) {
    if (!failure.detail.empty() && !failure.detail.starts_with(shown + ": ")) failure.detail = shown + ": " + failure.detail;
    if (failure.number == error::subscriptOutOfRange) {
        failure.detail += namedList(source) ? "; split it, or take a part of it"
                                            : "; keldo --list KELDO.DAT reads lists of up to " +
                                                  grouped(maxListWordCount) + " words";
    }
}

}  // namespace

WordList WordList::fromWords(const std::vector<std::string>& words) {
    std::uint64_t bytes = 0;
    for (const std::string& word : words) bytes += word.size();
    WordListBuilder builder(static_cast<std::int64_t>(words.size()), bytes, maxListWordCount);
    const std::vector<std::string_view> views(words.begin(), words.end());
    builder.add(views);
    const ListEncoding encoding = encodingOf(EncodingChoice::automatic, builder.tally(), false);
    return std::move(builder).finish(encoding);
}

WordListBuilder::WordListBuilder(std::int64_t items, std::uint64_t wordBytes, std::int32_t most, ListEncoding from)
    : room_(static_cast<std::size_t>(items)), from_(from) {
    if (items > most) {
        fatalError(error::subscriptOutOfRange,
                   std::to_string(items) + " words, more than the " + std::to_string(most) + " a list may hold");
    }
    if (wordBytes > maxWordBytes) {
        fatalError(error::outOfStringSpace, "more than 4 GiB of words, more than a list may hold");
    }
    try {
        starts_.resize(static_cast<std::size_t>(items) + 1);
        starts_[0] = 0;
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory, "no memory left for a table of " + std::to_string(items) + " words");
    }
    try {
        bytes_.resize(wordBytes + copySlack);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace, "no memory left for " + std::to_string(wordBytes) + " bytes of words");
    }
}

void WordListBuilder::fill(ItemReader& reader) {
    if (from_ == ListEncoding::cp437) {
        fillAsRead(reader);
        return;
    }
    // The entries made by the first pass are all there is: a file that gained items since then
    // gives no more than they hold.
    std::array<std::string_view, 256> words;
    while (room_ > 0) {
        const std::size_t got = reader.readItems(std::span(words).first(std::min(words.size(), room_)));
        joinedLines_ = reader.joinedLines();
        nulBytes_ = reader.nulBytes();
        if (got == 0) return;
        room_ -= got;
        storeEach(std::span(words).first(got));
    }
}

void WordListBuilder::fillAsRead(ItemReader& reader) {
    while (room_ > 0) {
        WordStore store{.bytes = bytes_.data(),
                        .used = used_,
                        .capacity = bytes_.size() - copySlack,
                        .ends = starts_.data() + stored_ + 1,
                        .room = room_,
                        .classes = counts_};
        const std::string_view stretch = reader.storeItems(store);
        const std::size_t got = room_ - store.room;
        if (got > 0) {
            // Between the words of the stretch lie only the ASCII bytes that end and trim items.
            tally_.add(stretch);
            used_ = store.used;
            stored_ += got;
            room_ = store.room;
            counts_ = store.classes;
            continue;
        }
        // An item read by the rules, or one that needs more room than the block has: it may
        // refill the buffer, and is stored before the next call.
        std::string_view word;
        const std::size_t read = reader.readItems(std::span(&word, 1));
        joinedLines_ = reader.joinedLines();
        nulBytes_ = reader.nulBytes();
        if (read == 0) return;
        --room_;
        storeRead(word);
    }
    joinedLines_ = reader.joinedLines();
    nulBytes_ = reader.nulBytes();
}

void WordListBuilder::add(std::span<const std::string_view> words) {
    const std::size_t taken = std::min(words.size(), room_);
    room_ -= taken;
    storeEach(words.first(taken));
}

void WordListBuilder::makeRoom(std::size_t bytes) {
    if (used_ + bytes + copySlack <= bytes_.size()) return;
    // Only a file that changed after the first pass, or words turned into UTF-8, need more.
    if (used_ + bytes > maxWordBytes) fatalError(error::outOfStringSpace, "more than 4 GiB of words");
    try {
        bytes_.resize(std::max(used_ + bytes, 2 * used_) + copySlack);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace, "no memory left for the words");
    }
}

void WordListBuilder::storeRead(std::string_view word) {
    tally_.add(word);
    makeRoom(word.size());
    char* const at = bytes_.data() + used_;
    if (word.size() <= copySlack) {
        std::memcpy(at, word.data(), copySlack);
    } else {
        std::memcpy(at, word.data(), word.size());
    }
    used_ += word.size();
    endWord(word);
}

void WordListBuilder::storeEach(std::span<const std::string_view> words) {
    for (const std::string_view word : words) {
        makeRoom(word.size() * utf8BytesPerByte(from_));
        const std::size_t begin = used_;
        char* at = bytes_.data() + used_;
        if (from_ == ListEncoding::cp437) {
            std::memcpy(at, word.data(), word.size());
            used_ += word.size();
        } else {
            struct Writer {
                char* at;
                void push_back(char c) { *at++ = c; }
            } writer{at};
            appendAsUtf8(writer, word, from_);
            used_ = static_cast<std::size_t>(writer.at - bytes_.data());
        }
        const std::string_view stored(bytes_.data() + begin, used_ - begin);
        tally_.add(stored);
        endWord(stored);
    }
}

WordList WordListBuilder::finish(ListEncoding encoding, bool guessed) && {
    bytes_.resize(used_);
    starts_.resize(stored_ + 1);
    WordList list;
    list.bytes_ = std::move(bytes_);
    list.starts_ = std::move(starts_);
    list.count_ = static_cast<std::int32_t>(stored_);
    list.counts_ = {.plain = counts_[static_cast<std::size_t>(WordClass::plain)],
                     .excluded = counts_[static_cast<std::size_t>(WordClass::excluded)],
                     .lead = counts_[static_cast<std::size_t>(WordClass::lead)],
                     .tail = counts_[static_cast<std::size_t>(WordClass::tail)]};
    list.encoding_ = encoding;
    list.ascii_ = tally_.ascii();
    list.joinedLines_ = joinedLines_;
    list.look_ = lookAtBytes({list.bytes_.data(), used_}, {list.starts_.data(), stored_ + 1},
                             {.cp437 = heldAs(encoding) == TextEncoding::cp437,
                              .guessed = guessed,
                              .ascii = list.ascii_,
                              .nulBytes = nulBytes_});
    return list;
}

std::optional<BadUtf8Byte> firstBadUtf8Byte(const WordList& words) {
    for (std::int32_t i = 1; i <= words.count(); ++i) {
        const std::string_view word = words.word(i);
        if (const Utf8Scan scan = scanUtf8(word); scan.firstBadByte) {
            return BadUtf8Byte{i, *scan.firstBadByte + 1, static_cast<unsigned char>(word[*scan.firstBadByte])};
        }
    }
    return std::nullopt;
}

std::string shownAs(const ListSource& source) {
    if (source.file.empty()) return defaultListName;
    return source.file == "-" ? "standard input" : quotedName(source.file);
}

namespace {

// Loads the list of `source` from `inMemory` when given, else from its file or stream, which
// `listFile` is then left holding.
WordList loadList(OpenFile& listFile, const ListSource& source, std::optional<std::string_view> inMemory) {
    const std::string shown = shownAs(source);
    const std::int32_t most = mostWords(source);
    const ListEncoding from = storedFrom(source.encoding);
    const auto open = [&source] {
        if (source.stream >= 0) {
            // A descriptor of the list's own, so that the list kept open is never standard input.
            const int fd = ::fcntl(source.stream, F_DUPFD_CLOEXEC, 3);
            if (fd < 0) fatalError(error::pathFileAccessError, systemReason(errno));
            return OpenFile(fd);
        }
        return source.file.empty() ? openWordListFile(source.directory) : openWordListPath(source.file);
    };
    try {
        OpenFile file;
        std::optional<StreamBytes> stream;
        if (!inMemory) {
            file = open();
            if (source.stream >= 0 || !isRegularFile(file)) stream = readStream(file.fd(), maxWordBytes);
            if (stream) inMemory = stream->bytes();
        }
        // The words, and whether a byte order mark was taken off before them (`dropMark`: one is).
        bool hadMark = false;
        std::optional<WordListBuilder> built;
        const auto load = [&](bool dropMark) {
            if (inMemory) {
                std::string_view bytes = *inMemory;
                hadMark = dropMark && bytes.starts_with(byteOrderMark);
                if (hadMark) bytes.remove_prefix(byteOrderMark.size());
                ItemReader reader(bytes, source.rules);
                built.emplace(twoPasses(reader, [&] { reader.startOver(bytes); }, most, from));
                return;
            }
            if (!file.isOpen()) file = open();
            hadMark = dropMark && skipByteOrderMark(file.fd());
            // One reader for both passes: its buffers are made, and their pages touched, once.
            ItemReader reader(file.fd(), ItemReader::defaultBufferSize, source.rules);
            const auto again = [&] {
                file.close();
                file = open();
                if (dropMark) skipByteOrderMark(file.fd());
                reader.startOver(file.fd());
            };
            built.emplace(twoPasses(reader, again, most, from));
        };
        load(mayBeUtf8(source.encoding));
        ListEncoding encoding = encodingOf(source.encoding, built->tally(), hadMark);
        if (hadMark && source.encoding == EncodingChoice::automatic && encoding == ListEncoding::cp437) {
            // Not UTF-8 after all: in code page 437 those three bytes are letters of the first item.
            if (!inMemory) file.close();
            load(false);
            encoding = ListEncoding::cp437;
        }
        WordList words = finishList(std::move(*built), encoding, source.encoding, shown);
        listFile = std::move(file);
        return words;
    } catch (RunError& failure) {
        nameTheList(failure, source, shown);
        throw;
    }
}

}  // namespace

WordList loadWordList(OpenFile& listFile, const ListSource& source) { return loadList(listFile, source, std::nullopt); }

WordList loadListBytes(std::string_view bytes, const ListSource& source) {
    OpenFile none;
    return loadList(none, source, bytes);
}

WordList loadWordList(OpenFile& listFile, const std::string& directory) {
    return loadWordList(listFile, ListSource{.directory = directory, .file = {}, .stream = -1, .rules = {}, .encoding = {}});
}

WordList wordListOf(std::span<const std::string_view> words, const ListSource& source) {
    const std::string shown = shownAs(source);
    try {
        std::uint64_t bytes = 0;
        for (const std::string_view word : words) {
            // The reader's limit on an item, which a word of the file would have met there.
            if (word.size() > static_cast<std::size_t>(maxItemLength)) fatalError(error::illegalFunctionCall, std::string(wordTooLong));
            bytes += word.size();
        }
        WordListBuilder builder(static_cast<std::int64_t>(words.size()), bytes, mostWords(source), storedFrom(source.encoding));
        builder.add(words);
        const ListEncoding encoding = encodingOf(source.encoding, builder.tally(), false);
        return finishList(std::move(builder), encoding, source.encoding, shown);
    } catch (RunError& failure) {
        nameTheList(failure, source, shown);
        throw;
    }
}

}  // namespace keldo
