#include "vur/regularfile.h"
#include "vur/atomicfile.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur::files {

int OpenRegular(const std::string &path, std::uint64_t *size, ReadStatus *why, int *error)
{
    ReadStatus dummy = ReadStatus::Read;
    ReadStatus &status = why ? *why : dummy;
    int noError = 0;
    int &number = error ? *error : noError;
    number = 0;
    // Non-blocking: a FIFO opened for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        number = errno;
        // Only a name that leads nowhere is a missing file. Anything else (no access, a loop
        // of links, a file where a folder should be, a disk error) is a file that may hold
        // the user's data: its reader says so, and its writer must not take it for absent.
        // An empty name is missing too.
        if (number == ENOENT)
            status = ReadStatus::Missing;
        else if (number == EISDIR)
            status = ReadStatus::NotRegular;
        else
            status = ReadStatus::CannotOpen;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        number = errno;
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

ReadStatus ReadOpened(int fd, char *data, std::uint64_t size, std::uint64_t &done, int *error)
{
    done = 0;
    if (error)
        *error = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = errno;
            return ReadStatus::Unreadable;
        }
        if (n == 0)
            break; // the file shrank meanwhile: what was there
        done += std::uint64_t(n);
    }
    return ReadStatus::Read;
}

namespace {

template <typename Buffer>
ReadStatus readWhole(const std::string &path, Buffer &out, std::uint64_t limit, int *error)
{
    out.clear();
    std::uint64_t size = 0;
    ReadStatus status = ReadStatus::Read;
    const int fd = OpenRegular(path, &size, &status, error);
    if (fd < 0)
        return status;
    if (size > limit) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    out.resize(std::size_t(size));
    std::uint64_t done = 0;
    status = ReadOpened(fd, reinterpret_cast<char *>(out.data()), size, done, error);
    ::close(fd);
    if (status != ReadStatus::Read) {
        out.clear();
        return status;
    }
    out.resize(std::size_t(done));
    return ReadStatus::Read;
}

} // namespace

ReadStatus ReadWhole(const std::string &path, std::string &out, std::uint64_t limit, int *error)
{
    return readWhole(path, out, limit, error);
}

ReadStatus ReadWhole(const std::string &path, std::vector<unsigned char> &out, std::uint64_t limit, int *error)
{
    return readWhole(path, out, limit, error);
}

int ReadFailureNumber(ReadStatus status, int error)
{
    switch (status) {
    case ReadStatus::Read: return 0;
    case ReadStatus::Missing: return ENOENT;
    case ReadStatus::NotRegular: return NotRegularError;
    case ReadStatus::TooLarge: return EFBIG;
    case ReadStatus::Unreadable:
    case ReadStatus::CannotOpen: return error != 0 ? error : EIO;
    }
    return EIO;
}

bool IsRegular(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

unsigned NewFileMode()
{
    unsigned mask = 0;
    bool found = false;
    std::string status;
    // /proc files report a size of 0: read as far as the kernel gives.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && status.size() < 65536)
            status.append(buffer, std::size_t(n));
        ::close(fd);
    }
    const std::size_t at = status.find("\nUmask:");
    if (at != std::string::npos) {
        const char *p = status.c_str() + at + 7;
        while (*p == ' ' || *p == '\t')
            ++p;
        for (; *p >= '0' && *p <= '7'; ++p) {
            mask = mask * 8 + unsigned(*p - '0');
            found = true;
        }
    }
    if (!found) {
        const mode_t m = ::umask(0);
        ::umask(m);
        mask = unsigned(m);
    }
    return 0666u & ~mask;
}

} // namespace vur::files
