#pragma once
// The element database: the one table of asteroids and comets, its file vur.ac, imports of
// parser output (vur.act) and the flags the element window and its filter share.
#include "core/fileio.h"
#include "core/orbitalelementtable.h"

#include <QString>

#include <cstdint>
#include <string>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::elements {

// Where long operations report: the element window's legend and pointer. Unset hooks do nothing.
struct ElementProgress {
    std::function<bool()> windowVisible;
    std::function<bool()> windowOpen;
    std::function<void(const QString &)> legend;
    std::function<void(bool busy)> pointer;
    // Between the slices of a long import: records done of total; the window shows it and
    // lets its events run (the table is whole at that moment).
    std::function<void(std::int64_t done, std::int64_t total)> step;
};

// Outcome of ACrepository::Import.
enum class ImportOutcome { Imported, Cancelled, Failed };

// What the table holds when an import is planned, read where the table lives (the window's
// thread) before the parser output is read elsewhere.
struct ImportPlan {
    std::int32_t count = 0;    // records in the table
    std::int32_t capacity = 0; // the table's capacity step
    std::int32_t warm = 0;     // slots of the table's storage already written once (pages in memory)
    bool overwrite = false;    // same-name records may replace earlier ones (Ac_mem_imp_overwrite)
    std::int32_t firstKey = 0; // the table's next key: the file's records are keyed from it as read
};

// A parser output file read and decoded into memory of its own, where the file is read (off the
// window's thread), when the import would otherwise fill slots of the table never written
// before, whose pages the kernel faults in and zeroes as they are first touched (a quarter of a
// gigabyte for a first MPCORB): at least as many such slots as records already in the table
// (copying those costs less than faulting in pages for the new ones). The storage is then the
// table's to be: `leading` free slots, where the window's thread copies the records it holds
// before swapping the storages; `records` then holds the table's former storage, for the
// caller to free where it reads files. Otherwise nothing is read here (`complete` false): the
// records go straight from the file into slots already in memory.
struct ImportRecords {
    QString path;
    core::FileReadStatus status = core::FileReadStatus::Read;
    std::int64_t fileRecords = 0;  // whole records in the file
    bool readError = false;        // a read failed after `records` (the records before it kept)
    bool complete = true;          // false: read at the import, where the table is
    bool beyondRoom = false;       // records left out: the table cannot hold them
    bool swap = false;             // `records` starts with the plan's count of free slots
    std::int32_t leading = 0;      // the plan's count
    std::int32_t planCapacity = 0; // the plan's capacity
    std::int32_t firstKey = 0;     // the plan's first key
    core::OrbitalElementRecords records;
};

class ACrepository {
public:
    static constexpr std::int32_t FirstCapacity = 100000;
    static constexpr std::int32_t Growth = 1500000;
    static constexpr std::int32_t CapacityLimit = 2000000;

    ACrepository(core::OrbitalElementTable &table, core::ParamStore &params, core::Messages &messages,
                 ElementProgress progress = {});

    // Where Load, Save and Import report (the element window, once it exists).
    void setProgress(ElementProgress progress) { m_progress = std::move(progress); }
    core::OrbitalElementTable &table() { return m_table; }
    const core::OrbitalElementTable &table() const { return m_table; }
    std::int32_t ElementCount() const { return m_table.count(); }
    std::int32_t capacity() const { return m_capacity; }

    // Room for one more record (count grows by one); false when the table cannot grow.
    bool IncrementTable();

    bool HasChanged = false;
    std::int32_t ReachObject = -1;
    std::int16_t IndexLed = 4;
    bool IsCometFilterSet = false;
    bool IsAsteroidFilterSet = false;

    void Init();
    // Replaces the table by the records of a vur.ac file, under new keys; missing or
    // unreadable: empty table.
    // A record in use whose values the element editor refuses (vur::ACRecordAllowed) is left
    // out; one box names the file and those records by number.
    void Load(const QString &path);
    // Writes the records in use to a temporary file in the same folder, syncs it, keeps the old
    // file as path + ".sav" (a hard link) and renames the new one over it: a failure at any
    // step leaves the file and its ".sav" as they were. Returns true on success.
    bool Save(const QString &path);
    // Appends one record (name padded with blanks to 48 bytes).
    void Add(bool asteroid, const QString &name, std::int32_t number, const double elements[9], float h, float g,
             std::int16_t magnitudeLaw, double trajectoryFrom, double trajectoryTo, std::int16_t steps,
             std::int16_t stepUnit);
    // Appends the records of a parser output file; kind 1 asteroids, 0 comets. With
    // Ac_mem_imp_overwrite 1 a record replaces, in its place, the first earlier record of the
    // same name (case ignored, up to the first NUL).
    ImportOutcome Import(const QString &path, std::int16_t kind);
    // The same with the file already read (ReadImport); the table's former storage is left in
    // `records`. A table changed since the plan is filled from the records in memory.
    ImportOutcome Import(ImportRecords &records, std::int16_t kind);
    // The table's state for ReadImport (on the table's thread).
    ImportPlan importPlan() const;
    // Reads and decodes a parser output file for an import into a table in the state `plan`;
    // touches nothing but the file and new memory, so it may run on any thread.
    static ImportRecords ReadImport(const QString &path, const ImportPlan &plan);
    // Save then Load of vur.ac in the work folder: drops deleted records. The records kept keep
    // their keys; their places change, so places held elsewhere (the window's list, the name
    // indexes) are stale afterwards: the callers rebuild them.
    bool Pack();

    void setWorkFolder(const QString &folder) { m_workFolder = folder; }
    QString acPath() const;

    // Changes whenever records may have been added, replaced or reloaded (Load, Add, Import,
    // IncrementTable); name indexes compare it with the value they were built at. Code that
    // renames a record in place calls NamesChanged().
    std::uint64_t NameGeneration() const { return m_nameGeneration; }
    void NamesChanged() { ++m_nameGeneration; }

private:
    // Load; with `keys`, the keys of the records the file holds, in order (a pack).
    void load(const QString &path, const std::vector<std::int32_t> *keys);
    void legend(int text, bool visibleOnly);
    void done(int text, bool visibleOnly);
    bool reserveFor(std::int32_t total);
    // The capacity step reserveFor reaches from `capacity` for `total` records.
    static std::int32_t capacityStep(std::int32_t capacity, std::int64_t total);
    // Slots of the table's storage written at least once (their pages in memory), kept up to
    // date after every change of the table's size here.
    std::int32_t warmSlots() const;
    void noteWarm();

    core::OrbitalElementTable &m_table;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    ElementProgress m_progress;
    std::int32_t m_capacity = 0;
    QString m_workFolder;
    std::uint64_t m_nameGeneration = 0;
    const void *m_warmStorage = nullptr;
    std::int32_t m_warm = 0;
};

// Lower-case form of one Windows-1252 name byte: A-Z, the Latin-1 capitals (not the
// multiplication sign), Š, Œ, Ž and Ÿ.
inline unsigned char FoldNameByte(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F)
        return 0xFF;
    return c;
}

// Lower-case form of the name a stored name holds (up to its first NUL, without the blanks
// that pad it: vur::ACNameShownLength), Windows-1252 letters; the key of the same-name
// replacement, so that an imported Ceres replaces the Ceres added by hand.
std::string LowerNameKey(const char *bytes);

} // namespace qor::elements
