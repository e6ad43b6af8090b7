/*
 * Carries out the element window's commands on the in-memory table. RecordsOfSet turns a set into
 * 1-based record indexes; the show, hide and delete functions walk them and change fields in
 * place, so no record moves and indexes held elsewhere keep their meaning. Hiding reports whether
 * anything changed, showing whether the set had records. The remaining functions stand apart: list
 * search, number entry, the name field, and building, copying or checking a record.
 */
#include "elements/elementcommands.h"

#include "core/texthelpers.h"
#include "core/textcodec.h"
#include "elements/acrepository.h"

#include <limits>

namespace qor::elements {

std::vector<std::int32_t> RecordsOfSet(const core::OrbitalElementTable &table, RecordSet set,
                                       const std::vector<std::int32_t> &listRows)
{
    if (set == RecordSet::ListRows)
        return listRows;
    std::vector<std::int32_t> out;
    // Indexes run from 1 to count() inclusive. InUse is not tested, so records already cleared by
    // DeleteSet still belong to the set.
    for (std::int32_t i = 1; i <= table.count(); ++i) {
        const auto &r = table.record(i);
        const bool in = set == RecordSet::All || (set == RecordSet::Asteroids && r.IsAsteroid == 1) ||
                        (set == RecordSet::Comets && r.IsAsteroid == 0) ||
                        (set == RecordSet::FilteredOut && r.FilteredOut == 1);
        if (in)
            out.push_back(i);
    }
    return out;
}

bool ShowPositionsOfSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows)
{
    const auto records = RecordsOfSet(table, set, listRows);
    // The whole table is cleared, not just the set, and even when the set is empty: a false result
    // still leaves no position shown.
    for (auto &r : table.records())
        r.ShowPosition = 0;
    for (std::int32_t i : records)
        table.record(i).ShowPosition = 1;
    return !records.empty();
}

bool HidePositionsOfSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows)
{
    bool changed = false;
    for (std::int32_t i : RecordsOfSet(table, set, listRows)) {
        auto &r = table.record(i);
        // A record already hidden keeps its RA, DE and Magnitude and does not count as a change.
        if (r.ShowPosition == 0)
            continue;
        r.ShowPosition = 0;
        r.RA = r.DE = vur::ACNotComputed;
        if (set == RecordSet::ListRows)
            r.Magnitude = vur::ACNotComputed;
        changed = true;
    }
    return changed;
}

bool HideTrajectoriesOfSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows)
{
    bool changed = false;
    for (std::int32_t i : RecordsOfSet(table, set, listRows)) {
        auto &r = table.record(i);
        if (r.ShowTrajectory != 0) {
            r.ShowTrajectory = 0;
            changed = true;
        }
    }
    return changed;
}

void DeleteSet(core::OrbitalElementTable &table, RecordSet set, const std::vector<std::int32_t> &listRows,
               std::int16_t listedKind)
{
    for (std::int32_t i : RecordsOfSet(table, set, listRows)) {
        auto &r = table.record(i);
        // For ListRows, listedKind 1 spares the comets among the rows and any other value spares
        // the asteroids; the other sets ignore listedKind.
        if (set != RecordSet::ListRows || (r.IsAsteroid == 1) == (listedKind == 1))
            r.InUse = 0;
    }
}

std::int16_t PositionKindOfSet(RecordSet set)
{
    // ListRows, All and FilteredOut can hold both kinds, hence 2.
    return set == RecordSet::Asteroids ? 1 : (set == RecordSet::Comets ? 0 : 2);
}

std::int32_t EnteredNumber(const QString &text)
{
    if (text.isEmpty() || !core::IsSignedInteger(text))
        return -1;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Reading 64 bits first lets the limits be tested before narrowing: 2147483648 parses but is
    // one too high, so it gives -1. An entered -1 looks the same as a refusal.
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return -1;
    return std::int32_t(v);
}

int SearchElementList(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &rows,
                      const QString &text, bool matchCase)
{
    const QString t = matchCase ? text : text.toLower();
    const bool numeric = core::IsSignedInteger(t);
    // Digits beyond 64 bits read as 0, which matches no row because the test below wants a
    // positive Number.
    const qlonglong number = numeric ? t.toLongLong() : 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto &r = table.record(rows[row]);
        // The name the record holds: what follows its NUL or pads it is no part of it.
        const QString name = r.Name.text();
        // Both tests are made row by row, so 43 can stop at an earlier name containing "43" before
        // the row numbered 43. An empty text is contained in any name and finds row 0.
        if ((matchCase ? name : name.toLower()).contains(t))
            return int(row);
        if (numeric && r.Number > 0 && number == r.Number)
            return int(row);
    }
    return -1;
}

void SetRenamedName(core::OrbitalElementRecord &record, const QString &name)
{
    QByteArray bytes = core::encodeWindows1252(name);
    // "Ceres" becomes 5 bytes, a NUL and 42 blanks; a name of 47 bytes has room for the NUL and no
    // blank.
    if (bytes.size() < vur::ACNameSize)
        bytes.append('\0');
    bytes = bytes.left(vur::ACNameSize);
    std::memset(record.Name.Bytes, ' ', vur::ACNameSize);
    std::memcpy(record.Name.Bytes, bytes.constData(), std::size_t(bytes.size()));
}

void NewRecordElements(double todayJulianDay, double elements[9])
{
    const double values[9] = {0.0, 1.0, 1.0, 0.5, 0.0, 0.0, 0.0, todayJulianDay, todayJulianDay};
    std::copy(values, values + 9, elements);
}

void DuplicateRecord(ACrepository &repository, std::int32_t index, const QString &suffix)
{
    const core::OrbitalElementRecord r = repository.table().record(index); // Add may grow the table
    // Same element order as NewRecordElements; the array is passed by position, so the two must
    // stay in step.
    const double elements[9] = {r.Elements.MeanAnomaly,   r.Elements.SemiMajorAxis, r.Elements.PerihelionDistance,
                                r.Elements.Eccentricity,  r.Elements.ArgumentOfPerihelion,
                                r.Elements.AscendingNode, r.Elements.Inclination,   r.Elements.PerihelionTime,
                                r.Elements.Epoch};
    repository.Add(r.IsAsteroid != 0, r.Name.text() + suffix, r.Number, elements, r.H, r.G, r.MagnitudeLaw,
                   r.TrajectoryFrom, r.TrajectoryTo, r.TrajectorySteps, r.TrajectoryStepUnit);
}

bool TrajectoryComplete(const core::OrbitalElementRecord &r)
{
    // Equal start and end pass: a single date with 1 step is complete.
    return r.TrajectoryFrom > 0 && r.TrajectoryTo > 0 && r.TrajectoryTo >= r.TrajectoryFrom && r.TrajectorySteps > 0;
}

} // namespace qor::elements
