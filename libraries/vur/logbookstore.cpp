/*
 * Keeps an observer's logbook in an SQLite database and moves it between fixed-width records,
 * UTF-8 rows and a tab-separated exchange text. One table of fields drives binding, reading,
 * printing and parsing, so the four agree on order and type. Texts are UTF-8 in the database and
 * are converted where records enter or leave; beside the two target names stand folded keys for
 * look-ups. LogbookOpen must succeed first: it checks the file, creates or upgrades the schema and
 * prepares the six statements that the other methods reset and bind anew. An export runs as open,
 * one call per entry, close, and shares the look-up statement; an import is a single transaction.
 */
#include "vur/logbookstore.h"
#include "vur/fieldtext.h"
#include "vur/regularfile.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace vur {

namespace {

// Results of the store's methods, 0 meaning success. They name the operation that failed; for
// files the cause is kept apart, in m_fileError (an errno or one of the writer's codes),
// m_openFault and m_readStatus.
constexpr std::int16_t kErrInit = 7528;
constexpr std::int16_t kErrOpen = 7529;
constexpr std::int16_t kErrClose = 7530;
constexpr std::int16_t kErrTable = 7531;
constexpr std::int16_t kErrInsert = 7532;
constexpr std::int16_t kErrUpdate = 7533;
constexpr std::int16_t kErrDelete = 7534;
constexpr std::int16_t kErrSearch = 7535;
constexpr std::int16_t kErrNotFound = 7536;
constexpr std::int16_t kErrColumn = 7537;
constexpr std::int16_t kErrWalk = 7538;
// The caller's buffer is too small for the joined values of LogbookListValuesStr.
constexpr std::int16_t kErrTooMany = 7583;
constexpr std::int16_t kErrExportOpen = 7638;
constexpr std::int16_t kErrImportOpen = 7639;
constexpr std::int16_t kErrImportRead = 7640;
constexpr std::int16_t kErrUpgrade = 8593;
constexpr std::int16_t kErrExportWrite = 9750;
constexpr std::int16_t kErrBackup = 9752;

// First part of an exchange file's header line; the import compares it byte for byte.
constexpr const char *kMagic = "QORLGB";

// The first 16 bytes of every SQLite database file.
constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The files SQLite may make for the database at `path`: the database itself (a link followed
// to the file it names, made or not, as SQLite follows it) and its journals beside it.
std::vector<std::string> sqliteFilesOf(const std::string &path)
{
    // Both names are kept, the one given and the one its links lead to, because the journals stand
    // beside the file that SQLite really opens.
    std::vector<std::string> bases{path};
    std::string at = path;
    // The bound ends a circle of links, which would otherwise be followed for ever.
    for (int hop = 0; hop < 40; ++hop) {
        char target[4096];
        // readlink fails on anything that is no link, which is the normal end of the walk. It
        // writes no terminating NUL, so the length comes from n, and a completely filled buffer
        // may hold a cut name and is not used.
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
        if (n <= 0 || std::size_t(n) >= sizeof target)
            break;
        std::string next(target, std::size_t(n));
        // A relative target counts from the folder of the link, not from the working directory:
        // "/a/log" naming "b/real" gives "/a/b/real".
        if (next.front() != '/') {
            const std::size_t slash = at.find_last_of('/');
            next = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + next;
        }
        at = next;
    }
    if (at != path)
        bases.push_back(at);
    // Four names for each base, the empty suffix being the database itself: four in all for a
    // plain path, eight when a link led elsewhere.
    std::vector<std::string> files;
    for (const std::string &base : bases)
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            files.push_back(base + suffix);
    return files;
}

// What an opening that fails made: the files of SQLite's (sqliteFilesOf) that were not
// there before it, removed when it ends unless it was kept. Only regular files go; what
// stood there before, the user's, stays whatever befalls the opening.
class OpeningLeftovers {
public:
    // Must be constructed before SQLite opens the path: what exists at this moment is what the
    // destructor spares.
    explicit OpeningLeftovers(const std::string &path) : m_files(sqliteFilesOf(path))
    {
        // lstat looks at the name itself, so a link whose target is missing counts as present. The
        // link then stays, while the target that SQLite made through it is removed. m_had runs
        // parallel to m_files, index for index.
        for (const std::string &f : m_files) {
            struct stat st {};
            m_had.push_back(::lstat(f.c_str(), &st) == 0);
        }
    }
    // Runs when LogbookOpen returns, after its failure path has closed the database, so SQLite no
    // longer uses the files when they are unlinked.
    ~OpeningLeftovers()
    {
        if (m_kept)
            return;
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            struct stat st {};
            if (!m_had[i] && ::lstat(m_files[i].c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ::unlink(m_files[i].c_str());
        }
    }
    // A copy would remove the files a second time, and keep() on one of the two would not hold the
    // other back.
    OpeningLeftovers(const OpeningLeftovers &) = delete;
    OpeningLeftovers &operator=(const OpeningLeftovers &) = delete;
    void keep() { m_kept = true; }

private:
    std::vector<std::string> m_files;
    std::vector<bool> m_had;
    bool m_kept = false;
};

// What the file at `path` begins with, for a file the system lets be read: a database (or
// nothing yet), a file cut inside SQLite's header, or something else.
enum class Beginning { DatabaseOrEmpty, CutHeader, Other };
// Reads no more than the first 16 bytes and leaves the file as it was. LogbookOpen calls it before
// SQLite touches the path.
Beginning beginningOf(const std::string &path)
{
    std::uint64_t size = 0;
    const int fd = files::OpenRegular(path, &size);
    if (fd < 0)
        return Beginning::DatabaseOrEmpty; // missing: SQLite makes it; otherwise said before
    char head[sizeof kSqliteHeader] = {};
    std::uint64_t got = 0;
    files::ReadOpened(fd, head, std::min<std::uint64_t>(size, sizeof head), got);
    ::close(fd);
    if (size == 0)
        return Beginning::DatabaseOrEmpty;
    // Compares only as many bytes as were read: a file of the 8 bytes "SQLite f" agrees so far and
    // goes on to be called cut, whereas a text file differs at once and is Other.
    if (std::memcmp(head, kSqliteHeader, std::size_t(got)) != 0)
        return Beginning::Other;
    // A database header is 100 bytes long, so a file of 60 bytes with the right first 16 is still
    // cut.
    return got < sizeof head || size < 100 ? Beginning::CutHeader : Beginning::DatabaseOrEmpty;
}
// Written into the header line by LogbookExportOpen. LogbookImportEntries compares with the
// literal "1", so the two change together.
constexpr int kExchangeVersion = 1;

// Selects the conversion in bindEntry, readEntry, parseExchangeLine and exchangeLine; a new kind
// needs a case in all four.
enum class Kind { Real, Int16, Text };
// Where one stored value lies in a LogbookEntry. The loops over kFields reach the member through
// its offset and copy numbers with memcpy, so they need no code per member. The width is that of
// the character array and is 0 for numbers, which do not use it.
struct Field {
    const char *name;
    Kind kind;
    std::size_t offset;
    std::size_t width;
};

// The member's name is also the name of its SQL column: renaming a member of LogbookEntry changes
// the statements and no longer fits existing files.
#define LB_REAL(f) Field{#f, Kind::Real, offsetof(LogbookEntry, f), 0}
#define LB_INT(f) Field{#f, Kind::Int16, offsetof(LogbookEntry, f), 0}
#define LB_TEXT(f) Field{#f, Kind::Text, offsetof(LogbookEntry, f), sizeof(LogbookEntry::f)}
// The stored fields in column order; the notes follow as the 24th value.
const std::array<Field, 23> kFields = {
    LB_REAL(obsStart),     LB_REAL(obsEnd),      LB_TEXT(observerName), LB_TEXT(obsLocation),
    LB_TEXT(targetObject), LB_TEXT(targetName),  LB_INT(objectType),    LB_REAL(ra),
    LB_REAL(de),           LB_REAL(magnitude),   LB_TEXT(objectSize),   LB_INT(constellation),
    LB_INT(obsType),       LB_TEXT(mountDesc),   LB_TEXT(scopeDesc),    LB_TEXT(cameraDesc),
    LB_TEXT(eyepieceDesc), LB_TEXT(filterDesc),  LB_INT(seeing),        LB_INT(moonPhase),
    LB_TEXT(weather),      LB_TEXT(images),      LB_TEXT(obsTag)};
#undef LB_REAL
#undef LB_INT
#undef LB_TEXT
// The 23 entries of kFields and the notes. It is also the number of tab-separated parts in an
// exchange line and the offset after which the key parameters follow.
constexpr int kValueCount = 24;

// Lower case of one Windows-1252 byte. The capitals from 0xC0 to 0xDE lie 32 below their small
// letters, so 0xC4 becomes 0xE4; 0xD7 in that range is the multiplication sign and stays.
unsigned char foldByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    // These four capitals lie outside the regular block, and their small letters are not 32
    // further on.
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

// Turns each pair of apostrophes into one: "O''Neill" gives "O'Neill". Pairs are taken from the
// left without overlap, so three in a row leave two, and a single one stays.
std::string undoubleApostrophes(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'')
            ++i;
    }
    return out;
}

// A character folded as the Windows-1252 letters fold (A-Z, À-Þ but ×, Š, Œ, Ž, Ÿ); any other
// character as it is.
char32_t foldChar(char32_t c)
{
    // Goes through the byte table so that UTF-8 texts and Windows-1252 keys fold by the same rule;
    // a Greek or Cyrillic capital has no such byte and keeps its case.
    const int b = Cp1252ByteOf(c);
    return b < 0 ? c : Cp1252CharOf(foldByte(static_cast<unsigned char>(b)));
}

// Plain ASCII (most of a logbook's texts) folds byte by byte: the same text as the
// character-by-character fold below, without decoding.
std::string foldAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

// A text (UTF-8) with its letters folded, in UTF-8: what the filter's "contains" compares.
std::string foldUtf8(std::string_view text)
{
    if (IsPlainAscii(text))
        return foldAscii(text);
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : Utf8CodePoints(text))
        AppendUtf8(out, foldChar(c));
    return out;
}

