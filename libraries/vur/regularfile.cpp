#include "vur/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur::files {

int OpenRegular(const std::string &path, std::uint64_t *size, ReadStatus *why)
{
    ReadStatus dummy = ReadStatus::Read;
    ReadStatus &status = why ? *why : dummy;
    // Non-blocking: a FIFO opened for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        status = errno == EISDIR ? ReadStatus::NotRegular : ReadStatus::Missing;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        status = ReadStatus::Unreadable;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        status = ReadStatus::NotRegular;
        return -1;
    }
    // Reads of a regular file never wait anyway; later reads see a plain descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size)
        *size = std::uint64_t(st.st_size);
    status = ReadStatus::Read;
    return fd;
}

namespace {

template <typename Buffer>
ReadStatus readWhole(const std::string &path, Buffer &out, std::uint64_t limit)
{
    out.clear();
    std::uint64_t size = 0;
    ReadStatus status = ReadStatus::Read;
    const int fd = OpenRegular(path, &size, &status);
    if (fd < 0)
        return status;
    if (size > limit) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    out.resize(std::size_t(size));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, reinterpret_cast<char *>(out.data()) + done, std::size_t(size) - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return ReadStatus::Unreadable;
        }
        if (n == 0)
            break; // the file shrank meanwhile: what was there
        done += std::size_t(n);
    }
    out.resize(done);
    ::close(fd);
    return ReadStatus::Read;
}

} // namespace

ReadStatus ReadWhole(const std::string &path, std::string &out, std::uint64_t limit)
{
    return readWhole(path, out, limit);
}

ReadStatus ReadWhole(const std::string &path, std::vector<unsigned char> &out, std::uint64_t limit)
{
    return readWhole(path, out, limit);
}

bool IsRegular(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace vur::files
