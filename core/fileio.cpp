#include "core/fileio.h"

#include "core/picturefiles.h"
#include "core/uitexts.h"
#include "vur/atomicfile.h"
#include "vur/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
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
constexpr int kTextNotRegular = 9340;
constexpr int kTextFileMissing = 9341;
constexpr int kTextFileTooLarge = 9342;
constexpr int kTextNameTooLong = 9380;
constexpr int kTextOtherDisk = 9381;
constexpr int kTextTooManyLinks = 9382;
constexpr int kTextProgramRunning = 9383;
constexpr int kTextLinkLoop = 9384;
constexpr int kTextNotAFolder = 9385;
constexpr int kTextBusy = 9386;
constexpr int kTextExists = 9387;
constexpr int kTextTooManyOpen = 9388;
constexpr int kTextNoMemory = 9389;
constexpr int kTextInvalid = 9390;
constexpr int kTextNoLock = 9391;
constexpr int kTextStale = 9392;
constexpr int kTextNotSupported = 9393;
constexpr int kTextReadOnlyFile = 9394;

} // namespace

FileReadStatus ToFileReadStatus(vur::files::ReadStatus status)
{
    switch (status) {
    case vur::files::ReadStatus::Read: return FileReadStatus::Read;
    case vur::files::ReadStatus::Missing: return FileReadStatus::Missing;
    case vur::files::ReadStatus::NotRegular: return FileReadStatus::NotRegular;
    case vur::files::ReadStatus::TooLarge: return FileReadStatus::TooLarge;
    case vur::files::ReadStatus::Unreadable: return FileReadStatus::Unreadable;
    case vur::files::ReadStatus::CannotOpen: return FileReadStatus::CannotOpen;
    }
    return FileReadStatus::Unreadable;
}

namespace {

// A descriptor for reading on the regular file at `path`, or -1 with the reason: the
// computation library's opener, which never waits on a FIFO.
int openRegular(const QString &path, qint64 &size, FileReadStatus &why, int *error = nullptr)
{
    std::uint64_t bytes = 0;
    vur::files::ReadStatus status = vur::files::ReadStatus::Read;
    const int fd = vur::files::OpenRegular(QFile::encodeName(path).toStdString(), &bytes, &status, error);
    why = ToFileReadStatus(status);
    size = qint64(bytes);
    return fd;
}

} // namespace

bool OpenRegularFile(QFile &file, const QString &path, FileReadStatus *why, int *error)
{
    qint64 size = 0;
    FileReadStatus status = FileReadStatus::Read;
    const int fd = openRegular(path, size, status, error);
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        status = FileReadStatus::Unreadable;
    }
    if (why)
        *why = status;
    return status == FileReadStatus::Read;
}

FileReadStatus ReadRegularFile(const QString &path, QByteArray &bytes, qint64 limit, int *error)
{
    bytes.clear();
    qint64 size = 0;
    FileReadStatus why = FileReadStatus::Read;
    const int fd = openRegular(path, size, why, error);
    if (fd < 0)
        return why;
    if (size > limit) {
        ::close(fd);
        return FileReadStatus::TooLarge;
    }
    bytes.resize(size);
    std::uint64_t done = 0;
    const bool read =
        vur::files::ReadOpened(fd, bytes.data(), std::uint64_t(size), done, error) == vur::files::ReadStatus::Read;
    ::close(fd);
    if (!read) {
        bytes.clear();
        return FileReadStatus::Unreadable;
    }
    bytes.resize(qint64(done));
    return FileReadStatus::Read;
}

QImage ReadRegularImage(const QString &path, FileReadStatus *why)
{
    DecodedPicture d = ReadRegularPicture(path);
    if (why)
        *why = d.fit == PictureFit::Cut    ? FileReadStatus::Unreadable
               : d.fit != PictureFit::Fits ? FileReadStatus::TooLarge
                                           : d.file;
    return d.image;
}