// The stored key of a target (UTF-8 text): its folded Windows-1252 bytes, as the files of
// every earlier version hold them; a text beyond Windows-1252 gives "U" and its folded UTF-8
// (a folded Windows-1252 key holds no capital letter, so the two kinds never meet).
std::string foldKey(std::string_view text)
{
    if (IsPlainAscii(text))
        return foldAscii(text);
    // The result may hold bytes above 0x7F that are not UTF-8. It is stored and compared for
    // equality only; nothing here decodes it again.
    const std::u32string chars = Utf8CodePoints(text);
    std::string key;
    key.reserve(chars.size());
    for (const char32_t c : chars) {
        const int b = Cp1252ByteOf(c);
        if (b < 0) {
            // The first character without a Windows-1252 byte discards what was gathered and
            // starts over from the beginning, so that the whole key is of one kind.
            key = "U";
            for (const char32_t d : chars)
                AppendUtf8(key, foldChar(d));
            return key;
        }
        key += char(foldByte(static_cast<unsigned char>(b)));
    }
    return key;
}

// A record's text field (its bytes, apostrophes undoubled when asked) as UTF-8.
std::string wireText(const char *field, std::size_t width, bool undouble)
{
    // Fullness is measured on the bytes as the record holds them, before undoubling can shorten
    // the text: in a field of 64, a text of 63 bytes counts as full.
    std::string t = LogbookFieldText(field, width);
    const bool full = t.size() + 1 >= width;
    if (undouble)
        t = undoubleApostrophes(t);
    return FieldBytesToUtf8(t, full);
}

// The SQL function qor_contains(field, needle): whether the field (UTF-8) contains the
// needle (UTF-8), the Windows-1252 letters folded.
void sqlContains(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A NULL on either side gives 0 and not NULL, so the row simply does not match. An empty
    // needle would match every text, but LogbookListEntries adds no condition for an empty field.
    const auto *f = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *n = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!f || !n) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(ctx, foldUtf8(f).find(foldUtf8(n)) != std::string::npos ? 1 : 0);
}

// qor_fold(text): the folded key of a UTF-8 text (used by the schema upgrade).
void sqlFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const std::string key = foldKey(t ? t : "");
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which it must because the key ends
    // with this call. A NULL argument gives the empty key.
    sqlite3_result_text(ctx, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
}

// Runs all statements of the text and stops at the first that fails. A script opened with BEGIN
// may then leave its transaction open, which is why the callers follow a failure with ROLLBACK.
bool exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string fieldUtf8(const LogbookEntry &e, const Field &f, bool undouble)
{
    return wireText(reinterpret_cast<const char *>(&e) + f.offset, f.width, undouble);
}

