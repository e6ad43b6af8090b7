#pragma once
// Whole-file reads and writes of the image library: POSIX calls on literal paths, writes to
// a temporary file in the same folder renamed over the target.
#include <cstddef>
#include <cstdint>
#include <functional>
#include "vur/atomicfile.h"
#include <string>

namespace voz::detail {

// Writes through `write` (called with the open descriptor; false stops) into a temporary
// file beside path, then renames it over path: the computation library's one writer
// (vur/atomicfile.h), flushed first for a Kept file. False when anything fails (the
// temporary file is removed then, and a FIFO or a device in path's place is neither written
// into nor replaced).
bool WriteAtomically(const std::string &path, vur::files::Durability durability,
                     const std::function<bool(int fd)> &write);
// Writes all bytes or fails.
bool WriteAll(int fd, const void *data, std::size_t size);
// Reads exactly size bytes at offset or fails.
bool ReadAt(int fd, void *data, std::size_t size, std::int64_t offset);
// Size of an open file, -1 on failure.
std::int64_t FileSize(int fd);

// An open read-only descriptor on a regular file (anything else, or a missing file, leaves it
// closed without waiting), closed on every path.
class ReadFile {
public:
    explicit ReadFile(const std::string &path);
    ~ReadFile();
    ReadFile(const ReadFile &) = delete;
    ReadFile &operator=(const ReadFile &) = delete;
    bool open() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    std::int64_t size() const { return m_size; }

private:
    int m_fd = -1;
    std::int64_t m_size = -1;
};

} // namespace voz::detail