FileReadStatus RegularFileStatus(const QString &path, int *error)
{
    qint64 size = 0;
    FileReadStatus why = FileReadStatus::Read;
    const int fd = openRegular(path, size, why, error);
    if (fd >= 0)
        ::close(fd);
    return why;
}

bool IsRegularFile(const QString &path)
{
    return vur::files::IsRegular(QFile::encodeName(path).toStdString());
}

QString BackupName(const QString &path, int n)
{
    return path + QStringLiteral(".bak") + (n ? QLatin1Char('.') + QString::number(n) : QString());
}

namespace {

constexpr int kMaxBackups = 1000;

// Gives `from` (a file in the folder of `path`) the first free backup name of `path`. A
// rename never goes over a name already taken. Returns the name taken, empty on failure
// (`from` then stays).
QString renameToFreeBackupName(const QByteArray &from, const QString &path)
{
    for (int n = 0; n < kMaxBackups; ++n) {
        const QString backup = BackupName(path, n);
        const QByteArray to = QFile::encodeName(backup);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return backup;
        if (errno == EEXIST)
            continue;
        // A file system without the no-replace rename: a second name (which fails on a name
        // taken), then the first goes.
        if (errno == EINVAL) {
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                return backup;
            }
            if (errno == EEXIST)
                continue;
        }
        return QString();
    }
    return QString();
}

} // namespace

QString KeepBackupCopy(const QString &path, const QByteArray &bytes, bool *already, int *why)
{
    if (already)
        *already = false;
    if (why)
        *why = 0;
    for (int n = 0; n < kMaxBackups; ++n) {
        QByteArray old;
        const QString name = BackupName(path, n);
        const FileReadStatus found = ReadRegularFile(name, old, bytes.size());
        if (found == FileReadStatus::Missing)
            break;
        if (found == FileReadStatus::Read && old == bytes) {
            if (already)
                *already = true;
            return name;
        }
    }
    // The copy is made under one of the writer's temporary names: a kill before its rename
    // leaves a file the next write into the folder clears.
    std::string name;
    int error = 0;
    const int fd = vur::files::CreateTemporaryFile(QFile::encodeName(BackupName(path, 0)).toStdString(), name, &error);
    if (fd < 0) {
        if (why)
            *why = error;
        return QString();
    }
    const QByteArray temporary = QByteArray::fromStdString(name);
    ::fchmod(fd, mode_t(vur::files::NewFileMode()));
    error = vur::files::WriteAll(fd, bytes.constData(), std::size_t(bytes.size()));
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    QString backup;
    if (error == 0) {
        backup = renameToFreeBackupName(temporary, path);
        if (backup.isEmpty())
            error = errno;
    }
    if (backup.isEmpty())
        ::unlink(temporary.constData());
    // The lock goes with the descriptor, once the file has its name or is gone.
    ::close(fd);
    if (why)
        *why = error;
    return backup;
}

QString MoveToFreeBackupName(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // A link that leads to no file is itself what the user keeps there.
        struct stat link {};
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return QString();
        return renameToFreeBackupName(name, info.absoluteFilePath());
    }
    // A link's target is the file the writer replaces.
    const QString file = info.canonicalFilePath();
    if (file.isEmpty() || !S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
        || ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), W_OK, AT_EACCESS) != 0)
        return QString(); // the writer leaves a read-only file as it is
    return renameToFreeBackupName(QFile::encodeName(file), file);
}

QString TemporaryFilePrefix(const QString &path)
{
    return QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".tmp-");
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, Durability durability, int *error)
{
    return vur::files::WriteFileWhole(QFile::encodeName(path).toStdString(), bytes.constData(),
                                      std::size_t(bytes.size()), durability, error);
}

