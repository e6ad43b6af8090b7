#pragma once
// Reading and writing the files the program names itself (settings, lists, data files, the
// user's files): one road for every reader and for the writers of the settings files.
//
// Reading takes regular files only. A FIFO, a device or a folder put in a file's place is
// refused without waiting: opened for reading, a FIFO holds the open until a writer comes
// and a device such as /dev/zero never ends. The size is known before anything is read, so
// a file beyond the reader's limit is refused rather than read into memory.
//
// Writing goes through the computation library's one writer (vur/atomicfile.h): a temporary
// file in the same folder renamed over the old file, so that a full disk or a crash leaves
// the old file whole; every write says whether the file is one the user keeps (flushed to
// the disk first) or one the program remakes (never flushed). The temporary files that killed
// writes left in a folder are removed at the first write there in a run. A FIFO, a device or
// a folder in the file's place is neither written into nor replaced, nor is a file the user
// made read-only.
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "vur/atomicfile.h"
#include "vur/regularfile.h"

namespace qor::core {

class UiTexts;

// The class of a write: Durability::Kept for what the user keeps, Durability::Scratch for
// what the program rewrites for itself and can remake.
using vur::files::Durability;

enum class FileReadStatus {
    Read,       // the whole file is in the buffer
    Missing,    // no such file: nothing of the user's stands there
    NotRegular, // a FIFO, a device, a socket or a folder in the file's place
    TooLarge,   // larger than the reader's limit
    Unreadable, // opened, but a read failed
    CannotOpen, // there, but it could not be opened (no access, a loop of links, a file in
                // its path, a disk error): never to be taken for a missing file
};

// "Le fichier est vide." (UI text 9420): what a box says of a data file of no bytes, which
// every reader at start takes for a damaged one.
QString EmptyFileText(const UiTexts &texts);

// The same reasons as the computation library's reader gives them.
FileReadStatus ToFileReadStatus(vur::files::ReadStatus status);

// Files larger than this are refused by default (the largest data file the program reads
// whole is a few hundred megabytes).
inline constexpr qint64 kDefaultReadLimit = qint64(1) << 31;

// Reads the regular file at `path` whole into `bytes` (emptied first), at most `limit`
// bytes. Never blocks on a special file.
// `error`, when given, receives the system's error number of a failed open or read.
FileReadStatus ReadRegularFile(const QString &path, QByteArray &bytes, qint64 limit = kDefaultReadLimit,
                               int *error = nullptr);

// Opens `file` for reading on the regular file at `path` (for readers that go through it
// piece by piece); false, with the reason in `why` when given, for anything else. The file
// closes its descriptor.
bool OpenRegularFile(QFile &file, const QString &path, FileReadStatus *why = nullptr, int *error = nullptr);

// What a reader would find at `path`: Read for a regular file (symbolic links followed),
// Missing, NotRegular or CannotOpen (with the system's error number in `error` when given),
// without waiting.
FileReadStatus RegularFileStatus(const QString &path, int *error = nullptr);

// True when `path` names a regular file (symbolic links followed), without opening it.
bool IsRegularFile(const QString &path);

// The picture in the regular file at `path` (its format from its content); a null image for
// anything else, without waiting. `why`, when given, receives what the reading found
// (Unreadable for a file that is not a picture it can decode, TooLarge for a picture beyond
// the bound of every picture or one whose memory could not be had: core/picturefiles.h says
// which, with its size).
QImage ReadRegularImage(const QString &path, FileReadStatus *why = nullptr);

// Replaces the file at `path` with `bytes` through a temporary file (see the header). On
// failure the old file is unchanged, the temporary file is gone, and `error` (when given)
// receives the system's error number (vur::files::NotRegularError for a FIFO, a device or a
// folder in the file's place, vur::files::ReadOnlyError for a file the user made read-only).
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, Durability durability, int *error = nullptr);

