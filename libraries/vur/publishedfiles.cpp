#include "vur/publishedfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur::catalog {

SystemFileLayer::~SystemFileLayer()
{
    closeAll();
}

void SystemFileLayer::closeAll()
{
    for (auto &entry : m_open)
        if (entry.second >= 0)
            ::close(entry.second);
    m_open.clear();
}

int SystemFileLayer::descriptor(const std::string &path)
{
    if (auto it = m_open.find(path); it != m_open.end())
        return it->second;
    // A chart touches a few dozen zone files; past that many, start afresh.
    if (m_open.size() >= 64)
        closeAll();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        m_open.emplace(path, fd);
    return fd;
}

std::int64_t SystemFileLayer::size(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return std::int64_t(st.st_size);
}

bool SystemFileLayer::read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n)
{
    const int fd = descriptor(path);
    if (fd < 0)
        return false;
    auto *out = static_cast<unsigned char *>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out + done, n - done, off_t(offset + done));
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

bool lowerBoundRecords(FileLayer &files, const std::string &path, std::uint64_t count, std::size_t recordSize,
                       std::int64_t key, std::uint64_t &at)
{
    std::uint64_t lo = 0, hi = count;
    unsigned char word[4];
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (!files.read(path, mid * recordSize, word, 4))
            return false;
        if (le32(word) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    at = lo;
    return true;
}

} // namespace vur::catalog