// Binds the 23 fields and the notes to parameters first..first+23.
void bindEntry(sqlite3_stmt *s, int first, const LogbookEntry &e, const std::string &notesUtf8, bool undouble)
{
    // The parameters of a statement must stand in the order of kFields. SQLite counts them from 1:
    // with first = 1 the fields take 1 to 23 and the notes 24. Callers bind whatever follows, the
    // keys or the id, themselves.
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const Field &f = kFields[k];
        const int p = first + int(k);
        const char *base = reinterpret_cast<const char *>(&e) + f.offset;
        switch (f.kind) {
        case Kind::Real: {
            double v;
            std::memcpy(&v, base, sizeof v);
            sqlite3_bind_double(s, p, v);
            break;
        }
        case Kind::Int16: {
            std::int16_t v;
            std::memcpy(&v, base, sizeof v);
            sqlite3_bind_int(s, p, v);
            break;
        }
        case Kind::Text: {
            const std::string t = fieldUtf8(e, f, undouble);
            sqlite3_bind_text(s, p, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    sqlite3_bind_text(s, first + int(kFields.size()), notesUtf8.c_str(), int(notesUtf8.size()), SQLITE_TRANSIENT);
}

// Reads the 23 fields from columns first..first+22 and the notes after them.
void readEntry(sqlite3_stmt *s, int first, LogbookEntry &e, std::string &notesUtf8)
{
    // Columns count from 0, unlike parameters, and must come in the order of columnList. The
    // entry's id and padding are not touched here. The texts are copied out, so the caller may
    // reset the statement afterwards but not before.
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const Field &f = kFields[k];
        const int c = first + int(k);
        char *base = reinterpret_cast<char *>(&e) + f.offset;
        switch (f.kind) {
        case Kind::Real: {
            const double v = sqlite3_column_double(s, c);
            std::memcpy(base, &v, sizeof v);
            break;
        }
        case Kind::Int16: {
            const std::int16_t v = static_cast<std::int16_t>(sqlite3_column_int(s, c));
            std::memcpy(base, &v, sizeof v);
            break;
        }
        case Kind::Text: {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
            // The limit of width - 1 leaves room for the NUL that SetLogbookFieldText writes.
            SetLogbookFieldText(base, f.width, Utf8ToFieldBytes(t ? t : "", f.width, f.width - 1));
            break;
        }
        }
    }
    const auto *n = reinterpret_cast<const char *>(sqlite3_column_text(s, first + int(kFields.size())));
    notesUtf8 = n ? n : "";
}

// Column names in the order of kFields, with the notes last. Naming them makes the statements
// independent of the table's physical order, which differs between a new file and an upgraded one.
std::string columnList()
{
    std::string s;
    for (const Field &f : kFields) {
        s += f.name;
        s += ',';
    }
    return s + "notes";
}

// Goes through the same wireText as bindEntry, so the key belongs to the text that is stored. The
// undouble flag must therefore be the same in both calls.
std::string keyOf(const LogbookEntry &, const char *field, std::size_t width, bool undouble)
{
    return foldKey(wireText(field, width, undouble));
}

// A null pointer means empty notes. For LogbookUpdateEntry this clears the stored notes; it does
// not leave them as they were.
std::string notesText(const char *notes, bool undouble)
{
    return notes ? wireText(notes, kLogbookNotesSize, undouble) : std::string();
}

// The shortest decimal text that reads back as the same double, whatever the locale. An exported
// value thus returns bit for bit, and the import's search for an equal entry can recognise it.
std::string realText(double v)
{
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

// Takes the whole part or nothing: "1.5x" is refused because the reading stops before the x.
// from_chars also accepts "nan" and "inf"; v == v turns away the first and the limits the second.
bool parseReal(std::string_view t, double &v)
{
    if (t.empty())
        return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && v == v && v > -1e300 && v < 1e300;
}

// A number that does not fit is refused, not wrapped: from_chars reports 40000 as out of range for
// 16 bits.
bool parseInt16(std::string_view t, std::int16_t &v)
{
    if (t.empty())
        return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Empty parts are kept, so that positions match columns: "a", two tabs and "b" give three parts,
// and an empty line gives one. The parts are views into the line and end with it.
std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            parts.push_back(line.substr(start));
            return parts;
        }
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// One exchange line into an entry and its notes (UTF-8); false for a bad line.
bool parseExchangeLine(std::string_view line, LogbookEntry &e, std::string &notesUtf8)
{
    // The split comes before the unescaping: a tab inside a text was written as an escape, so each
    // real tab is a separator.
    const std::vector<std::string_view> parts = splitTabs(line);
    if (int(parts.size()) != kValueCount)
        return false;
    // The entry is filled while the line is being checked and may be half set when the answer is
    // false; the notes are handed over only at the end. Callers must drop the entry after a
    // refusal.
    e = LogbookEntry{};
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const Field &f = kFields[k];
        char *base = reinterpret_cast<char *>(&e) + f.offset;
        switch (f.kind) {
        case Kind::Real: {
            double v;
            if (!parseReal(parts[k], v))
                return false;
            std::memcpy(base, &v, sizeof v);
            break;
        }
        case Kind::Int16: {
            std::int16_t v;
            if (!parseInt16(parts[k], v))
                return false;
            std::memcpy(base, &v, sizeof v);
            break;
        }
        case Kind::Text: {
            std::string t;
            if (!LogbookUnescape(parts[k], t) || !IsValidUtf8(t))
                return false;
            // A text too long for its field is refused rather than shortened. So is one with a
            // NUL, since the field would end there and the rest be lost without notice.
            bool cut = false;
            const std::string bytes = Utf8ToFieldBytes(t, f.width, f.width - 1, &cut);
            if (cut || t.find('\0') != std::string::npos)
                return false;
            SetLogbookFieldText(base, f.width, bytes);
            break;
        }
        }
    }
    std::string n;
    if (!LogbookUnescape(parts.back(), n) || !IsValidUtf8(n))
        return false;
    // The notes are kept as UTF-8; this conversion only measures whether they would fit the
    // record's notes, and its result is dropped.
    bool cut = false;
    Utf8ToFieldBytes(n, kLogbookNotesSize, kLogbookNotesSize - 1, &cut);
    if (cut || n.find('\0') != std::string::npos)
        return false;
    notesUtf8 = n;
    return true;
}

// The counterpart of parseExchangeLine. Apostrophes are written as they stand: they were undoubled
// when the entry was stored, and a second pass would shorten a genuine pair.
std::string exchangeLine(const LogbookEntry &e, const std::string &notesUtf8)
{
    std::string line;
    for (const Field &f : kFields) {
        const char *base = reinterpret_cast<const char *>(&e) + f.offset;
        switch (f.kind) {
        case Kind::Real: {
            double v;
            std::memcpy(&v, base, sizeof v);
            line += realText(v);
            break;
        }
        case Kind::Int16: {
            std::int16_t v;
            std::memcpy(&v, base, sizeof v);
            line += std::to_string(v);
            break;
        }
        case Kind::Text:
            line += LogbookEscape(fieldUtf8(e, f, false));
            break;
        }
        line += '\t';
    }
    line += LogbookEscape(notesUtf8);
    line += '\n';
    return line;
}

// The columns LogbookListValuesStr may list. A column name cannot be bound as a parameter and goes
// into the SQL as text, so it is taken from this list and not from the caller.
const char *const kValueColumns[] = {"observerName", "obsLocation", "mountDesc", "scopeDesc",
                                     "cameraDesc",   "eyepieceDesc", "filterDesc", "obsTag"};

} // namespace

// ---- Texts -------------------------------------------------------------------------------------

std::string LogbookFieldText(const char *field, std::size_t width)
{
    // A field filled to its last byte has no NUL and is taken at full width; the search never
    // leaves the field.
    const void *nul = std::memchr(field, 0, width);
    return std::string(field, nul ? static_cast<const char *>(nul) - field : width);
}

// Writes the full width: the text, a NUL and blanks. "M31" in a field of 8 becomes three letters,
// the NUL and four blanks. Longer text is cut at width - 1 bytes, without regard to characters of
// several bytes.
void SetLogbookFieldText(char *field, std::size_t width, std::string_view text)
{
    if (width == 0)
        return;
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
    std::memset(field + n + 1, ' ', width - n - 1);
}

// A filter that selects by none of these fields: LogbookListEntries takes the numbers from 0
// upwards as conditions, hence -1, while obsType filters on 1 and 2 only, hence 0. The other
// fields keep the defaults of LogbookEntry.
LogbookEntry EmptyLogbookFilter()
{
    LogbookEntry f;
    f.objectType = -1;
    f.constellation = -1;
    f.obsType = 0;
    f.seeing = -1;
    f.moonPhase = -1;
    return f;
}

std::string LogbookCp1252ToUtf8(std::string_view text) { return Cp1252ToUtf8(text); }

// Gives one byte for each character, with a question mark where Windows-1252 has none, so the way
// back does not always restore the text.
std::string LogbookUtf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : Utf8CodePoints(text)) {
        const int b = Cp1252ByteOf(c);
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

// Folds byte by byte and keeps the length. The input must be Windows-1252; in UTF-8 it would alter
// the bytes of longer characters.
std::string LogbookFoldCp1252(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
    return out;
}

// Removes the characters that separate parts and lines in an exchange file. The backslash is
// doubled as well, so that a text holding a backslash and a t does not come back as a tab.
std::string LogbookEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// Accepts exactly what LogbookEscape can write: a bare line end, an unknown escape or a backslash
// at the very end gives false. The output then holds the part read so far and must not be used.
bool LogbookUnescape(std::string_view text, std::string &out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n')
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: return false;
        }
    }
    return true;
}

