/*
 * Moves exact byte ranges through POSIX descriptors and replaces files by way of a temporary one.
 * A reader opens a ReadFile, takes its size and fetches ranges with ReadAt; a writer gives
 * WriteAtomically a callback, which can send its bytes through WriteAll. Calls interrupted by a
 * signal are repeated.
 */
#include "voz/fileio.h"

#include "vur/atomicfile.h"
#include "vur/regularfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace voz::detail {

bool WriteAll(int fd, const void *data, std::size_t size)
{
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // One write may take fewer bytes than asked, so the rest goes round again.
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool ReadAt(int fd, void *data, std::size_t size, std::int64_t offset)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The file ended before size bytes arrived; a partly filled buffer counts as failure.
        if (n == 0)
            return false;
        p += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

std::int64_t FileSize(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return std::int64_t(st.st_size);
}

bool WriteAtomically(const std::string &path, vur::files::Durability durability,
                     const std::function<bool(int fd)> &write)
{
    vur::files::AtomicFile file(durability);
    if (!file.Open(path))
        return false;
    // Cleared so that a callback returning false without a failed system call is recorded as EIO,
    // not as some earlier error.
    errno = 0;
    if (!write(file.Descriptor()))
        file.Fail(errno != 0 ? errno : EIO);
    return file.Commit();
}

ReadFile::ReadFile(const std::string &path)
{
    if (path.empty())
        return;
    // A regular file only: a FIFO in an image's place would hold the open until a writer
    // comes, a device such as /dev/zero never ends.
    std::uint64_t size = 0;
    m_fd = vur::files::OpenRegular(path, &size);
    if (m_fd >= 0)
        m_size = std::int64_t(size);
}

ReadFile::~ReadFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace voz::detail
