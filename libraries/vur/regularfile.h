#pragma once
// Opening and reading the library's files by name: regular files only, their size known
// before anything is read. A FIFO, a device or a folder put in a file's place is refused
// without waiting (opened for reading, a FIFO holds the open until a writer comes, and a
// device such as /dev/zero never ends), and a file beyond the reader's limit is refused
// rather than read into memory. Every reader of a named file in the library goes through
// these.
#include <cstdint>
#include <string>
#include <vector>

namespace vur::files {

enum class ReadStatus {
    Read,       // the whole file is in the buffer
    Missing,    // no such file, or no access
    NotRegular, // a FIFO, a device, a socket or a folder
    TooLarge,   // larger than the reader's limit
    Unreadable, // opened, but a read failed
};

// A descriptor open for reading on the regular file at `path`, or -1 (with the reason in
// `why` when given). `size` receives the file's size in bytes. The caller closes it.
int OpenRegular(const std::string &path, std::uint64_t *size = nullptr, ReadStatus *why = nullptr);

// The whole file, at most `limit` bytes.
ReadStatus ReadWhole(const std::string &path, std::string &out, std::uint64_t limit);
ReadStatus ReadWhole(const std::string &path, std::vector<unsigned char> &out, std::uint64_t limit);

// True when `path` names a regular file (links followed); nothing is opened.
bool IsRegular(const std::string &path);

} // namespace vur::files