// A file written through a device (a PDF writer, a download, an image encoder) the same
// way: open(), writes, then commit(); a file not committed is discarded when the object
// goes, and the old file stays as it was.
class SaveFile : public QIODevice {
public:
    SaveFile(const QString &path, Durability durability);
    ~SaveFile() override;
    // Starts the temporary file (the mode is always write-only); false, with error() set,
    // when it cannot be made.
    bool open(QIODevice::OpenMode mode = QIODevice::WriteOnly) override;
    // Renames over the file (flushed to the disk first for a Kept file); false with error()
    // set.
    bool commit();
    // Drops what was written; the old file stays.
    void cancelWriting();
    // The system's error number of the first failure (or vur::files::NotRegularError,
    // vur::files::ReadOnlyError).
    int error() const { return m_file.Error(); }
    // True when the data were whole and only the rename over the old file failed.
    bool renameFailed() const { return m_file.FailedAtRename(); }
    QString fileName() const { return m_path; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QString m_path;
    vur::files::AtomicFile m_file;
};

// Opens `file` for writing on the regular file at `path` (made when missing; at its end with
// `append`, else emptied), for files written bit by bit such as logs; false with the
// system's error number in `error` (vur::files::NotRegularError for a FIFO, a device or a
// folder, vur::files::ReadOnlyError for a file the user made read-only), without waiting.
bool OpenRegularFileForWriting(QFile &file, const QString &path, bool append, int *error = nullptr);

// Copies the regular file `from` over `to` the same way (through a temporary file renamed
// over `to`, which keeps its access rights). False when `from` is missing (error ENOENT) or
// not a regular file (EINVAL), or anything fails; `to` is then unchanged.
bool CopyRegularFile(const QString &from, const QString &to, Durability durability, int *error = nullptr);

// Copies the regular file `source` over `target` (as CopyRegularFile), keeping the file it
// replaces as `backup` (none when empty). Nothing of the user's is deleted: when `target`
// already holds `source`'s bytes nothing changes; a `backup` that holds neither `source`'s
// nor `target`'s bytes moves first to the first free name `backup` + ".1", ".2"... False when
// anything failed (a folder in `target`'s place is left alone), with the system's error
// number in `error` when given (vur::files::NotRegularError for something else than a
// regular file in `target`'s place); `target` is then unchanged.
bool ReplaceFileKeepingBackup(const QString &source, const QString &target, const QString &backup,
                              Durability durability, int *error = nullptr);

// The n-th backup name of `path`: path + ".bak" for 0, then ".bak.1", ".bak.2"...
QString BackupName(const QString &path, int n);

// Keeps `bytes` (what `path` held before it is rewritten) under the first free backup name of
// `path`: written whole and flushed under a temporary name of the folder, then renamed to a
// name no file holds, so that an older backup is never replaced. When a backup of the same
// bytes is already there, its name is returned, nothing is written and `already` (when
// given) is set. Empty when the copy failed, `why` (when given) then holding the system's
// error number (ENOSPC for a full disk...).
QString KeepBackupCopy(const QString &path, const QByteArray &bytes, bool *already = nullptr, int *why = nullptr);

// Moves the file at `path` that could not be read, and that a later write would replace, to
// the first free backup name, without reading it and never over a name taken. A link's target
// is the file moved (the writer replaces it); a link that leads to no file (a loop of links, a
// path through a file) is moved itself. Nothing moves (empty result) for something else than
// a regular file, for a file the user made read-only (the writer leaves it as it is), or on a
// failure. Returns the new name.
QString MoveToFreeBackupName(const QString &path);

// The name prefix that the temporary files of `path` had in earlier versions of the program:
// ".qor.ini.tmp-".
QString TemporaryFilePrefix(const QString &path);

// Removes in the folder of `path` the temporary files that killed writes left (the writer's
// names, regular files no live writer holds), and those of `path` that an earlier version
// of the program named with six random characters (".NAME.tmp-" and ".NAME.bak~" followed by
// them), modified before `startedAt` (the
// program's start: a write of another running instance is left alone). Returns their
// paths.
QStringList RemoveStaleTemporaries(const QString &path, const QDateTime &startedAt);

// Removes in `folder` the temporary files that killed writes left (see vur/atomicfile.h);
// returns their paths.
QStringList RemoveLeftTemporaries(const QString &folder);

// The reason of a failed file operation in French, from the system's error number: every
// number the writer and the readers can meet (the disk full, a quota, no access or a
// read-only medium, a missing folder, a name too long, an input-output error, a file too
// large, something else than a regular file in the file's place (vur::files::NotRegularError),
// a file the user made read-only (vur::files::ReadOnlyError)...); any other number as
// "erreur système n° N".
QString FileErrorText(const UiTexts &texts, int error);

// The reason a reading failed, in French: the file missing, not a regular file, too large,
// unreadable; empty for Read. For a file that could not be opened or read, the system's
// error number `error` (when known) gives the precise reason (FileErrorText).
QString FileReadStatusText(const UiTexts &texts, FileReadStatus status, int error = 0);

// The reason a reading failed, in French, from the one number a reader handed on
// (vur::files::ReadFailureNumber): the file missing for ENOENT, too large for EFBIG, else
// as FileErrorText.
QString ReadFailureText(const UiTexts &texts, int number);

} // namespace qor::core
