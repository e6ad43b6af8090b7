#include "core/fileio.h"

#include "core/uitexts.h"
#include "vur/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::core {

namespace {

// UI texts of the reasons.
constexpr int kTextDiskFull = 9301;
constexpr int kTextQuota = 9302;
constexpr int kTextNoAccess = 9303;
constexpr int kTextReadOnly = 9304;
constexpr int kTextNoFolder = 9305;
constexpr int kTextInputOutput = 9306;
constexpr int kTextTooLarge = 9307;
constexpr int kTextSystemError = 9308;

} // namespace

namespace {

// A descriptor for reading on the regular file at `path`, or -1 with the reason: the
// computation library's opener, which never waits on a FIFO.
int openRegular(const QString &path, qint64 &size, FileReadStatus &why)
{
    std::uint64_t bytes = 0;
    vur::files::ReadStatus status = vur::files::ReadStatus::Read;
    const int fd = vur::files::OpenRegular(QFile::encodeName(path).toStdString(), &bytes, &status);
    switch (status) {
    case vur::files::ReadStatus::Read: why = FileReadStatus::Read; break;
    case vur::files::ReadStatus::Missing: why = FileReadStatus::Missing; break;
    case vur::files::ReadStatus::NotRegular: why = FileReadStatus::NotRegular; break;
    case vur::files::ReadStatus::TooLarge: why = FileReadStatus::TooLarge; break;
    case vur::files::ReadStatus::Unreadable: why = FileReadStatus::Unreadable; break;
    }
    size = qint64(bytes);
    return fd;
}

} // namespace

bool OpenRegularFile(QFile &file, const QString &path, FileReadStatus *why)
{
    qint64 size = 0;
    FileReadStatus status = FileReadStatus::Read;
    const int fd = openRegular(path, size, status);
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        status = FileReadStatus::Unreadable;
    }
    if (why)
        *why = status;
    return status == FileReadStatus::Read;
}

FileReadStatus ReadRegularFile(const QString &path, QByteArray &bytes, qint64 limit)
{
    bytes.clear();
    qint64 size = 0;
    FileReadStatus why = FileReadStatus::Read;
    const int fd = openRegular(path, size, why);
    if (fd < 0)
        return why;
    if (size > limit) {
        ::close(fd);
        return FileReadStatus::TooLarge;
    }
    bytes.resize(size);
    std::uint64_t done = 0;
    const bool read = vur::files::ReadOpened(fd, bytes.data(), std::uint64_t(size), done) == vur::files::ReadStatus::Read;
    ::close(fd);
    if (!read) {
        bytes.clear();
        return FileReadStatus::Unreadable;
    }
    bytes.resize(qint64(done));
    return FileReadStatus::Read;
}

QImage ReadRegularImage(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return QImage();
    QImageReader reader(&file);
    return reader.read();
}

bool IsRegularFile(const QString &path)
{
    return vur::files::IsRegular(QFile::encodeName(path).toStdString());
}

QString TemporaryFilePrefix(const QString &path)
{
    return QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".tmp-");
}

