#pragma once
// Keys, default texts and configuration flags of the settings store, table by table.
// The key enums come from paramkeys.tsv through generate_paramkeys.py; a key's enumerator
// is its position in its table (0-based), so reading a setting is one array access.
#include "core/settings/paramkeys_generated.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace qor::core {

// The five typed tables, in the order the settings files list them.
enum class ParamTable : std::uint8_t { Int, Sng, Dbl, Str, Lng };
inline constexpr ParamTable kParamTables[] = {ParamTable::Int, ParamTable::Sng, ParamTable::Dbl,
                                              ParamTable::Str, ParamTable::Lng};
inline constexpr int kParamTableCount = 5;
inline constexpr int kParamTotalCount =
    kIntKeyCount + kSngKeyCount + kDblKeyCount + kStrKeyCount + kLngKeyCount;
// The program's original 1,238 keys, sorted within each table; keys added since follow them.
inline constexpr int kParamSortedTotalCount =
    kIntKeySortedCount + kSngKeySortedCount + kDblKeySortedCount + kStrKeySortedCount + kLngKeySortedCount;

// How a default text is made when the store is built. The row's default column then holds
// the argument: the screen fraction, or the text that follows the folder.
enum class ComputedDefault : std::uint8_t {
    None,
    ScreenWidth,  // fraction × screen width in twips, as a single
    ScreenHeight, // fraction × screen height in twips, as a single
    Day,
    Month,
    Year,
    Hour,
    Minute,
    FieldValue,      // 6.28318530718 / 3, 15 significant digits
    ProgramFolder,   // program folder followed by the argument
    DocumentsFolder, // documents folder followed by the argument
    TextEditor,
};

namespace detail {
struct ParamKeyRow {
    const char *key;
    const char *defaultText; // fixed default, or the argument of a computed one
    std::uint8_t configurationFlag;
    ComputedDefault computed;
};
extern const ParamKeyRow kIntParamRows[kIntKeyCount];
extern const ParamKeyRow kSngParamRows[kSngKeyCount];
extern const ParamKeyRow kDblParamRows[kDblKeyCount];
extern const ParamKeyRow kStrParamRows[kStrKeyCount];
extern const ParamKeyRow kLngParamRows[kLngKeyCount];
const ParamKeyRow &paramRow(ParamTable table, int index);

// Meaningful range of one setting (paramranges.tsv), bounds included.
struct ParamRangeRow {
    ParamTable table;
    int index;
    double lowest;
    double highest;
};
extern const ParamRangeRow kParamRangeRows[];
extern const int kParamRangeRowCount;
} // namespace detail

// One setting named at run time: its table and 0-based position.
struct ParamRef {
    ParamTable table;
    int index;
    friend bool operator==(const ParamRef &, const ParamRef &) = default;
};

// Number of settings of a table (750, 181, 44, 232, 31).
int paramCount(ParamTable table);
// The first rows of a table, in case-folded order; the rows after them were added later.
int paramSortedCount(ParamTable table);

// Key text of a setting, exactly as spelled in the table.
const char *paramKey(ParamTable table, int index);
inline const char *paramKey(IntKey k) { return detail::kIntParamRows[static_cast<int>(k)].key; }
inline const char *paramKey(SngKey k) { return detail::kSngParamRows[static_cast<int>(k)].key; }
inline const char *paramKey(DblKey k) { return detail::kDblParamRows[static_cast<int>(k)].key; }
inline const char *paramKey(StrKey k) { return detail::kStrParamRows[static_cast<int>(k)].key; }
inline const char *paramKey(LngKey k) { return detail::kLngParamRows[static_cast<int>(k)].key; }

// 1 when loading a configuration file sets the setting, 0 when loading leaves it.
int configurationFlag(ParamTable table, int index);
inline int configurationFlag(IntKey k) { return detail::kIntParamRows[static_cast<int>(k)].configurationFlag; }
inline int configurationFlag(SngKey k) { return detail::kSngParamRows[static_cast<int>(k)].configurationFlag; }
inline int configurationFlag(DblKey k) { return detail::kDblParamRows[static_cast<int>(k)].configurationFlag; }
inline int configurationFlag(StrKey k) { return detail::kStrParamRows[static_cast<int>(k)].configurationFlag; }
inline int configurationFlag(LngKey k) { return detail::kLngParamRows[static_cast<int>(k)].configurationFlag; }

// Position of a key within one table; -1 when the table has no such key.
// Binary search over the case-folded order of the table.
int paramIndex(ParamTable table, QStringView key, Qt::CaseSensitivity cs);

// Finds a key in the tables in the order Int, Sng, Dbl, Str, Lng. Keys are unique even when
// case is ignored, so at most one setting matches.
std::optional<ParamRef> findParamKey(QStringView key, Qt::CaseSensitivity cs);

// Meaningful range of a setting (paramranges.tsv), bounds included: latitude degrees within
// ±90, a month from 1 to 12, a time zone within ±14 hours... None for the settings whose
// meaning fixes no range.
struct ParamRange {
    double lowest;
    double highest;
};
std::optional<ParamRange> paramRange(ParamTable table, int index);
// True when a value is finite and within the setting's range, when it has one.
bool isInParamRange(ParamTable table, int index, double value);

// Keys that hold a password. They are never written into configuration files, which users
// share, and are ignored when a configuration file names them.
bool isPasswordSetting(ParamTable table, int index);

} // namespace qor::core