bool CopyRegularFile(const QString &from, const QString &to, Durability durability, int *error)
{
    QFile in;
    FileReadStatus why = FileReadStatus::Read;
    int openError = 0;
    if (!OpenRegularFile(in, from, &why, &openError)) {
        if (error)
            *error = why == FileReadStatus::Missing      ? ENOENT
                     : why == FileReadStatus::NotRegular ? EINVAL
                     : openError                         ? openError
                                                         : EIO;
        return false;
    }
    vur::files::AtomicFile out(durability);
    bool ok = out.Open(QFile::encodeName(to).toStdString());
    char buffer[1 << 16];
    while (ok) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            out.Fail(EIO);
        if (got <= 0)
            break;
        ok = out.Write(buffer, std::size_t(got));
    }
    ok = out.Commit();
    if (!ok && error)
        *error = out.Error();
    return ok;
}

SaveFile::SaveFile(const QString &path, Durability durability) : m_path(path), m_file(durability) {}

SaveFile::~SaveFile()
{
    m_file.Discard();
}

namespace {

// The French reason of a failure, for the device's errorString().
QString reasonOf(int error)
{
    return FileErrorText(EmbeddedUiTexts(), error);
}

} // namespace

bool SaveFile::open(QIODevice::OpenMode)
{
    if (isOpen())
        QIODevice::close();
    if (!m_file.Open(QFile::encodeName(m_path).toStdString())) {
        setErrorString(reasonOf(m_file.Error()));
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool SaveFile::commit()
{
    if (isOpen())
        QIODevice::close();
    if (m_file.Commit())
        return true;
    setErrorString(reasonOf(m_file.Error()));
    return false;
}

void SaveFile::cancelWriting()
{
    if (isOpen())
        QIODevice::close();
    m_file.Discard();
}

qint64 SaveFile::readData(char *, qint64)
{
    return -1;
}

qint64 SaveFile::writeData(const char *data, qint64 size)
{
    if (m_file.Write(data, std::size_t(size)))
        return size;
    setErrorString(reasonOf(m_file.Error()));
    return -1;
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

bool ReplaceFileKeepingBackup(const QString &source, const QString &target, const QString &backup,
                              Durability durability, int *error)
{
    int ignored = 0;
    int &why = error ? *error : ignored;
    why = 0;
    const QFileInfo info(target);
    // A folder or a special file in the way is left alone; a link whose file is not made yet
    // is written through, as the writer does.
    if (info.exists() && !IsRegularFile(target)) {
        why = vur::files::NotRegularError;
        return false;
    }
    const bool had = info.exists();
    if (had && sameContent(source, target)) {
        // Nothing changes; a backup kept stays as it is, and without one the file of the
        // moment is kept there as on every replacement.
        const QFileInfo kept(backup);
        if (!backup.isEmpty() && !kept.exists() && !kept.isSymLink())
            return CopyRegularFile(target, backup, durability, &why);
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
                if (errno != EEXIST) {
                    why = errno;
                    return false;
                }
            }
        }
        // The replaced file gets its second name before the copy takes its place, so that
        // `target` is never missing.
        QFile::remove(backup);
        // The file itself, not a link to it: a second name of the link would follow it to the
        // copy.
        const QByteArray from = QFile::encodeName(info.canonicalFilePath()), to = QFile::encodeName(backup);
        if (::link(from.constData(), to.constData()) != 0 && !CopyRegularFile(target, backup, durability, &why))
            return false;
    }
    return CopyRegularFile(source, target, durability, &why);
}

QStringList RemoveLeftTemporaries(const QString &folder)
{
    const QDir dir(folder);
    QStringList removed;
    for (const std::string &name : vur::files::RemoveLeftTemporaries(QFile::encodeName(folder).toStdString()))
        removed << dir.filePath(QFile::decodeName(QByteArray::fromStdString(name)));
    return removed;
}

QStringList RemoveStaleTemporaries(const QString &path, const QDateTime &startedAt)
{
    const QFileInfo info(path);
    QStringList removed = RemoveLeftTemporaries(info.absolutePath());
    // Names of mkstemp's six random characters, from before the writer's own names: a write's,
    // and the copy kept of a file before it is replaced (KeepBackupCopy's, killed before its
    // rename).
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(%1|%2)[A-Za-z0-9]{6}")
            .arg(QRegularExpression::escape(TemporaryFilePrefix(path)),
                 QRegularExpression::escape(QLatin1Char('.') + info.fileName() + QStringLiteral(".bak~")))));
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

