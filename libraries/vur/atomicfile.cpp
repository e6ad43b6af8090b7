#include "vur/atomicfile.h"

#include "vur/regularfile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unordered_map>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vur::files {

namespace {

// The temporary's name: "." + name + kMarker + random and check characters. Earlier versions
// wrote "." + name + kOldInfix + the same six characters.
constexpr std::string_view kMarker = ".~";
constexpr std::string_view kOldInfix = ".tmp-";
constexpr std::size_t kRandomChars = 3;
constexpr std::size_t kCheckChars = 3;
constexpr std::size_t kNewTail = kMarker.size() + kRandomChars + kCheckChars;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// What SQLite adds to a database's name for the files it keeps beside it.
constexpr std::string_view kSideSuffixes[] = {"-journal", "-wal", "-shm"};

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

std::string inFolder(const std::string &folder, std::string_view name)
{
    return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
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

// The part of `name` a temporary's name carries: all of it, or its first bytes up to a
// character's start (UTF-8) when the whole would pass the folder's limit.
std::string_view stemOf(std::string_view name, std::size_t nameMax)
{
    const std::size_t room = nameMax > 1 + kNewTail + 1 ? nameMax - 1 - kNewTail : 1;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// Whether `name` is "." + stem + `infix` + three characters and their check.
bool hasTail(std::string_view name, std::string_view infix)
{
    const std::size_t tail = infix.size() + kRandomChars + kCheckChars;
    if (name.size() < 1 + 1 + tail || name.front() != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - tail);
    if (suffix.substr(0, infix.size()) != infix)
        return false;
    const std::string_view chars = suffix.substr(infix.size());
    for (char c : chars)
        if (!isAlnum(c))
            return false;
    const std::string_view file = name.substr(1, name.size() - 1 - tail);
    return checkChars(file, chars.substr(0, kRandomChars)) == chars.substr(kRandomChars);
}

// The temporary whose side file SQLite named `name`; empty for any other name.
std::string_view sideFileOwner(std::string_view name)
{
    for (std::string_view suffix : kSideSuffixes)
        if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
            const std::string_view owner = name.substr(0, name.size() - suffix.size());
            if (IsWriterTemporaryName(owner))
                return owner;
        }
    return {};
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

// Removes the side file `name` when it is a regular file of the user's own.
bool removeSideFile(const std::string &folder, const std::string &name, uid_t me)
{
    const std::string path = inFolder(folder, name);
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me && ::unlink(path.c_str()) == 0;
}

// The folders cleaned in this run, each by its name and its identity (a folder made again
// under the same name, or another one that got a removed folder's inode, is a new one), with
// the longest name it takes.
struct CleanedFolder {
    dev_t device;
    ino_t inode;
    std::size_t nameMax;
};

std::mutex g_cleanedLock;
std::unordered_map<std::string, CleanedFolder> g_cleaned;

std::size_t folderNameMax(const std::string &folder)
{
    errno = 0;
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? std::size_t(n) : DefaultNameMax;
}

// Marks `folder` as cleaned in this run; true when it was not yet. `nameMax` receives the
// longest name it takes.
bool markCleaned(const std::string &folder, std::size_t &nameMax)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        nameMax = DefaultNameMax;
        return true; // the creation of the temporary says what is wrong
    }
    std::lock_guard lock(g_cleanedLock);
    const auto found = g_cleaned.find(folder);
    if (found != g_cleaned.end() && found->second.device == st.st_dev && found->second.inode == st.st_ino) {
        nameMax = found->second.nameMax;
        return false;
    }
    nameMax = folderNameMax(folder);
    g_cleaned[folder] = CleanedFolder{st.st_dev, st.st_ino, nameMax};
    return true;
}

// Whether the file `st` at `path` was made read-only by its user: no write right for anyone,
// or none for this process (a plain write would be refused). The administrator may write
// into any file, but a file nobody may write into was protected on purpose.
bool madeReadOnly(const std::string &path, const struct stat &st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Where the chain of symbolic links at `path` ends, whether a file is there or not: a link
// made before its file (a settings file kept in a dotfiles folder, before the first start)
// names where the file goes, as a shell's redirection into it would create it. 0, ELOOP for
// a chain that never ends, or the system's error number.
int followLinks(const std::string &path, std::string &end)
{
    std::string current = path;
    // The kernel's own bound on a chain of links (SYMLOOP_MAX, 40 on Linux).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            end = current;
            return 0;
        }
        char text[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), text, sizeof text - 1);
        if (n <= 0)
            return n < 0 ? errno : ENOENT;
        std::string next(text, std::size_t(n));
        // A relative link names a file beside the link.
        if (next.front() != '/')
            next = folderOf(current) + "/" + next;
        current = next;
    }
    return ELOOP;
}