// ---- Store ------------------------------------------------------------------------------------

LogbookStore::LogbookStore() = default;

LogbookStore::~LogbookStore()
{
    LogbookExportAbort();
    LogbookClose();
}

// Compiles a statement that the caller must finalize; null when it does not compile. The
// persistent flag tells SQLite that the statement will be kept and used many times.
sqlite3_stmt *LogbookStore::prepare(const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return s;
}

// Must come before the connection is closed: sqlite3_close_v2 would otherwise keep it alive until
// its last statement is finalized. The pointers become null, so a second call does nothing.
void LogbookStore::finalizeAll()
{
    for (sqlite3_stmt **s : {&m_insert, &m_update, &m_lookup, &m_delete, &m_same, &m_name}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

// Tables, indexes and version number are one transaction: after a crash or an error the file holds
// all of them or none. AUTOINCREMENT keeps the id of a deleted entry from being given to a new
// one.
std::int16_t LogbookStore::createSchema()
{
    const char *sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE info(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " obsStart REAL NOT NULL, obsEnd REAL NOT NULL, observerName TEXT NOT NULL, obsLocation TEXT NOT NULL,"
        " targetObject TEXT NOT NULL, targetName TEXT NOT NULL, objectType INTEGER NOT NULL, ra REAL NOT NULL,"
        " de REAL NOT NULL, magnitude REAL NOT NULL, objectSize TEXT NOT NULL, constellation INTEGER NOT NULL,"
        " obsType INTEGER NOT NULL, mountDesc TEXT NOT NULL, scopeDesc TEXT NOT NULL, cameraDesc TEXT NOT NULL,"
        " eyepieceDesc TEXT NOT NULL, filterDesc TEXT NOT NULL, seeing INTEGER NOT NULL, moonPhase INTEGER NOT NULL,"
        " weather TEXT NOT NULL, images TEXT NOT NULL, obsTag TEXT NOT NULL, notes TEXT NOT NULL,"
        " targetObjectKey TEXT NOT NULL, targetNameKey TEXT NOT NULL);"
        "CREATE INDEX entries_object ON entries(targetObjectKey);"
        "CREATE INDEX entries_name ON entries(targetNameKey);"
        "PRAGMA user_version=2;"
        "COMMIT;";
    if (!exec(m_db, sql)) {
        exec(m_db, "ROLLBACK");
        return kErrTable;
    }
    return 0;
}

// Version 1 files have no observation tag and no target keys.
std::int16_t LogbookStore::upgradeSchema(int from)
{
    // Needs qor_fold, which LogbookOpen registers before calling this. A column added as NOT NULL
    // must have a default for the existing rows; the keys are then computed from the stored names,
    // and the indexes built after that.
    if (from != 1)
        return kErrUpgrade;
    const char *sql =
        "BEGIN IMMEDIATE;"
        "ALTER TABLE entries ADD COLUMN obsTag TEXT NOT NULL DEFAULT '';"
        "ALTER TABLE entries ADD COLUMN targetObjectKey TEXT NOT NULL DEFAULT '';"
        "ALTER TABLE entries ADD COLUMN targetNameKey TEXT NOT NULL DEFAULT '';"
        "UPDATE entries SET targetObjectKey=qor_fold(targetObject), targetNameKey=qor_fold(targetName);"
        "CREATE INDEX entries_object ON entries(targetObjectKey);"
        "CREATE INDEX entries_name ON entries(targetNameKey);"
        "PRAGMA user_version=2;"
        "COMMIT;";
    if (!exec(m_db, sql)) {
        exec(m_db, "ROLLBACK");
        return kErrUpgrade;
    }
    return 0;
}

// Runs in a fixed order: the checks that leave the file alone, SQLite's opening, the reading of
// what the file is, and only then the first write. With a logbook already open it returns 0 and
// ignores the path.
std::int16_t LogbookStore::LogbookOpen(const std::string &path)
{
    if (m_db)
        return 0;
    m_fileError = 0;
    m_openFault = LogbookFault::None;
    if (sqlite3_initialize() != SQLITE_OK)
        return kErrInit;
    // The logbook is written as the one writer writes the user's files: a link is followed
    // (SQLite keeps its journal beside the file the link names), and a file the user made
    // read-only, or something else than a regular file, is refused whoever runs the program
    // (SQLite alone would write into a read-only file when the system lets it, as for root).
    // LastFileError() tells why.
    struct stat st {};
    // stat follows links and so judges the file that would be written. With no write bit at all,
    // as in mode 0444, the file counts as read-only. AT_EACCESS asks for the effective user, under
    // whom the file will really be opened.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            m_fileError = files::NotRegularError;
        else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            m_fileError = files::ReadOnlyError;
        else if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
            m_fileError = errno;
    } else if (errno != ENOENT) {
        // A missing file is no error, since a new logbook is made there; anything else that
        // hinders stat is.
        m_fileError = errno;
    }
    // SQLite keeps its journal (WAL and shared-memory files) beside the logbook, in the folder
    // of the file a link names: a folder that may not be written refuses the logbook.
    if (m_fileError == 0) {
        // realpath fails for a file that does not exist yet, and the folder is then taken from the
        // path as given.
        std::string folder = path;
        if (char *resolved = ::realpath(path.c_str(), nullptr)) {
            folder = resolved;
            std::free(resolved);
        }
        const auto slash = folder.find_last_of('/');
        // "log.db" gives ".", "/log.db" gives "/" and "/data/log.db" gives "/data". A folder that
        // does not exist passes the next test and shows when SQLite fails to open the file.
        folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOENT)
            m_fileError = errno;
    }
    if (m_fileError != 0)
        return kErrOpen;
    // A file that is no database is refused before SQLite sees it: SQLite would take files of
    // its journals' names beside it for its own and delete them.
    // A database cut inside its header is refused as damaged there too.
    const Beginning beginning = beginningOf(path);
    if (beginning != Beginning::DatabaseOrEmpty) {
        m_openFault = beginning == Beginning::CutHeader ? LogbookFault::Damaged : LogbookFault::NotALogbook;
        return kErrOpen;
    }
    // A failed opening takes away what it made (an empty new logbook, the journal files), so
    // that nothing half made is taken for a logbook and nothing is left for the user to clear.
    OpeningLeftovers leftovers(path);
    sqlite3 *db = nullptr;
    // SQLite usually hands out a connection even when opening fails; it holds the error and must
    // still be closed. That is done here, because the fail function below works on m_db, which is
    // not set yet.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        m_fileError = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close_v2(db);
        return kErrOpen;
    }
    m_db = db;
    // Used for every failure from here on. It reads the error before finalizing and closing, after
    // which the connection is gone. A fault the caller has already set is kept.
    auto fail = [this](std::int16_t code) {
        // What the system said of the last failed call (a journal that cannot be made, a full
        // disk); else what the file is.
        if (m_fileError == 0 && m_openFault == LogbookFault::None) {
            // The low byte is the primary code: 266, a failed read, gives 10, which is
            // SQLITE_IOERR.
            switch (sqlite3_extended_errcode(m_db) & 0xFF) {
            case SQLITE_IOERR:
            case SQLITE_CANTOPEN:
            case SQLITE_READONLY:
            case SQLITE_PERM:
                // When the system left no errno, EACCES stands in, so that m_fileError still shows
                // that a file operation failed.
                m_fileError = sqlite3_system_errno(m_db) != 0 ? sqlite3_system_errno(m_db) : EACCES;
                break;
            case SQLITE_FULL: m_fileError = ENOSPC; break;
            // Another connection held the lock for longer than the busy timeout set below.
            case SQLITE_BUSY:
            case SQLITE_LOCKED: m_fileError = EBUSY; break;
            case SQLITE_NOMEM: m_fileError = ENOMEM; break;
            case SQLITE_NOTADB: m_openFault = LogbookFault::NotALogbook; break;
            // The opening's statements are fixed and sound: an error of SQL here is the file's
            // ("unsupported file format", a schema that does not parse).
            case SQLITE_ERROR:
            case SQLITE_CORRUPT: m_openFault = LogbookFault::Damaged; break;
            default: break;
            }
        }
        finalizeAll();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return code;
    };
    // All of this precedes the first statement, which reads the file. The file's own schema may
    // bring triggers, views or calls to functions; the settings keep those from taking effect, and
    // the two functions registered below can be called from the store's own SQL only.
    sqlite3_extended_result_codes(db, 1);
    // Milliseconds to wait for another connection's lock before a statement gives up.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_create_function_v2(db, "qor_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               sqlContains, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qor_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               sqlFold, nullptr, nullptr, nullptr);

    // A damaged file shows here: the header, the journal mode or the check fails.
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return fail(kErrOpen);
        }
        // A sound file answers with the single row "ok"; otherwise the rows describe what was
        // found, and the first is enough. The text belongs to the statement, so it is compared
        // before finalizing.
        const int rc = sqlite3_step(s);
        const bool ok = rc == SQLITE_ROW && sqlite3_column_text(s, 0)
                        && std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
        sqlite3_finalize(s);
        if (!ok) {
            // When the step itself failed, the fault stays open and fail() derives it from
            // SQLite's error code.
            if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                m_openFault = LogbookFault::Damaged; // the check ran and found faults
            return fail(kErrOpen);
        }
    }

    int version = -1;
    bool hasEntries = false, hasTables = false;
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW) {
            sqlite3_finalize(s);
            return fail(kErrOpen);
        }
        version = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        // The three answers are gathered before anything is written, so that a file which is no
        // logbook can still be left as it was.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='entries'", -1, &s,
                               nullptr)
                != SQLITE_OK
            || sqlite3_step(s) != SQLITE_ROW) {
            sqlite3_finalize(s);
            return fail(kErrOpen);
        }
        hasEntries = sqlite3_column_int(s, 0) > 0;
        sqlite3_finalize(s);
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &s, nullptr) != SQLITE_OK
            || sqlite3_step(s) != SQLITE_ROW) {
            sqlite3_finalize(s);
            return fail(kErrOpen);
        }
        // Counts whatever the schema holds, indexes and views as well as tables.
        hasTables = sqlite3_column_int(s, 0) > 0;
        sqlite3_finalize(s);
    }
    // A logbook has the entries' table; a database without it is a new logbook only when it
    // holds nothing at all: another program's database is never written into.
    if (!hasEntries && (hasTables || version != 0)) {
        m_openFault = LogbookFault::NotALogbook;
        return fail(kErrOpen);
    }
    // Comes before the first write, so a logbook of a newer version is left as that version wrote
    // it.
    if (version > kLogbookSchemaVersion) {
        m_openFault = LogbookFault::Newer;
        return fail(kErrOpen);
    }
    // Only a logbook, or a database of nothing, is written to: its journal first.
    if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL")
        || !exec(db, "PRAGMA foreign_keys=OFF"))
        return fail(kErrOpen);
    // An empty database gets the whole schema, version 1 is upgraded, and a file of the current
    // version passes both branches untouched.
    if (!hasEntries) {
        if (const std::int16_t r = createSchema())
            return fail(r);
    } else if (version < kLogbookSchemaVersion) {
        // Version 1 is the only earlier one; a logbook's table under any other number is a
        // header that was altered.
        if (version != 1) {
            m_openFault = LogbookFault::Damaged;
            return fail(kErrOpen);
        }
        if (const std::int16_t r = upgradeSchema(version))
            return fail(r);
    }

    // The statements are built from kFields, so their parameters fall where bindEntry puts them.
    // They can be compiled only now, when the columns exist.
    const std::string cols = columnList();
    std::string marks;
    // 26 marks: 24 values and the two keys.
    for (int k = 0; k < kValueCount + 2; ++k)
        marks += k ? ",?" : "?";
    const std::string insertSql = "INSERT INTO entries(" + cols + ",targetObjectKey,targetNameKey) VALUES(" + marks + ")";
    std::string sets;
    for (const Field &f : kFields)
        sets += std::string(f.name) + "=?,";
    // Parameters 1 to 24 are the values, 25 and 26 the keys and 27 the id.
    const std::string updateSql =
        "UPDATE entries SET " + sets + "notes=?,targetObjectKey=?,targetNameKey=? WHERE id=?";
    const std::string lookupSql = "SELECT " + cols + " FROM entries WHERE id=?";
    // Finds an entry equal in all 24 values. The keys are left out because they follow from the
    // names, and so is the id, which an exchange file does not carry.
    std::string same = "SELECT 1 FROM entries WHERE ";
    for (const Field &f : kFields)
        same += std::string(f.name) + " IS ? AND ";
    same += "notes IS ? LIMIT 1";
    m_insert = prepare(insertSql.c_str());
    m_update = prepare(updateSql.c_str());
    m_lookup = prepare(lookupSql.c_str());
    m_delete = prepare("DELETE FROM entries WHERE id=?");
    m_same = prepare(same.c_str());
    // The number in ?1 makes both places the same parameter, so a single bind serves them. Each of
    // the two key columns has its own index.
    m_name = prepare("SELECT 1 FROM entries WHERE targetObjectKey=?1 OR targetNameKey=?1 LIMIT 1");
    // The entries' table without the logbook's columns: its schema was altered.
    if (!m_insert || !m_update || !m_lookup || !m_delete || !m_same || !m_name) {
        m_openFault = LogbookFault::Damaged;
        return fail(kErrOpen);
    }
    // The last step: every return before it lets the destructor remove the files this opening
    // made.
    leftovers.keep();
    return 0;
}

