#pragma once
// The observing logbook's store: one SQLite database file (Logbook.sqlite) reached only
// through the calls of LogbookStore, which take and return the fixed 2,808-byte record
// LogbookEntry and a separate notes text. The record's texts follow the field rule of
// vur/fieldtext.h: Windows-1252 when the code page holds the text, UTF-8 otherwise, so a
// Greek letter or a star sign typed by the user is kept.
//
// Results are 16-bit: 0 done, otherwise the number of the UI text naming the failure
// (7528..7538, 7583, 7638..7640, 8593, 9750..9752).
//
// Storage: texts are kept as UTF-8; the database runs in WAL mode with synchronous=FULL, so
// a call that returned 0 is on disk even if the program is killed right after. A file that
// fails SQLite's quick_check on open is refused (7529). Every statement is prepared with
// bound parameters; the distinct-value columns are a fixed list.
//
// Texts given to LogbookAddEntry and LogbookUpdateEntry carry doubled apostrophes (the
// window doubles them); the store keeps them single. Filters and other texts are used as
// given. Every text field is read within its width (up to its first NUL).
//
// Matching of LogbookListEntries: a text criterion matches an entry whose field contains the
// text, the Windows-1252 letters compared without case (é matches É, not e; other characters
// exactly); object type,
// constellation and visual/photographic are equalities; the date bounds apply to obsStart
// (obsStart >= from, obsStart <= until).
//
// One store is used from one thread at a time.
#include "vur/atomicfile.h"
#include "vur/regularfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vur {

#pragma pack(push, 1)
struct LogbookEntry {
    std::int32_t entryId = 0;
    double obsStart = -1000;  // Julian day, local time
    double obsEnd = -1000;    // Julian day, local time; -1000 none
    char observerName[64] = {};
    char obsLocation[64] = {};
    char targetObject[64] = {};
    char targetName[64] = {};
    std::int16_t objectType = 0;  // 0 none, 1..29 ObjectKind + 1
    char padding[2] = {};
    double ra = -1000;            // J2000, radians
    double de = -1000;            // J2000, radians
    double magnitude = -1000;
    char objectSize[64] = {};
    std::int16_t constellation = -1; // 0..87
    std::int16_t obsType = 2;        // 1 visual, 2 photographic
    char mountDesc[64] = {};
    char scopeDesc[64] = {};
    char cameraDesc[64] = {};
    char eyepieceDesc[64] = {};
    char filterDesc[64] = {};
    std::int16_t seeing = 0;      // 1..5, 0 none
    std::int16_t moonPhase = -1;  // percent, negative none
    char weather[1024] = {};
    char images[1024] = {};
    char obsTag[64] = {};
};
#pragma pack(pop)

static_assert(sizeof(LogbookEntry) == 2808);
static_assert(offsetof(LogbookEntry, obsStart) == 4);
static_assert(offsetof(LogbookEntry, obsEnd) == 12);
static_assert(offsetof(LogbookEntry, observerName) == 20);
static_assert(offsetof(LogbookEntry, obsLocation) == 84);
static_assert(offsetof(LogbookEntry, targetObject) == 148);
static_assert(offsetof(LogbookEntry, targetName) == 212);
static_assert(offsetof(LogbookEntry, objectType) == 276);
static_assert(offsetof(LogbookEntry, ra) == 280);
static_assert(offsetof(LogbookEntry, de) == 288);
static_assert(offsetof(LogbookEntry, magnitude) == 296);
static_assert(offsetof(LogbookEntry, objectSize) == 304);
static_assert(offsetof(LogbookEntry, constellation) == 368);
static_assert(offsetof(LogbookEntry, obsType) == 370);
static_assert(offsetof(LogbookEntry, mountDesc) == 372);
static_assert(offsetof(LogbookEntry, scopeDesc) == 436);
static_assert(offsetof(LogbookEntry, cameraDesc) == 500);
static_assert(offsetof(LogbookEntry, eyepieceDesc) == 564);
static_assert(offsetof(LogbookEntry, filterDesc) == 628);
static_assert(offsetof(LogbookEntry, seeing) == 692);
static_assert(offsetof(LogbookEntry, moonPhase) == 694);
static_assert(offsetof(LogbookEntry, weather) == 696);
static_assert(offsetof(LogbookEntry, images) == 1720);
static_assert(offsetof(LogbookEntry, obsTag) == 2744);

inline constexpr std::size_t kLogbookNotesSize = 8192;
inline constexpr std::int32_t kLogbookMaxListed = 8192;
inline constexpr std::int32_t kLogbookValuesSize = 8192;
// The largest exchange file imported: ten thousand entries of the largest size (an entry's
// line holds at most about 25 KB); a larger file is refused as one that cannot be opened.
inline constexpr std::uint64_t kLogbookExchangeMaxBytes = 256u << 20;
// The schema version this store writes (PRAGMA user_version).
inline constexpr int kLogbookSchemaVersion = 2;

// The text of a fixed field: its bytes up to the first NUL, at most `width`.
std::string LogbookFieldText(const char *field, std::size_t width);
template <std::size_t N> std::string LogbookFieldText(const char (&field)[N]) { return LogbookFieldText(field, N); }
// Writes a text into a fixed field: at most width - 1 bytes, a NUL, blanks after it.
void SetLogbookFieldText(char *field, std::size_t width, std::string_view text);
template <std::size_t N> void SetLogbookFieldText(char (&field)[N], std::string_view text)
{
    SetLogbookFieldText(field, N, text);
}
// An empty entry or filter: every field at its unset value (filter: objectType -1,
// obsType 0, seeing and moonPhase -1).
LogbookEntry EmptyLogbookFilter();