namespace {

// Writes all of `size` bytes; 0 or the system's error number.
int writeAll(int fd, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Replaces `path` with what `fill` writes into the temporary file's descriptor (0, or the
// system's error number), as the header tells.
bool replaceThroughTemporary(const QString &path, const std::function<int(int fd)> &fill, int *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QByteArray temporary = QFile::encodeName(QDir(folder).filePath(TemporaryFilePrefix(path))) + "XXXXXX";
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    auto fail = [error](int e) {
        if (error)
            *error = e;
        return false;
    };
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(errno);
    // mkstemp gives 0600: the file gets the old file's access rights, else those the user's
    // mask gives a new file.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode = mode_t(vur::files::NewFileMode());
    }
    ::fchmod(fd, mode);
    int failure = fill(fd);
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return fail(failure);
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error)
{
    return replaceThroughTemporary(path, [&bytes](int fd) { return writeAll(fd, bytes.constData(), bytes.size()); },
                                   error);
}

bool CopyRegularFile(const QString &from, const QString &to, int *error)
{
    QFile in;
    FileReadStatus why = FileReadStatus::Read;
    if (!OpenRegularFile(in, from, &why)) {
        if (error)
            *error = why == FileReadStatus::Missing ? ENOENT : why == FileReadStatus::NotRegular ? EINVAL : EIO;
        return false;
    }
    return replaceThroughTemporary(
        to,
        [&in](int fd) {
            char buffer[1 << 16];
            for (;;) {
                const qint64 got = in.read(buffer, sizeof buffer);
                if (got < 0)
                    return EIO;
                if (got == 0)
                    return 0;
                if (const int e = writeAll(fd, buffer, got))
                    return e;
            }
        },
        error);
}

namespace {

// Whether two regular files hold the same bytes; false when either cannot be read.
bool sameContent(const QString &a, const QString &b)
{
    QFile fa, fb;
    if (!OpenRegularFile(fa, a) || !OpenRegularFile(fb, b) || fa.size() != fb.size())
        return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (;;) {
        const qint64 na = fa.read(ba.data(), qint64(ba.size()));
        const qint64 nb = fb.read(bb.data(), qint64(bb.size()));
        if (na < 0 || na != nb)
            return false;
        if (na == 0)
            return true;
        if (std::memcmp(ba.data(), bb.data(), std::size_t(na)) != 0)
            return false;
    }
}

} // namespace

bool ReplaceFileKeepingBackup(const QString &source, const QString &target, const QString &backup)
{
    const QFileInfo info(target);
    if ((info.exists() || info.isSymLink()) && !IsRegularFile(target))
        return false; // a folder or a special file in the way: left alone
    const bool had = info.exists();
    if (had && sameContent(source, target)) {
        // Nothing changes; a backup kept stays as it is, and without one the file of the
        // moment is kept there as on every replacement.
        const QFileInfo kept(backup);
        if (!backup.isEmpty() && !kept.exists() && !kept.isSymLink())
            return CopyRegularFile(target, backup);
        return true;
    }
    if (had && !backup.isEmpty()) {
        // A backup holding something else than the file replaced now or its replacement is
        // the user's only other copy of an older state: it moves to the first free numbered
        // name beside it, never over a file.
        const QFileInfo kept(backup);
        if ((kept.exists() || kept.isSymLink()) && !sameContent(backup, source) && !sameContent(backup, target)) {
            for (int n = 1;; ++n) {
                const QString numbered = backup + QLatin1Char('.') + QString::number(n);
                const QByteArray from = QFile::encodeName(backup), to = QFile::encodeName(numbered);
                // link then unlink: a name already taken is never replaced.
                if (::link(from.constData(), to.constData()) == 0) {
                    ::unlink(from.constData());
                    break;
                }
                if (errno != EEXIST)
                    return false;
            }
        }
        // The replaced file gets its second name before the copy takes its place, so that
        // `target` is never missing.
        QFile::remove(backup);
        const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(backup);
        if (::link(from.constData(), to.constData()) != 0 && !CopyRegularFile(target, backup))
            return false;
    }
    return CopyRegularFile(source, target);
}

QStringList RemoveStaleTemporaries(const QString &path, const QDateTime &startedAt)
{
    const QFileInfo info(path);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(TemporaryFilePrefix(path)) + QStringLiteral("[A-Za-z0-9]{6}")));
    QStringList removed;
    const QFileInfoList entries = info.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || !pattern.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified() >= startedAt)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed << entry.absoluteFilePath();
    }
    return removed;
}

QString FileErrorText(const UiTexts &texts, int error)
{
    switch (error) {
    case ENOSPC: return texts.text(kTextDiskFull);
    case EDQUOT: return texts.text(kTextQuota);
    case EACCES:
    case EPERM: return texts.text(kTextNoAccess);
    case EROFS: return texts.text(kTextReadOnly);
    case ENOENT:
    case ENOTDIR: return texts.text(kTextNoFolder);
    case EIO: return texts.text(kTextInputOutput);
    case EFBIG: return texts.text(kTextTooLarge);
    default: return texts.text(kTextSystemError) + QString::number(error);
    }
}

} // namespace qor::core
