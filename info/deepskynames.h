#pragma once
// Deep-sky common names read from dsonames.txt ("designation,ignored,name" lines,
// "#" comments, at most 512 entries) and the parser of typed catalogue numbers.
#include "core/fileio.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qor::core {
class UiTexts;
}

namespace qor::info {

struct DeepSkyNameEntry {
    QString Id;   // "NGC 224", "IC 434", "Messier 42"
    QString Name; // common name
};

inline constexpr int kMaxDeepSkyNames = 512;
// The largest dsonames.txt read: 512 names with their comments take a few tens of kilobytes
// (the supplied file about 10 kB); anything past 1 MiB is no names file, and reading it whole
// would only hold up the start.
inline constexpr qint64 kMaxDeepSkyNamesBytes = qint64(1) << 20;

// What the reading of dsonames.txt found: the file's state, and the lines (numbered from 1)
// that were neither a comment, nor too short, nor three fields.
struct DeepSkyNamesReport {
    core::FileReadStatus status = core::FileReadStatus::Read;
    int error = 0; // the system's error number of a failed open or read
    bool empty = false; // read, and not one byte but blanks
    std::vector<int> badLines;
};

// The message of a report, empty when there is nothing to say (the file read whole, or
// missing: the names are then simply absent). A damaged file names its lines (the first 20);
// a file that cannot be read (a FIFO or a folder in its place, larger than
// kMaxDeepSkyNamesBytes, a read error) says why, and an empty one says it is empty.
QString DeepSkyNamesReportText(const core::UiTexts &texts, const QString &path, const DeepSkyNamesReport &report);

class DeepSkyNames {
public:
    // Reads the file (Windows-1252, or UTF-8 when valid); a missing file leaves both
    // tables empty. The report tells what the caller should say of the file.
    DeepSkyNamesReport LoadDeepSkyNames(const QString &path);
    // From the file's text (tests); the numbers of the unreadable lines.
    std::vector<int> loadText(const QString &text);

    // The first name whose Id equals the designation exactly; "" when none.
    QString GetDeepSkyName(const QString &designation) const;
    // The Id of the first entry whose lower-cased name equals (or, with contained = -1,
    // contains) the lower-cased text; "" when none.
    QString FindDeepSkyIdByName(const QString &name, int contained) const;

    const std::vector<DeepSkyNameEntry> &DeepSkyNameTable() const { return m_table; }
    // Distinct names (case-insensitive), first Id, sorted by name without regard to case.
    const std::vector<DeepSkyNameEntry> &DeepSkyCommonNameList() const { return m_common; }

private:
    std::vector<DeepSkyNameEntry> m_table;
    std::vector<DeepSkyNameEntry> m_common;
};

// Splits "224", "224A", "224A-2", "224-2": number (-1 for 5 digits or more), suffix (the
// NUL character when none), component (0 when none). False for any other text.
bool ParseCatalogueDesignation(const QString &text, std::int16_t &number, QString &suffix,
                               std::int16_t &component);

} // namespace qor::info
