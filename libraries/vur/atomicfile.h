#pragma once
// The one writer of files by name: every file the program writes whole is written to a
// temporary file in the same folder and renamed over the old file, so that a full disk, a
// crash or a kill leaves the old file whole; a file written bit by bit (a log) is opened only
// when it is a regular file.
//
// Two classes of files, which every write names (Durability): what the user keeps is
// flushed to the disk before its rename and the folder after it, so that a power cut leaves
// the old file or the new one; a file the program rewrites for itself and can remake is
// written whole and renamed, never flushed (a flush costs milliseconds, on the window thread
// for most of them).
//
// The temporary file is named "." + the file's name + ".~" + six letters or digits, the last
// three a check of the first three and the name; a name too long for that is cut (at a
// character's start) so that the temporary's name fits the folder's limit. It is a name no
// user gives a file by chance, so that one a killed write left can be told from the user's
// files; the names of earlier versions (".NAME.tmp-" and six such characters) are told the
// same way. The writer holds a lock (flock) on its temporary file from its creation to its
// rename; the lock goes with the process. The first write into a folder in a run removes
// there the temporary files of killed writes, with the files SQLite left beside them (their
// names + "-journal", "-wal", "-shm"): names this writer makes, regular files of the user's
// own, that no live writer holds locked. Later writes into that folder do not look again, so
// that a write costs the same in a folder of ten files or of fifty thousand.
//
// A FIFO, a device, a socket or a folder in the file's place is never written into nor
// replaced: opened for writing, a FIFO holds the open until a reader comes. A file the user
// made read-only is neither replaced nor written into (ReadOnlyError), as a plain write would
// refuse it. A symbolic link is followed: the file it names is replaced.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vur::files {

// The error number (beside errno's) of a write refused because something else than a
// regular file stands in the file's place.
inline constexpr int NotRegularError = 0x7001;
// The error number of a write refused because the file is one the user made read-only (no
// write right): the system would say EACCES, which also stands for a folder one may not
// write into; the user is told which.
inline constexpr int ReadOnlyError = 0x7002;

// What a crash may do to a file: the class of every write, named by its caller.
enum class Durability {
    // A file the user keeps (settings, lists, the logbook, programs, the element database,
    // exports, downloads, PDF files, saved pictures): flushed to the disk before the rename,
    // and the folder after it.
    Kept,
    // A file the program rewrites for itself and can remake (scratch files, caches,
    // intermediate pictures): written whole and renamed, never flushed; a crash may leave it
    // empty or old, never half of an old and a new one.
    Scratch,
};

// The longest name a folder takes when the system cannot say (NAME_MAX on Linux).
inline constexpr std::size_t DefaultNameMax = 255;

// The name prefix of the temporary files for the bare file name `name` in a folder whose
// names have at most `nameMax` bytes: "." + name (cut when needed) + ".~".
std::string TemporaryPrefix(std::string_view name, std::size_t nameMax = DefaultNameMax);

// Whether the bare file name `name` is one this writer gives its temporary files (or gave
// them in earlier versions).
bool IsWriterTemporaryName(std::string_view name);

// Removes in `folder` the temporary files of killed writes and the files SQLite left beside
// them (see the header); returns their names. The folder counts as cleaned for this run.
std::vector<std::string> RemoveLeftTemporaries(const std::string &folder);

// Creates in the folder of `path` a temporary file of this writer's names for `path`, locked
// until its descriptor is closed (mode 0600): for a caller that renames it itself (a backup
// kept under a name no file holds), so that a kill leaves a name the next write clears. The
// first one in a folder in this run clears what killed writes left there, as Open does. The
// descriptor, or -1 with `error` set.
int CreateTemporaryFile(const std::string &path, std::string &temporary, int *error = nullptr);

// A file written through a temporary file. Open, Write (or write by name into
// TemporaryPath()), Commit; a file neither committed nor discarded is discarded when the
// object goes: the old file stays as it was.
class AtomicFile {
public:
    explicit AtomicFile(Durability durability) : m_durability(durability) {}
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Starts the replacement of `path` (any earlier one of this object is discarded). With
    // `keepContent`, the temporary file starts with the old file's bytes (a write that
    // appends). False with Error() set: the folder refuses, a FIFO or a device in the
    // file's place (NotRegularError), a file the user made read-only (ReadOnlyError), the old file
    // unreadable.
    bool Open(const std::string &path, bool keepContent = false);
    bool IsOpen() const { return m_fd >= 0; }
    // The temporary file's descriptor (for writers that need one), and its path (for
    // libraries that write by name: they open it again and must not remove it).
    int Descriptor() const { return m_fd; }
    const std::string &TemporaryPath() const { return m_temporary; }
    // The file the commit replaces (a symbolic link's target).
    const std::string &TargetPath() const { return m_target; }

    // Appends `size` bytes; false (Error() set) when the write fails; later writes fail too.
    bool Write(const void *data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }

    // Renames the temporary file over the file, flushed to the disk first for a Kept file;
    // false (Error() set, the temporary file removed, the old file whole) when anything
    // failed before.
    bool Commit();
    // Removes the temporary file; the old file stays.
    void Discard();

    // The first failure's error number (errno's, NotRegularError or ReadOnlyError), 0 when
    // none.
    int Error() const { return m_error; }
    // True when the data were whole and only the rename over the old file failed.
    bool FailedAtRename() const { return m_renameFailed; }
    // Records a failure of the caller's own writing through Descriptor() or TemporaryPath().
    void Fail(int error)
    {
        if (m_error == 0)
            m_error = error;
    }

private:
    Durability m_durability;
    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_renameFailed = false;
};

// Writes all of `size` bytes at `data` to `fd`, again after an interruption; 0 or the
// system's error number.
int WriteAll(int fd, const void *data, std::size_t size);

// Replaces the file at `path` with `size` bytes at `data`; false with `error` (when given)
// set, the old file unchanged.
bool WriteFileWhole(const std::string &path, const void *data, std::size_t size, Durability durability,
                    int *error = nullptr);

// Renames the regular file `written` (made whole by its writer in the folder of `path`) over
// `path` by the rules of the one writer: refused (with `error` set, `written` removed) for a
// FIFO, a device or a folder in `path`'s place or a file the user made read-only; a link is
// followed; a Kept file is flushed first and its folder after.
bool ReplaceWithWritten(const std::string &written, const std::string &path, Durability durability,
                        int *error = nullptr);

// How OpenRegularForWriting opens a file.
enum class WriteMode {
    Truncate, // emptied
    Append,   // every write at its end (a log)
    Update,   // as it is, written in place (pwrite)
};

// A descriptor open for writing on the regular file at `path`, made when missing (with the
// access rights the user's mask gives); -1 with `error` set for anything else
// (NotRegularError for a FIFO, a device, a socket or a folder, ReadOnlyError for a file the
// user made read-only), without waiting. For files written bit by bit, such as logs.
int OpenRegularForWriting(const std::string &path, WriteMode mode, int *error = nullptr);

} // namespace vur::files
