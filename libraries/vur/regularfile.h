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
    Missing,    // no such file (ENOENT): nothing of the user's stands there
    NotRegular, // a FIFO, a device, a socket or a folder
    TooLarge,   // larger than the reader's limit
    Unreadable, // opened, but a read failed
    CannotOpen, // there (or its path is), but the open failed for another reason than its
                // absence: no access, a loop of links, a file in the path, a disk error...
};

// A descriptor open for reading on the regular file at `path`, or -1 (with the reason in
// `why` and the system's error number in `error`, when given). `size` receives the file's
// size in bytes. The caller closes it.
int OpenRegular(const std::string &path, std::uint64_t *size = nullptr, ReadStatus *why = nullptr,
                int *error = nullptr);

// Reads `size` bytes from the start of the open descriptor `fd` into `data`; `done` receives
// how many came (fewer when the file shrank meanwhile). Unreadable when a read fails, with
// the system's error number in `error` when given.
ReadStatus ReadOpened(int fd, char *data, std::uint64_t size, std::uint64_t &done, int *error = nullptr);

// The whole file, at most `limit` bytes; `error` receives the system's error number of a
// failed open or read (0 otherwise).
ReadStatus ReadWhole(const std::string &path, std::string &out, std::uint64_t limit, int *error = nullptr);
ReadStatus ReadWhole(const std::string &path, std::vector<unsigned char> &out, std::uint64_t limit,
                     int *error = nullptr);

// True when `path` names a regular file (links followed); nothing is opened.
bool IsRegular(const std::string &path);

// What a failed reading found, as one number a reader may hand on beside its own error code:
// ENOENT for a missing file, NotRegularError (vur/atomicfile.h) for a FIFO, a device or a
// folder, EFBIG for a file beyond the reader's limit, else the system's number of the failed
// open or read `error` (EIO when there was none); 0 for Read.
int ReadFailureNumber(ReadStatus status, int error);

// The access rights the user's mask gives a new file (0666 without the mask's bits): what a
// file written through a temporary file (mkstemp makes it 0600) takes before its rename.
// Read from /proc/self/status, so that the process's mask is never changed, not even for a
// moment; from umask(2) where that line is missing.
unsigned NewFileMode();

} // namespace vur::files
