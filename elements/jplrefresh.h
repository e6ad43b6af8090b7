#pragma once
// Elements refreshed from JPL's small-body database: the designations of the selected rows go
// to vur.jpi, the ephemeris script ("jpl_sbdb_multiple") answers in vur.jpo, and each answer
// line replaces the nine elements of the first selected record of that designation.
#include "elements/acrepository.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace qor::elements {

// The designation a record is known by: its number (1 or more), else its name.
QString JplDesignation(const core::OrbitalElementRecord &r);
// vur.jpi: " number " or the name per record, each line ending in CR LF (Windows-1252).
QByteArray JplInputText(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &records);

enum class JplRefreshState { Done, TooMany, Declined, FileError, ScriptFailed, BadFields, Unknown, Impossible };

struct JplRefreshOutcome {
    JplRefreshState state = JplRefreshState::Done;
    std::int32_t applied = 0; // answer lines applied
    QString designation;      // the unknown one
};

// Applies the text of vur.jpo (CR LF separated, 16 fields a line) to the selected records.
// Lines are applied in order up to the first failure; a line with impossible elements
// (e < 0, q not above 0, a closed asteroid orbit without a > 0) stops like a bad line.
JplRefreshOutcome ApplyJplAnswer(core::OrbitalElementTable &table, const std::vector<std::int32_t> &records,
                                 const QByteArray &answer);

struct JplRefreshHooks {
    // Runs "jpl_sbdb_multiple" with the two paths; returns the script's first line.
    std::function<QString(const QStringList &arguments)> runScript;
    std::function<void(const QString &)> legend;
    std::function<void()> refreshChart;
};

// The whole command for the selected records (list order): limits (more than 100 refused,
// 21 to 100 asked), files, script, answer, messages and legends. Every applied line marks
// the table changed, also when a later line fails.
JplRefreshOutcome RefreshFromJpl(ACrepository &repository, core::Messages &messages, const QString &workFolder,
                                 const std::vector<std::int32_t> &records, const JplRefreshHooks &hooks);

} // namespace qor::elements