// Records who wrote the logbook. The key is the table's primary key, so a second call replaces the
// row.
std::int16_t LogbookStore::LogbookSetInformation()
{
    if (!m_db)
        return kErrOpen;
    sqlite3_stmt *s = prepare("INSERT OR REPLACE INTO info(key,value) VALUES('writer','Qor logbook')");
    const int rc = s ? sqlite3_step(s) : SQLITE_ERROR;
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? 0 : kErrInsert;
}

// The text needs 24 bytes and is zeroed first, so it ends with a NUL on every return. The value is
// set before the writer is looked up and therefore also holds when the answer is kErrNotFound.
std::int16_t LogbookStore::LogbookGetInformation(std::int32_t &value, char text[24])
{
    value = 0;
    std::memset(text, 0, 24);
    if (!m_db)
        return kErrOpen;
    value = kLogbookSchemaVersion;
    sqlite3_stmt *s = prepare("SELECT value FROM info WHERE key='writer'");
    std::int16_t r = kErrNotFound;
    if (s && sqlite3_step(s) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        SetLogbookFieldText(text, 24, Utf8ToFieldBytes(t ? t : "", 24, 23));
        r = 0;
    }
    sqlite3_finalize(s);
    return r;
}

// The export goes first because it reads through m_lookup, which is finalized next. Closing a
// closed store is a success, and the members are left ready for another LogbookOpen.
std::int16_t LogbookStore::LogbookClose()
{
    if (!m_db)
        return 0;
    LogbookExportAbort();
    finalizeAll();
    const int rc = sqlite3_close_v2(m_db);
    m_db = nullptr;
    return rc == SQLITE_OK ? 0 : kErrClose;
}