// Windows-1252 and UTF-8 (characters the code page lacks become "?"; invalid UTF-8 bytes
// are taken as Windows-1252). The record's texts are not limited to Windows-1252: these
// convert texts of that code page alone.
std::string LogbookCp1252ToUtf8(std::string_view text);
std::string LogbookUtf8ToCp1252(std::string_view text);
// Letters folded to lower case over Windows-1252 (A-Z, À-Þ but ×, Š, Œ, Ž, Ÿ).
std::string LogbookFoldCp1252(std::string_view text);

// What a file that opened but was refused as a logbook is: not a logbook (not a database,
// or another program's), a damaged logbook (cut short or altered), or one that a later
// version of the program wrote.
enum class LogbookFault { None, NotALogbook, Damaged, Newer };

class LogbookStore {
public:
    LogbookStore();
    ~LogbookStore();
    LogbookStore(const LogbookStore &) = delete;
    LogbookStore &operator=(const LogbookStore &) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // Opens (creating when missing) the database at `path` (UTF-8), through links. The folder
    // is not created. 7529 for a file that cannot be opened or fails its check, or in a folder
    // that may not be written (SQLite keeps its journal there); LastFileError() then holds the
    // system's error number, NotRegularError or ReadOnlyError for a file the user made
    // read-only, else 0 with LastOpenFault() saying what the file is (no logbook, damaged,
    // a later version's). 7531 when the tables cannot be made (LastFileError() as for 7529:
    // ENOSPC for a full disk), 8593 when an older file cannot be upgraded. A failed opening
    // leaves nothing it made (a new empty file, SQLite's journals); a file that is no
    // database is refused before SQLite opens it.
    std::int16_t LogbookOpen(const std::string &path);
    // Records the writing program in a new database.
    std::int16_t LogbookSetInformation();
    // The schema version and the writer's text (at most 23 bytes and a NUL).
    std::int16_t LogbookGetInformation(std::int32_t &value, char text[24]);
    std::int16_t LogbookClose();

    // The ids and start dates of the entries passing `filter`, in id order, at most 8192.
    std::int16_t LogbookListEntries(LogbookEntry &filter, std::int32_t *ids, double *dates, std::int32_t &count);
    // Fills the entry whose entryId is set and its notes (kLogbookNotesSize bytes).
    std::int16_t LogbookLookupEntry(LogbookEntry &entry, char *notes);
    std::int16_t LogbookAddEntry(LogbookEntry &entry, const char *notes, std::int32_t &newId);
    std::int16_t LogbookUpdateEntry(LogbookEntry &entry, const char *notes);
    std::int16_t LogbookDeleteEntry(std::int32_t id);
    // The distinct non-empty values of one column, sorted, joined by TAB, NUL-ended;
    // 7537 for a column outside the list, 7583 when they do not fit `size` bytes.
    std::int16_t LogbookListValuesStr(const char *column, char *buffer, std::int32_t size, std::int32_t &count);

    // Exchange files: written to a temporary file in the target's folder, renamed over the
    // target by LogbookExportClose (which also fails when fewer entries than announced
    // were written); any failure leaves no partial file.
    std::int16_t LogbookExportOpen(std::int32_t count, const std::string &path);
    std::int16_t LogbookExportEntry(std::int32_t id);
    std::int16_t LogbookExportClose();
    // Drops an export in progress (its temporary file is removed).
    void LogbookExportAbort();
    // Adds the entries of an exchange file in one transaction (a regular file of at most
    // kLogbookExchangeMaxBytes; anything else gives 7639 at once). Bad lines are skipped and
    // their numbers (1-based) listed in `badLines`; the result is then 7640 with the good
    // lines stored. An entry equal in every field to a stored one is not added again.
    std::int16_t LogbookImportEntries(const std::string &path, std::vector<int> *badLines = nullptr,
                                      int *added = nullptr);

    // Whether an entry's target object or target name equals `name` (bytes of the record's
    // texts), letters compared without case.
    bool LogbookLookupName(std::string_view name);

    // A consistent copy of the open database (SQLite's backup), written to a temporary file
    // in the target's folder and renamed to `targetPath`. 9752 on failure (no file left).
    std::int16_t LogbookBackup(const std::string &targetPath);

    // What the last failed open, export, import or backup met in the file system: the system's
    // error number of a write (files::NotRegularError for a FIFO, a device or a folder), 0
    // when it was not a write; and what the reading of an import found.
    int LastFileError() const { return m_fileError; }
    // Why the last LogbookOpen refused a file that the system read (LastFileError() 0).
    LogbookFault LastOpenFault() const { return m_openFault; }
    files::ReadStatus LastReadStatus() const { return m_readStatus; }

private:
    std::int16_t createSchema();
    std::int16_t upgradeSchema(int from);
    sqlite3_stmt *prepare(const char *sql);
    void finalizeAll();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr, *m_update = nullptr, *m_lookup = nullptr, *m_delete = nullptr,
                 *m_same = nullptr, *m_name = nullptr;
    // Export in progress: its lines gather in a buffer written in blocks.
    std::unique_ptr<files::AtomicFile> m_export;
    std::string m_exportBuffer;
    std::int32_t m_exportAnnounced = 0, m_exportWritten = 0;
    int m_fileError = 0;
    LogbookFault m_openFault = LogbookFault::None;
    files::ReadStatus m_readStatus = files::ReadStatus::Read;
};

// The exchange file's lines: escaping of one text (backslash, TAB, CR, LF) and its reverse.
std::string LogbookEscape(std::string_view text);
bool LogbookUnescape(std::string_view text, std::string &out);

} // namespace vur