bool OpenRegularFileForWriting(QFile &file, const QString &path, bool append, int *error)
{
    int e = 0;
    const int fd = vur::files::OpenRegularForWriting(QFile::encodeName(path).toStdString(),
                                                     append ? vur::files::WriteMode::Append : vur::files::WriteMode::Truncate, &e);
    if (fd >= 0 && !file.open(fd, append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly,
                              QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        e = EIO;
    }
    if (fd < 0 || e != 0) {
        if (error)
            *error = e;
        return false;
    }
    return true;
}

QString FileErrorText(const UiTexts &texts, int error)
{
    switch (error) {
    case ENOSPC: return texts.text(kTextDiskFull);
    case EDQUOT: return texts.text(kTextQuota);
    case EACCES:
    case EPERM: return texts.text(kTextNoAccess);
    case EROFS: return texts.text(kTextReadOnly);
    case ENOENT: return texts.text(kTextNoFolder);
    case ENOTDIR: return texts.text(kTextNotAFolder);
    case EIO: return texts.text(kTextInputOutput);
    case EFBIG:
    case EOVERFLOW: return texts.text(kTextTooLarge);
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case vur::files::NotRegularError: return texts.text(kTextNotRegular);
    case vur::files::ReadOnlyError: return texts.text(kTextReadOnlyFile);
    case ENAMETOOLONG: return texts.text(kTextNameTooLong);
    case EXDEV: return texts.text(kTextOtherDisk);
    case EMLINK: return texts.text(kTextTooManyLinks);
    case ETXTBSY: return texts.text(kTextProgramRunning);
    case ELOOP: return texts.text(kTextLinkLoop);
    case EBUSY: return texts.text(kTextBusy);
    case EEXIST:
    case ENOTEMPTY: return texts.text(kTextExists);
    case EMFILE:
    case ENFILE: return texts.text(kTextTooManyOpen);
    case ENOMEM: return texts.text(kTextNoMemory);
    case EINVAL: return texts.text(kTextInvalid);
    case ENOLCK:
    case EAGAIN: return texts.text(kTextNoLock);
    case ESTALE: return texts.text(kTextStale);
    case EOPNOTSUPP: return texts.text(kTextNotSupported);
    default: return texts.text(kTextSystemError) + QString::number(error);
    }
}

QString EmptyFileText(const UiTexts &texts)
{
    constexpr int kTextFileEmpty = 9420;
    return texts.text(kTextFileEmpty);
}

QString FileReadStatusText(const UiTexts &texts, FileReadStatus status, int error)
{
    switch (status) {
    case FileReadStatus::Read: return QString();
    case FileReadStatus::Missing: return texts.text(kTextFileMissing);
    case FileReadStatus::NotRegular: return texts.text(kTextNotRegular);
    case FileReadStatus::TooLarge: return texts.text(kTextFileTooLarge);
    case FileReadStatus::Unreadable: return error ? FileErrorText(texts, error) : texts.text(kTextInputOutput);
    case FileReadStatus::CannotOpen: return error ? FileErrorText(texts, error) : texts.text(kTextNoAccess);
    }
    return QString();
}

QString ReadFailureText(const UiTexts &texts, int number)
{
    switch (number) {
    case ENOENT: return texts.text(kTextFileMissing);
    case EFBIG: return texts.text(kTextFileTooLarge);
    default: return FileErrorText(texts, number);
    }
}

} // namespace qor::core