// Both arrays must have room for kLogbookMaxListed elements; the LIMIT keeps the loop within them.
// When more entries match, those with the lowest ids are given. The conditions are joined by AND,
// and an error midway sets the count back to 0.
std::int16_t LogbookStore::LogbookListEntries(LogbookEntry &filter, std::int32_t *ids, double *dates,
                                              std::int32_t &count)
{
    count = 0;
    if (!m_db)
        return kErrOpen;
    // The WHERE clause is built from fixed fragments only; every value is bound.
    std::string sql = "SELECT id, obsStart FROM entries WHERE 1";
    struct Bind {
        int kind; // 0 real, 1 int, 2 text
        double real;
        int integer;
        std::string text;
    };
    std::vector<Bind> binds;
    // A date counts as a limit only above -1000. Both limits test the start of the observation, so
    // one that begins inside the span and ends after it is listed.
    if (filter.obsStart > -1000) {
        sql += " AND obsStart >= ?";
        binds.push_back({0, filter.obsStart, 0, {}});
    }
    if (filter.obsEnd > -1000) {
        sql += " AND obsStart <= ?";
        binds.push_back({0, filter.obsEnd, 0, {}});
    }
    // These columns are compared by qor_contains, that is, as a folded part of the text and not as
    // the whole.
    const std::pair<const char *, const char *> texts[] = {
        {"observerName", filter.observerName}, {"obsLocation", filter.obsLocation},
        {"targetObject", filter.targetObject}, {"targetName", filter.targetName},
        {"mountDesc", filter.mountDesc},       {"scopeDesc", filter.scopeDesc},
        {"cameraDesc", filter.cameraDesc},     {"eyepieceDesc", filter.eyepieceDesc},
        {"filterDesc", filter.filterDesc},     {"obsTag", filter.obsTag}};
    for (const auto &[column, field] : texts) {
        const std::string t = FieldToUtf8(field, 64);
        if (t.empty())
            continue;
        sql += std::string(" AND qor_contains(") + column + ", ?)";
        binds.push_back({2, 0, 0, t});
    }
    if (filter.objectType >= 0) {
        sql += " AND objectType = ?";
        binds.push_back({1, 0, filter.objectType, {}});
    }
    if (filter.constellation >= 0) {
        sql += " AND constellation = ?";
        binds.push_back({1, 0, filter.constellation, {}});
    }
    // 2 selects whatever is not 1, other numbers included; any other filter value adds no
    // condition.
    if (filter.obsType == 1 || filter.obsType == 2) {
        sql += filter.obsType == 1 ? " AND obsType = 1" : " AND obsType <> 1";
    }
    sql += " ORDER BY id LIMIT ?";
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return kErrWalk;
    }
    // The binds stand in the order in which their question marks were added. With a start date and
    // an observer these are 1 and 2, and the LIMIT is 3.
    int p = 1;
    for (const Bind &b : binds) {
        if (b.kind == 0)
            sqlite3_bind_double(s, p, b.real);
        else if (b.kind == 1)
            sqlite3_bind_int(s, p, b.integer);
        else
            sqlite3_bind_text(s, p, b.text.c_str(), int(b.text.size()), SQLITE_TRANSIENT);
        ++p;
    }
    sqlite3_bind_int(s, p, kLogbookMaxListed);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ids[count] = sqlite3_column_int(s, 0);
        dates[count] = sqlite3_column_double(s, 1);
        ++count;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        count = 0;
        return kErrWalk;
    }
    return 0;
}

// entry.entryId says which entry is wanted. If it is not found, the record stays as it was. A
// notes buffer must hold kLogbookNotesSize bytes, as all of them are written; null skips the
// notes.
std::int16_t LogbookStore::LogbookLookupEntry(LogbookEntry &entry, char *notes)
{
    if (!m_db)
        return kErrOpen;
    sqlite3_reset(m_lookup);
    sqlite3_bind_int(m_lookup, 1, entry.entryId);
    const int rc = sqlite3_step(m_lookup);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_lookup);
        return kErrNotFound;
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(m_lookup);
        return kErrSearch;
    }
    const std::int32_t id = entry.entryId;
    std::string n;
    readEntry(m_lookup, 0, entry, n);
    entry.entryId = id;
    std::memset(entry.padding, 0, sizeof entry.padding);
    // Only now, since the column texts end with the reset. It also ends the read, which would
    // otherwise hold on to an old state of the database.
    sqlite3_reset(m_lookup);
    if (notes)
        SetLogbookFieldText(notes, kLogbookNotesSize, Utf8ToFieldBytes(n, kLogbookNotesSize, kLogbookNotesSize - 1));
    return 0;
}