// The file that replacing `path` replaces (a symbolic link's target), and whether it may be:
// 0, or NotRegularError, ReadOnlyError for a read-only file, or the system's error number for a path
// that cannot name a file. `mode` receives the old file's access rights, `exists` whether
// there is one.
int checkTarget(const std::string &path, std::string &target, mode_t &mode, bool &exists)
{
    target = path;
    exists = false;
    mode = mode_t(NewFileMode());
    if (path.empty())
        return ENOENT;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The file a link names is replaced, not the link; a link whose file is not there
        // yet names where it goes.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            target = resolved;
        else if (const int e = followLinks(path, target))
            return e;
    }
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(st.st_mode))
        return NotRegularError;
    if (madeReadOnly(target, st))
        return ReadOnlyError;
    exists = true;
    mode = st.st_mode & 07777;
    return 0;
}

// Creates and locks a temporary file of the writer's names for `target` in its folder (the
// first write into a folder in this run removes there what killed writes left): 0 with `fd`
// and `temporary` set, or the system's error number.
int createTemporary(const std::string &target, std::string &temporary, int &fd)
{
    fd = -1;
    const std::string folder = folderOf(target);
    std::size_t nameMax = DefaultNameMax;
    if (markCleaned(folder, nameMax))
        RemoveLeftTemporaries(folder);
    const std::string name = baseName(target);
    const std::string stem(stemOf(name, nameMax));
    const std::string prefix = inFolder(folder, TemporaryPrefix(name, nameMax));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string random = randomChars();
        const std::string candidate = prefix + random + checkChars(stem, random);
        const int made = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return errno;
        }
        // Between the creation and the lock, another writer's clean-up may have taken the
        // file for a killed write's: then it is gone, and another name is tried.
        struct stat own {};
        if (lockFile(made, LOCK_EX) != 0 || ::fstat(made, &own) != 0 || own.st_nlink == 0) {
            ::close(made);
            continue;
        }
        fd = made;
        temporary = candidate;
        return 0;
    }
    return EEXIST;
}

} // namespace

int WriteAll(int fd, const void *data, std::size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}

std::string TemporaryPrefix(std::string_view name, std::size_t nameMax)
{
    return "." + std::string(stemOf(name, nameMax)) + std::string(kMarker);
}

bool IsWriterTemporaryName(std::string_view name)
{
    return hasTail(name, kMarker) || hasTail(name, kOldInfix);
}

