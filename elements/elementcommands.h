#pragma once
// The record commands of the element window as table work: the sets of records a command
// applies to, showing and hiding positions and trajectories of a set, deleting a set, the
// search in the list, renaming, duplicating, new records and the trajectory checks.
#include "core/orbitalelementtable.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qor::elements {

class ACrepository;

// The sets of the select dialog: 0 the records of the list's rows, 1 every record, 2 the
// asteroids, 3 the comets, 4 the records the filter of their kind rejected.
enum class RecordSet : std::int16_t { ListRows = 0, All = 1, Asteroids = 2, Comets = 3, FilteredOut = 4 };

// Table indexes of the set, in table order (list order for ListRows).
std::vector<std::int32_t> RecordsOfSet(const core::OrbitalElementTable &table, RecordSet set,
                                       const std::vector<std::int32_t> &listRows);

// Clears every ShowPosition, then sets those of the set; false when the set is empty.
bool ShowPositionsOfSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows);
// ShowPosition 0 and RA, DE -1000 for every record of the set that showed its position (and
// Magnitude -1000 for ListRows); false when none changed.
bool HidePositionsOfSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows);
// ShowTrajectory 0 for every record of the set that showed one; false when none changed.
bool HideTrajectoriesOfSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows);
// InUse 0 for the records of the set; ListRows takes the rows whose kind is listedKind.
void DeleteSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows,
               std::int16_t listedKind);
// Kind of the positions to compute after ShowPositionsOfSet: 1 asteroids, 0 comets, 2 both.
std::int16_t PositionKindOfSet(RecordSet set);

// First row (0-based, list order) whose whole 48-byte name field contains text (lower-cased
// unless matchCase), or whose positive number equals text read as a signed integer; -1 when
// none does.
int SearchElementList(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &rows,
                      const QString &text, bool matchCase);

// A number box's value: the signed 32-bit integer it holds, else -1 (empty, not an integer,
// beyond 32 bits).
std::int32_t EnteredNumber(const QString &text);

// The name field after a rename: the name, one NUL, blanks to 48 bytes (48 bytes or more: cut,
// no NUL).
void SetRenamedName(core::OrbitalElementRecord &record, const QString &name);

// The nine elements of a new record: M 0, a 1, q 1, e 0.5, angles 0, T and epoch today (Julian
// day of the local date at 0 h).
void NewRecordElements(double todayJulianDay, double elements[9]);
// Appends a copy of record index under its name followed by suffix (UI text 7629); the copy
// shows neither position nor trajectory.
void DuplicateRecord(ACrepository &repository, std::int32_t index, const QString &suffix);

// Start and end above 0, end not before start, steps above 0.
bool TrajectoryComplete(const core::OrbitalElementRecord &record);

} // namespace qor::elements