// Texts from a record come with doubled apostrophes, hence true here and in the keys. The new id
// goes into newId and into the entry, but only on success; on failure newId is 0 and the entry is
// unchanged.
std::int16_t LogbookStore::LogbookAddEntry(LogbookEntry &entry, const char *notes, std::int32_t &newId)
{
    newId = 0;
    if (!m_db)
        return kErrOpen;
    // SQLite refuses to bind to a statement that is still running. A reset keeps the old bindings,
    // so each call must bind all parameters anew, or a value of the previous entry would be stored
    // again.
    sqlite3_reset(m_insert);
    bindEntry(m_insert, 1, entry, notesText(notes, true), true);
    const std::string ko = keyOf(entry, entry.targetObject, 64, true), kn = keyOf(entry, entry.targetName, 64, true);
    sqlite3_bind_text(m_insert, kValueCount + 1, ko.c_str(), int(ko.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_insert, kValueCount + 2, kn.c_str(), int(kn.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
    if (rc != SQLITE_DONE)
        return kErrInsert;
    newId = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_db));
    entry.entryId = newId;
    return 0;
}

// Replaces all values of the entry named by entry.entryId, the keys with them; otherwise
// LogbookLookupName would go on finding the old name.
std::int16_t LogbookStore::LogbookUpdateEntry(LogbookEntry &entry, const char *notes)
{
    if (!m_db)
        return kErrOpen;
    sqlite3_reset(m_update);
    bindEntry(m_update, 1, entry, notesText(notes, true), true);
    const std::string ko = keyOf(entry, entry.targetObject, 64, true), kn = keyOf(entry, entry.targetName, 64, true);
    sqlite3_bind_text(m_update, kValueCount + 1, ko.c_str(), int(ko.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_update, kValueCount + 2, kn.c_str(), int(kn.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m_update, kValueCount + 3, entry.entryId);
    const int rc = sqlite3_step(m_update);
    sqlite3_reset(m_update);
    if (rc != SQLITE_DONE)
        return kErrUpdate;
    // An UPDATE that meets no row is a success for SQLite, so the number of changed rows tells
    // whether the id exists.
    return sqlite3_changes(m_db) == 1 ? 0 : kErrNotFound;
}

std::int16_t LogbookStore::LogbookDeleteEntry(std::int32_t id)
{
    if (!m_db)
        return kErrOpen;
    sqlite3_reset(m_delete);
    sqlite3_bind_int(m_delete, 1, id);
    const int rc = sqlite3_step(m_delete);
    sqlite3_reset(m_delete);
    if (rc != SQLITE_DONE)
        return kErrDelete;
    return sqlite3_changes(m_db) == 1 ? 0 : kErrNotFound;
}

// Gives the distinct non-empty values of one column, separated by tabs. On failure the count is 0
// and the buffer holds an empty text, provided it has any room.
std::int16_t LogbookStore::LogbookListValuesStr(const char *column, char *buffer, std::int32_t size,
                                                std::int32_t &count)
{
    count = 0;
    if (size > 0)
        buffer[0] = '\0';
    if (!m_db)
        return kErrOpen;
    const char *chosen = nullptr;
    for (const char *c : kValueColumns)
        if (column && std::strcmp(column, c) == 0)
            chosen = c;
    if (!chosen)
        return kErrColumn;
    // The second sort term settles the order of values that differ only in case; DISTINCT lists
    // those separately.
    const std::string sql = std::string("SELECT DISTINCT ") + chosen + " FROM entries WHERE " + chosen
                            + " <> '' ORDER BY " + chosen + " COLLATE NOCASE, " + chosen;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return kErrWalk;
    }
    std::string out;
    int n = 0, rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        std::string v = t ? t : "";
        // A TAB inside a value would split it in two.
        for (char &c : v)
            if (c == '\t')
                c = ' ';
        if (n)
            out += '\t';
        out += v;
        ++n;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return kErrWalk;
    // The values go out as one text of the record's kind (Windows-1252 when it holds them all).
    const std::string whole = Utf8ToFieldBytes(out, std::string::npos, std::string::npos);
    // The NUL needs a byte too: a buffer of 10 takes 9 bytes of text. Compared as signed 64-bit
    // numbers, a size of 0 or less also ends here, before anything is copied.
    if (std::int64_t(whole.size()) + 1 > std::int64_t(size))
        return kErrTooMany;
    std::memcpy(buffer, whole.data(), whole.size());
    buffer[whole.size()] = '\0';
    count = n;
    return 0;
}

// Begins an export of exactly `count` entries and drops one still in progress. The header, for 12
// entries the magic, 1 and 12 separated by tabs, waits in the buffer for the first block.
std::int16_t LogbookStore::LogbookExportOpen(std::int32_t count, const std::string &path)
{
    LogbookExportAbort();
    m_fileError = 0;
    if (!m_db)
        return kErrOpen;
    // The exchange files are the user's: through the one writer (a temporary file beside the
    // target, renamed over it), never into a FIFO or a device.
    m_export = std::make_unique<files::AtomicFile>(files::Durability::Kept);
    if (!m_export->Open(path)) {
        m_fileError = m_export->Error();
        m_export.reset();
        return kErrExportOpen;
    }
    m_exportAnnounced = count;
    m_exportWritten = 0;
    m_exportBuffer = std::string(kMagic) + '\t' + std::to_string(kExchangeVersion) + '\t' + std::to_string(count) + '\n';
    return 0;
}

// Any failure gives up the whole export, so the target is not replaced by a partial file; further
// calls then return kErrExportOpen.
std::int16_t LogbookStore::LogbookExportEntry(std::int32_t id)
{
    if (!m_export)
        return kErrExportOpen;
    LogbookEntry e;
    e.entryId = id;
    sqlite3_reset(m_lookup);
    sqlite3_bind_int(m_lookup, 1, id);
    const int rc = sqlite3_step(m_lookup);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(m_lookup);
        LogbookExportAbort();
        return rc == SQLITE_DONE ? kErrNotFound : kErrSearch;
    }
    std::string notes;
    readEntry(m_lookup, 0, e, notes);
    sqlite3_reset(m_lookup);
    m_exportBuffer += exchangeLine(e, notes);
    // Written in blocks of about 64 KB.
    if (m_exportBuffer.size() >= (std::size_t(1) << 16)) {
        if (!m_export->Write(m_exportBuffer)) {
            // The error is fetched before the abort destroys the writer that holds it.
            m_fileError = m_export->Error();
            LogbookExportAbort();
            return kErrExportWrite;
        }
        m_exportBuffer.clear();
    }
    ++m_exportWritten;
    return 0;
}

// Commits only when as many entries were written as the header announces. Otherwise neither the
// rest is written nor the target replaced. Success or not, the export is over afterwards.
std::int16_t LogbookStore::LogbookExportClose()
{
    if (!m_export)
        return kErrExportOpen;
    const bool complete = m_exportWritten == m_exportAnnounced;
    const bool ok = complete && m_export->Write(m_exportBuffer) && m_export->Commit();
    if (!ok)
        m_fileError = m_export->Error();
    m_export.reset();
    m_exportBuffer.clear();
    return ok ? 0 : kErrExportWrite;
}

void LogbookStore::LogbookExportAbort()
{
    // The temporary file goes with the writer.
    m_export.reset();
    m_exportBuffer.clear();
}

std::int16_t LogbookStore::LogbookImportEntries(const std::string &path, std::vector<int> *badLines, int *added)
{
    if (badLines)
        badLines->clear();
    if (added)
        *added = 0;
    if (!m_db)
        return kErrOpen;
    // A regular file only (a FIFO would hold the window, /dev/zero never ends), read whole.
    std::string text;
    m_fileError = 0;
    m_readStatus = files::ReadWhole(path, text, kLogbookExchangeMaxBytes);
    if (m_readStatus != files::ReadStatus::Read)
        return kErrImportOpen;
    std::size_t at = 0;
    // The next line, without its end; `ended` tells whether it had one.
    auto getLine = [&text, &at](std::string &l, bool &ended) {
        // Text that ends with a line end gives no further empty line, because the position has
        // then reached the end.
        if (at >= text.size())
            return false;
        const std::size_t end = text.find('\n', at);
        ended = end != std::string::npos;
        l.assign(text, at, (ended ? end : text.size()) - at);
        at = ended ? end + 1 : text.size();
        return true;
    };
    std::string line;
    bool ended = false;
    std::vector<int> bad;
    // Allows for files with CR LF line ends: a CR left in place would spoil the header's number or
    // be refused by LogbookUnescape.
    auto stripCr = [](std::string &l) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
    };
    if (!getLine(line, ended)) {
        if (badLines)
            badLines->push_back(1);
        return kErrImportRead;
    }
    stripCr(line);
    {
        const auto parts = splitTabs(line);
        std::int32_t announced = -1;
        if (parts.size() != 3 || parts[0] != kMagic || parts[1] != "1"
            || std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), announced).ec != std::errc()
            || announced < 0) {
            if (badLines)
                badLines->push_back(1);
            return kErrImportRead;
        }
        // Takes the write lock at once, so that a lock held elsewhere shows here and not in the
        // middle of the lines.
        if (!exec(m_db, "BEGIN IMMEDIATE"))
            return kErrInsert;
        int lineNo = 1, entries = 0, count = 0;
        bool failed = false;
        while (getLine(line, ended)) {
            ++lineNo;
            stripCr(line);
            // Passes over a lone CR at the very end of the file. An empty line with its line end
            // is not passed over: it has one part instead of 24 and counts as bad.
            if (line.empty() && !ended)
                continue;
            LogbookEntry e;
            std::string notes;
            if (!ended || !parseExchangeLine(line, e, notes)) {
                // A line without its end is a cut file.
                bad.push_back(lineNo);
                continue;
            }
            // Counted before the search for an equal entry, so that entries already present still
            // count towards the number announced.
            ++entries;
            sqlite3_reset(m_same);
            // An entry equal in every value is skipped, so importing the same file twice adds
            // nothing the second time. Rows added earlier in this transaction are seen too, and a
            // repeated line is stored once. Exchange texts hold plain apostrophes, hence false.
            bindEntry(m_same, 1, e, notes, false);
            const int rs = sqlite3_step(m_same);
            sqlite3_reset(m_same);
            if (rs == SQLITE_ROW)
                continue;
            if (rs != SQLITE_DONE) {
                failed = true;
                break;
            }
            sqlite3_reset(m_insert);
            bindEntry(m_insert, 1, e, notes, false);
            const std::string ko = keyOf(e, e.targetObject, 64, false), kn = keyOf(e, e.targetName, 64, false);
            sqlite3_bind_text(m_insert, kValueCount + 1, ko.c_str(), int(ko.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, kValueCount + 2, kn.c_str(), int(kn.size()), SQLITE_TRANSIENT);
            const int ri = sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
            if (ri != SQLITE_DONE) {
                failed = true;
                break;
            }
            ++count;
        }
        if (failed) {
            exec(m_db, "ROLLBACK");
            return kErrInsert;
        }
        // Fewer entries than the header announced: the file was cut after a line end.
        if (entries + int(bad.size()) < announced)
            bad.push_back(lineNo + 1);
        // A COMMIT that fails can leave the transaction open, and the next BEGIN would then be
        // refused.
        if (!exec(m_db, "COMMIT")) {
            exec(m_db, "ROLLBACK");
            return kErrInsert;
        }
        if (added)
            *added = count;
    }
    if (badLines)
        *badLines = bad;
    return bad.empty() ? 0 : kErrImportRead;
}

