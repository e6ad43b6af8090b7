#pragma once
// Reading and writing the files the program names itself (settings, lists, data files, the
// user's files): one road for every reader and for the writers of the settings files.
//
// Reading takes regular files only. A FIFO, a device or a folder put in a file's place is
// refused without waiting: opened for reading, a FIFO holds the open until a writer comes
// and a device such as /dev/zero never ends. The size is known before anything is read, so
// a file beyond the reader's limit is refused rather than read into memory.
//
// Writing goes through a temporary file in the same folder, flushed to the disk and renamed
// over the old file: a full disk or a crash leaves the old file whole. The temporary file is
// named "." + the file's name + ".tmp-" + six random characters, a name no user gives a
// file, so that one left behind by a killed write can be recognised and removed.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qor::core {

class UiTexts;

enum class FileReadStatus {
    Read,       // the whole file is in the buffer
    Missing,    // no such file (or no access to its folder)
    NotRegular, // a FIFO, a device, a socket or a folder in the file's place
    TooLarge,   // larger than the reader's limit
    Unreadable, // opened, but a read failed
};

// Files larger than this are refused by default (the largest data file the program reads
// whole is a few hundred megabytes).
inline constexpr qint64 kDefaultReadLimit = qint64(1) << 31;

// Reads the regular file at `path` whole into `bytes` (emptied first), at most `limit`
// bytes. Never blocks on a special file.
FileReadStatus ReadRegularFile(const QString &path, QByteArray &bytes, qint64 limit = kDefaultReadLimit);

// Opens `file` for reading on the regular file at `path` (for readers that go through it
// piece by piece); false, with the reason in `why` when given, for anything else. The file
// closes its descriptor.
bool OpenRegularFile(QFile &file, const QString &path, FileReadStatus *why = nullptr);

// True when `path` names a regular file (symbolic links followed), without opening it.
bool IsRegularFile(const QString &path);

// The picture in the regular file at `path` (its format from its content); a null image for
// anything else, without waiting.
QImage ReadRegularImage(const QString &path);

// Replaces the file at `path` with `bytes` through a temporary file (see the header). On
// failure the old file is unchanged, the temporary file is gone, and `error` (when given)
// receives the system's error number.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error = nullptr);

// Copies the regular file `from` over `to` the same way (through a temporary file renamed
// over `to`, which keeps its access rights). False when `from` is missing (error ENOENT) or
// not a regular file (EINVAL), or anything fails; `to` is then unchanged.
bool CopyRegularFile(const QString &from, const QString &to, int *error = nullptr);

// Copies the regular file `source` over `target` (as CopyRegularFile), keeping the file it
// replaces as `backup` (none when empty). Nothing of the user's is deleted: when `target`
// already holds `source`'s bytes nothing changes; a `backup` that holds neither `source`'s
// nor `target`'s bytes moves first to the first free name `backup` + ".1", ".2"... False when
// anything failed (a folder in `target`'s place is left alone); `target` is then unchanged.
bool ReplaceFileKeepingBackup(const QString &source, const QString &target, const QString &backup);

// The name prefix of the temporary files of WriteFileAtomically for `path`: ".qor.ini.tmp-".
QString TemporaryFilePrefix(const QString &path);

// Removes the temporary files that a write of `path` killed before its rename left in the
// file's folder: names TemporaryFilePrefix + six letters or digits, modified before
// `startedAt` (the program's start: a write of another running instance is left alone).
// Returns their paths.
QStringList RemoveStaleTemporaries(const QString &path, const QDateTime &startedAt);

// The reason of a failed file operation in French, from the system's error number: the disk
// full, a quota, no access, a read-only medium, a missing folder, an input-output error, a
// file too large; any other number as "erreur système n° N".
QString FileErrorText(const UiTexts &texts, int error);

} // namespace qor::core
