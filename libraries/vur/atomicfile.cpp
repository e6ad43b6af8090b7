#include "vur/atomicfile.h"

#include "vur/regularfile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vur::files {

namespace {

constexpr std::string_view kInfix = ".tmp-";
constexpr std::size_t kRandomChars = 3;
constexpr std::size_t kCheckChars = 3;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string baseName(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The three check characters of a temporary name: FNV-1a (64 bits) of the file's name and
// the random characters, in base 62.
std::string checkChars(std::string_view name, std::string_view random)
{
    std::uint64_t h = 14695981039346656037ULL;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ULL;
    };
    for (char c : name)
        mix(static_cast<unsigned char>(c));
    mix(0);
    for (char c : random)
        mix(static_cast<unsigned char>(c));
    std::string out;
    for (std::size_t i = 0; i < kCheckChars; ++i) {
        out += kAlphabet[h % kAlphabet.size()];
        h /= kAlphabet.size();
    }
    return out;
}

std::string randomChars()
{
    unsigned char bytes[kRandomChars] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's generator: the clock and the process, enough to differ
        // (a name taken is simply tried again).
        struct timespec t {};
        ::clock_gettime(CLOCK_REALTIME, &t);
        std::uint64_t v = std::uint64_t(t.tv_nsec) ^ (std::uint64_t(::getpid()) << 20) ^ std::uint64_t(t.tv_sec);
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 6364136223846793005ULL + 1442695040888963407ULL;
            b ^= static_cast<unsigned char>(v >> 56);
        }
    }
    std::string out;
    for (unsigned char b : bytes)
        out += kAlphabet[b % kAlphabet.size()];
    return out;
}

bool isAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Writes all of `size` bytes; 0 or the system's error number.
int writeAll(int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}

void syncFolder(const std::string &folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

int lockFile(int fd, int how)
{
    int r;
    do {
        r = ::flock(fd, how);
    } while (r != 0 && errno == EINTR);
    return r;
}

} // namespace

std::string TemporaryPrefix(const std::string &path)
{
    return "." + baseName(path) + std::string(kInfix);
}

bool IsWriterTemporaryName(std::string_view name)
{
    const std::size_t tail = kInfix.size() + kRandomChars + kCheckChars;
    if (name.size() < 1 + 1 + tail || name.front() != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - tail);
    if (suffix.substr(0, kInfix.size()) != kInfix)
        return false;
    const std::string_view chars = suffix.substr(kInfix.size());
    for (char c : chars)
        if (!isAlnum(c))
            return false;
    const std::string_view file = name.substr(1, name.size() - 1 - tail);
    return checkChars(file, chars.substr(0, kRandomChars)) == chars.substr(kRandomChars);
}

std::vector<std::string> RemoveLeftTemporaries(const std::string &folder)
{
    std::vector<std::string> removed;
    const std::string dirPath = folder.empty() ? std::string(".") : folder;
    DIR *dir = ::opendir(dirPath.c_str());
    if (!dir)
        return removed;
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!IsWriterTemporaryName(name))
            continue;
        const std::string path = dirPath + "/" + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // A live writer holds its lock until its rename: a file that cannot be locked at
        // once is being written. The name must still be the file locked.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == me
            && lockFile(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0)
            removed.emplace_back(name);
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Open(const std::string &path, bool keepContent)
{
    Discard();
    m_error = 0;
    m_renameFailed = false;
    m_target = path;
    if (path.empty()) {
        m_error = ENOENT;
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The file a link names is replaced, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            m_target = resolved;
    }
    mode_t mode = mode_t(NewFileMode());
    bool exists = false;
    if (::stat(m_target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            m_error = NotRegularError;
            return false;
        }
        exists = true;
        mode = st.st_mode & 07777;
    }
    const std::string folder = folderOf(m_target);
    RemoveLeftTemporaries(folder);
    const std::string prefix = (folder == "/" ? std::string() : folder) + "/" + TemporaryPrefix(m_target);
    const std::string name = baseName(m_target);
    for (int attempt = 0; attempt < 1000 && m_fd < 0; ++attempt) {
        const std::string random = randomChars();
        const std::string candidate = prefix + random + checkChars(name, random);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        // Between the creation and the lock, another writer's clean-up may have taken the
        // file for a killed write's: then it is gone, and another name is tried.
        struct stat own {};
        if (lockFile(fd, LOCK_EX) != 0 || ::fstat(fd, &own) != 0 || own.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temporary = candidate;
    }
    if (m_fd < 0) {
        m_error = EEXIST;
        return false;
    }
    // The file gets the old file's access rights, else those the user's mask gives a new
    // file (not the 0600 of the creation).
    ::fchmod(m_fd, mode);
    if (keepContent && exists) {
        ReadStatus why = ReadStatus::Read;
        const int in = OpenRegular(m_target, nullptr, &why);
        if (in < 0) {
            const int e = why == ReadStatus::NotRegular ? NotRegularError : EIO;
            Discard();
            m_error = e;
            return false;
        }
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                Fail(errno);
                break;
            }
            if (n == 0 || !Write(buffer, std::size_t(n)))
                break;
        }
        ::close(in);
        if (m_error != 0) {
            const int e = m_error;
            Discard();
            m_error = e;
            return false;
        }
    }
    return true;
}

bool AtomicFile::Write(const void *data, std::size_t size)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return false;
    }
    if (m_error != 0)
        return false;
    if (const int e = writeAll(m_fd, static_cast<const char *>(data), size)) {
        Fail(e);
        return false;
    }
    return true;
}

bool AtomicFile::Commit(bool durable)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return false;
    }
    if (durable && m_error == 0 && ::fsync(m_fd) != 0)
        Fail(errno);
    if (m_error == 0 && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Fail(errno);
        m_renameFailed = true;
    }
    if (m_error != 0) {
        const int e = m_error;
        Discard();
        m_error = e;
        return false;
    }
    // The lock goes with the descriptor, after the rename: the name is the file's now.
    if (::close(m_fd) != 0)
        Fail(errno);
    m_fd = -1;
    m_temporary.clear();
    // The rename itself reaches the disk with the folder's entry.
    if (durable)
        syncFolder(folderOf(m_target));
    return m_error == 0;
}

void AtomicFile::Discard()
{
    if (m_fd >= 0) {
        // Removed while still locked: no clean-up takes it meanwhile for another's.
        ::unlink(m_temporary.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    m_temporary.clear();
}

bool WriteFileWhole(const std::string &path, const void *data, std::size_t size, int *error)
{
    AtomicFile file;
    const bool ok = file.Open(path) && file.Write(data, size) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}

int OpenRegularForWriting(const std::string &path, WriteMode mode, int *error)
{
    auto fail = [error](int e) {
        if (error)
            *error = e;
        return -1;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(NotRegularError);
    // Non-blocking: a FIFO put there meanwhile would hold the open until a reader comes.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (mode == WriteMode::Append ? O_APPEND : 0),
                          0666);
    if (fd < 0)
        return fail(errno == ENXIO || errno == EISDIR ? NotRegularError : errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(NotRegularError);
    }
    if (mode == WriteMode::Truncate && ::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace vur::files