// Whether an entry has this name as its target object or target name. The whole name must agree,
// apart from case: "m31" finds "M31" but not "M310". A closed store, an empty name or a failed
// query gives false.
bool LogbookStore::LogbookLookupName(std::string_view name)
{
    if (!m_db || name.empty())
        return false;
    const std::string key = foldKey(FieldBytesToUtf8(name, false));
    sqlite3_reset(m_name);
    sqlite3_bind_text(m_name, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(m_name) == SQLITE_ROW;
    sqlite3_reset(m_name);
    return found;
}

// Copies through SQLite's backup interface, which also takes in commits that still stand in the
// WAL file; copying the database file alone would miss them. The store stays open and usable.
std::int16_t LogbookStore::LogbookBackup(const std::string &targetPath)
{
    m_fileError = 0;
    if (!m_db)
        return kErrOpen;
    // SQLite writes the copy by name into the writer's temporary file, which the writer then
    // flushes and renames over the target. A kill meanwhile leaves SQLite's journal beside
    // the temporary file: the writer's clean-up removes both.
    files::AtomicFile file(files::Durability::Kept);
    if (!file.Open(targetPath)) {
        m_fileError = file.Error();
        return kErrBackup;
    }
    sqlite3 *copy = nullptr;
    // Opened without the flag to create: the writer has already made the temporary file.
    bool ok = sqlite3_open_v2(file.TemporaryPath().c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup *b = sqlite3_backup_init(copy, "main", m_db, "main");
        ok = b != nullptr;
        if (b) {
            // -1 copies all pages in one step.
            ok = sqlite3_backup_step(b, -1) == SQLITE_DONE;
            // The finish stands first in the condition so that it runs after a failed step too; it
            // releases the backup and reports its errors.
            ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
        }
        // The copy is a plain rollback-journal file, whole on its own.
        ok = ok && exec(copy, "PRAGMA journal_mode=DELETE");
        // The cause is passed to the writer while the connection still exists: the system's errno,
        // else a full disk, else EIO.
        if (!ok)
            file.Fail(sqlite3_system_errno(copy) != 0                    ? sqlite3_system_errno(copy)
                      : (sqlite3_extended_errcode(copy) & 0xFF) == SQLITE_FULL ? ENOSPC
                                                                          : EIO);
    } else {
        file.Fail(EIO);
    }
    // Closed before the commit, so that SQLite has finished with the file when it is flushed and
    // renamed. A failed close prevents the commit, and the target stays as it was.
    ok = sqlite3_close_v2(copy) == SQLITE_OK && ok;
    if (!ok || !file.Commit()) {
        m_fileError = file.Error() != 0 ? file.Error() : EIO;
        return kErrBackup;
    }
    return 0;
}

} // namespace vur
