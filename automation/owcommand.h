#pragma once
// The "/ow" command of the occultation-prediction add-in: "/ow key=value;key=value;..."
// names the target star's position, the field, the event's instant, the site, the star and
// the asteroid, the star catalogue, the map type and a few display options. ReadOwCommand
// reads the pairs (a few keys write their settings at once); ApplyOwCommandValues then
// carries the collected values to the chart in a fixed order, through hooks, so that every
// step can be driven without a window.
//
// Units: ra in decimal hours, de, fields, lat, lon and rotation in decimal degrees (lat
// north positive, lon east positive), timeBefore in hours, UTCoffset in minutes.
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qor::core {
class ScriptRunner;
}

namespace qor::automation {

// What the pairs collect; every field starts from its default at each command.
struct OwCommandValues {
    std::int16_t eventCatalogue = -1; // a CatalogueCode, -1 not found
    QString starName;                 // UI text 6813 "Non spécifié" until given
    QString asteroidName;
    std::int32_t asteroidNumberFromName = -1;
    std::int32_t asteroidNumber = -1;
    bool displayAsteroid = false;
    bool loadAsteroid = false;
    std::int16_t catalogPolicy = 1; // 1 event catalogue, 2 forced catalogue, 3 NOMAD
    std::int16_t forcedCatalogue = -1;
    std::int16_t mapType = 0;       // 0 equatorial, 1 alt-az, 2..5 zenith N E S W, 6..9 horizon N E S W
    bool prepointTrack = false;
    double timeBefore = 0.0;        // hours
    QString eventInfo;
    std::int16_t utcOffset = -1000; // minutes, -1000 not given
    std::int16_t dst = -1000;       // -1000 not given
    // Event day, month, year, hour, minute, second (UT); eventTimeGiven false: no eventTime.
    std::array<std::int16_t, 6> event{};
    bool eventTimeGiven = false;
    double fieldWidth = 0.0;  // degrees
    double fieldHeight = 0.0; // degrees
};

struct OwReadContext {
    core::ParamStore &params;
    core::Messages &messages;
    const core::Clock &clock;
    // The user's regional settings, for an eventTime outside the fixed form.
    QLocale locale = QLocale();
};

// Reads the pairs after the first four characters ("/ow" and its separator). Keys are
// compared exactly; an unknown key shows UI text 6185 and reading goes on.
OwCommandValues ReadOwCommand(const QString &text, OwReadContext &ctx);

// The value forms of the pairs, shared with the tests.
// "Val" reading: the first "," taken as ".", then the leading decimal number after blanks;
// 0 when the text does not begin with one.
double OwNumber(const QString &value);
// "true" in any letter case.
bool OwFlag(const QString &value);
// The catalogue code of a star designation's beginning, -1 when none matches.
std::int16_t StarNameCatalogue(const QString &starName);
// "(216) Kleopatra" -> number 216 and name " Kleopatra"; a name alone keeps the number.
void ReadAsteroidName(const QString &value, QString &name, std::int32_t &number);

// The site setters: decimal degrees into Latitude_d/_m/_s/_south (north positive) or
// Longitude_d/_m/_s/_east (west positive), seconds rounded with the carry, Predef_loc 0;
// nothing written when the value equals the stored one or lies beyond +-90 (+-180).
void SetLatitudeDegrees(core::ParamStore &params, double latitude);
void SetLongitudeDegrees(core::ParamStore &params, double westLongitude);

// One asteroid record as the command sees it.
struct OwElementRecord {
    QString name; // cut at its first NUL
    std::int32_t number = 0;
};

// The element database's side (the asteroid and comet table). The program's wiring connects
// every member; one found unset is said as a fault of the program ("Erreur interne").
struct OwElementHooks {
    std::function<std::int32_t()> count;
    // Record n (1..count) when it is in use; nullopt otherwise.
    std::function<std::optional<OwElementRecord>(std::int32_t n)> record;
    // Extracts the designation's elements from the astorb file into the table.
    std::function<void(const QString &designation, const QString &astorbPath)> importBowell;
    std::function<void()> listRefreshPending;
    // Mean anomaly, a, q, e, argument of perihelion, node, inclination, perihelion time,
    // epoch (degrees, AU, Julian days).
    std::function<void(std::int32_t n, const std::array<double, 9> &elements)> setElements;
    std::function<void(std::int32_t n)> showPosition;
    std::function<void()> updateAsteroidPositions;
    std::function<void(const QString &path)> save;
};

// The chart's and the main window's side.
struct OwApplyHooks {
    // The catalogue's folder check (its own warning as the code wants it); true: found.
    std::function<bool(std::int16_t catalogueCode)> catalogueReachable;
    std::function<void(const QString &key, bool pressed)> toolButtonPressed;
    std::function<void()> resetViewHistory;
    std::function<void(bool fieldMap)> updateToolBarToggles;
    std::function<void(std::int16_t direction)> setHorizonViewDirection;
    std::function<void()> updateObserverSite;
    std::function<void()> updateChartInstant;
    std::function<const vur::DateRecord &()> chartInstant;
    std::function<bool()> validateView;
    std::function<void(std::int16_t recentre, std::int16_t record)> refreshChart;
    std::function<void(float field)> centerOnHorizonAt85;
    std::function<void()> centerOnHorizonDirection;
    // The remote catalogue's USNO-B1.0 fetch of the current field.
    std::function<void()> fetchUsnoB;
    // J2000 radians to the equinox of the PC's date.
    std::function<void(double ra, double de, double &raOut, double &deOut)> precessToDate;
    std::function<void(bool enabled)> landmarkCommandsEnabled;
    // Runs "qor_ephem.py jpl_sbdb_single <id>" (15 s) and returns its first line.
    std::function<QString(const QString &id)> smallBodyElements;
};

struct OwApplyContext {
    core::ParamStore &params;
    core::Messages &messages;
    QString workFolder;
    OwApplyHooks hooks;
    OwElementHooks elements;
    QLocale locale = QLocale();
};

void ApplyOwCommandValues(const OwCommandValues &values, OwApplyContext &ctx);

// Reads and applies; nothing at all unless runFlag is 1.
void ExecuteOwCommand(const QString &text, int runFlag, OwReadContext &read, OwApplyContext &apply);

// The small-body database's elements of one asteroid: "qor_ephem.py jpl_sbdb_single <id>"
// through the script runner (argument vector, 15 s, its error boxes on); its first line.
QString RunSmallBodyScript(core::ScriptRunner &scripts, const QString &id, bool pythonEnabled);

// The fixed test command of Ctrl+Shift+D (test site: the Paris Observatory).
QString OwTestCommand();

} // namespace qor::automation