std::vector<std::string> RemoveLeftTemporaries(const std::string &folder)
{
    std::vector<std::string> removed;
    const std::string dirPath = folder.empty() ? std::string(".") : folder;
    std::size_t nameMax = 0;
    markCleaned(dirPath, nameMax);
    DIR *dir = ::opendir(dirPath.c_str());
    if (!dir)
        return removed;
    std::vector<std::string> temporaries;
    std::map<std::string, std::vector<std::string>> sides; // by the temporary they belong to
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() < 2 || name.front() != '.')
            continue; // the writer's names, and those SQLite makes of them, are hidden
        if (IsWriterTemporaryName(name))
            temporaries.emplace_back(name);
        else if (const std::string_view owner = sideFileOwner(name); !owner.empty())
            sides[std::string(owner)].emplace_back(name);
    }
    ::closedir(dir);
    const uid_t me = ::geteuid();
    auto removeSides = [&](const std::string &temporary) {
        const auto found = sides.find(temporary);
        if (found == sides.end())
            return;
        for (const std::string &side : found->second)
            if (removeSideFile(dirPath, side, me))
                removed.push_back(side);
        sides.erase(found);
    };
    for (const std::string &name : temporaries) {
        const std::string path = inFolder(dirPath, name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // A live writer holds its lock until its rename: a file that cannot be locked at
        // once is being written. The name must still be the file locked. Its side files go
        // while the lock is held, before the temporary's name is free again.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == me
            && lockFile(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            removeSides(name);
            if (::unlink(path.c_str()) == 0)
                removed.push_back(name);
        } else {
            sides.erase(name); // a live writer's
        }
        ::close(fd);
    }
    // Side files whose temporary is gone (removed by an earlier version that left them): the
    // temporary's name is taken, locked, while they go, so that no writer can start under it
    // meanwhile; one that has just started keeps its name and its files.
    while (!sides.empty()) {
        const std::string temporary = sides.begin()->first;
        const std::string path = inFolder(dirPath, temporary);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            sides.erase(sides.begin());
            continue;
        }
        if (lockFile(fd, LOCK_EX | LOCK_NB) == 0)
            removeSides(temporary);
        else
            sides.erase(temporary);
        ::unlink(path.c_str());
        ::close(fd);
    }
    return removed;
}

int CreateTemporaryFile(const std::string &path, std::string &temporary, int *error)
{
    int fd = -1;
    const int e = createTemporary(path, temporary, fd);
    if (error)
        *error = e;
    return fd;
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
    mode_t mode = 0;
    bool exists = false;
    if (const int e = checkTarget(path, m_target, mode, exists)) {
        m_error = e;
        return false;
    }
    if (const int e = createTemporary(m_target, m_temporary, m_fd)) {
        m_error = e;
        return false;
    }
    // The file gets the old file's access rights, else those the user's mask gives a new
    // file (not the 0600 of the creation).
    ::fchmod(m_fd, mode);
    if (keepContent && exists) {
        ReadStatus why = ReadStatus::Read;
        int openError = 0;
        const int in = OpenRegular(m_target, nullptr, &why, &openError);
        if (in < 0) {
            const int e = why == ReadStatus::NotRegular ? NotRegularError : openError ? openError : EIO;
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
    if (const int e = WriteAll(m_fd, data, size)) {
        Fail(e);
        return false;
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0) {
        Fail(EBADF);
        return false;
    }
    const bool durable = m_durability == Durability::Kept;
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

bool WriteFileWhole(const std::string &path, const void *data, std::size_t size, Durability durability, int *error)
{
    AtomicFile file(durability);
    const bool ok = file.Open(path) && file.Write(data, size) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}

bool ReplaceWithWritten(const std::string &written, const std::string &path, Durability durability, int *error)
{
    auto fail = [&](int e) {
        ::unlink(written.c_str());
        if (error)
            *error = e;
        return false;
    };
    std::string target;
    mode_t mode = 0;
    bool exists = false;
    if (const int e = checkTarget(path, target, mode, exists))
        return fail(e);
    const bool durable = durability == Durability::Kept;
    if (durable) {
        const int fd = ::open(written.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        const int synced = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (synced != 0)
            return fail(synced);
    }
    if (::rename(written.c_str(), target.c_str()) != 0)
        return fail(errno);
    if (durable)
        syncFolder(folderOf(target));
    return true;
}

int OpenRegularForWriting(const std::string &path, WriteMode mode, int *error)
{
    auto fail = [error](int e) {
        if (error)
            *error = e;
        return -1;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(NotRegularError);
        // The administrator could write into it; the user made it read-only on purpose.
        if (madeReadOnly(path, st))
            return fail(ReadOnlyError);
    }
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
