#include "vur/publishedfiles.h"
#include "vur/regularfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur::catalog {

SystemFileLayer::~SystemFileLayer()
{
    closeAll();
}

void SystemFileLayer::closeAll()
{
    for (auto &entry : m_open) {
        if (entry.second.map)
            ::munmap(const_cast<unsigned char *>(entry.second.map), std::size_t(entry.second.mapped));
        if (entry.second.fd >= 0)
            ::close(entry.second.fd);
    }
    m_open.clear();
    m_last = nullptr;
    m_lastPath.clear();
}

SystemFileLayer::Open *SystemFileLayer::file(const std::string &path)
{
    if (m_last && path == m_lastPath)
        return m_last;
    auto it = m_open.find(path);
    if (it == m_open.end()) {
        // A chart touches a few dozen zone files; past that many, start afresh.
        if (m_open.size() >= 64)
            closeAll();
        const int fd = files::OpenRegular(path);
        if (fd < 0)
            return nullptr;
        it = m_open.emplace(path, Open{fd, nullptr, 0}).first;
    }
    m_lastPath = path;
    m_last = &it->second;
    return m_last;
}

std::int64_t SystemFileLayer::size(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return std::int64_t(st.st_size);
}

bool SystemFileLayer::present(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool SystemFileLayer::read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n)
{
    Open *f = file(path);
    if (!f)
        return false;
    const int fd = f->fd;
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

const unsigned char *SystemFileLayer::view(const std::string &path, std::uint64_t offset, std::size_t n)
{
    Open *f = file(path);
    if (!f)
        return nullptr;
    if (offset + n > f->mapped || !f->map) {
        // Mapped for the first time, or asked past the size it was mapped at: map the
        // file as it now stands.
        struct stat st {};
        if (::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
            offset + n > std::uint64_t(st.st_size))
            return nullptr;
        if (f->map)
            ::munmap(const_cast<unsigned char *>(f->map), std::size_t(f->mapped));
        f->map = nullptr;
        f->mapped = 0;
        void *m = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, f->fd, 0);
        if (m == MAP_FAILED)
            return nullptr;
        f->map = static_cast<const unsigned char *>(m);
        f->mapped = std::uint64_t(st.st_size);
    }
    return f->map + offset;
}

bool lowerBoundRecords(FileLayer &files, const std::string &path, std::uint64_t count, std::size_t recordSize,
                       std::int64_t key, std::uint64_t &at)
{
    std::uint64_t lo = 0, hi = count;
    // The records in place when the layer maps them, else 4-byte reads.
    const unsigned char *all = count > 0 ? files.view(path, 0, std::size_t(count * recordSize)) : nullptr;
    unsigned char word[4];
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        const unsigned char *w = word;
        if (all)
            w = all + mid * recordSize;
        else if (!files.read(path, mid * recordSize, word, 4))
            return false;
        if (le32(w) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    at = lo;
    return true;
}

} // namespace vur::catalog
