#include "core/fileio.h"

#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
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

// A descriptor for reading on the regular file at `path`, or -1 with the reason.
int openRegular(const QString &path, qint64 &size, FileReadStatus &why)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = errno == EISDIR ? FileReadStatus::NotRegular : FileReadStatus::Missing;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        why = FileReadStatus::Unreadable;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        why = FileReadStatus::NotRegular;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = st.st_size;
    why = FileReadStatus::Read;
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
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return FileReadStatus::Unreadable;
        }
        if (n == 0)
            break; // the file shrank meanwhile: what was there
        done += n;
    }
    bytes.resize(done);
    ::close(fd);
    return FileReadStatus::Read;
}

bool IsRegularFile(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString TemporaryFilePrefix(const QString &path)
{
    return QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".tmp-");
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error)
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    qint64 done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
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
