#pragma once
// The ephemeris table: the fixed-width texts of its cells, its rows, and the fixed-column
// text file that Save and Print write from it.
//
// Cell widths are part of the file layout: the text file copies the cells joined by runs of
// spaces that keep every column at one place whatever the number of decimals.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "vur/vurtypes.h"

namespace qor::planning {

inline constexpr int EphemerisColumnCount = 9;
// Body codes of the table: 0..9 the library's bodies (0 Sun .. 8 Pluto, 9 Moon), 10 the
// asteroid, 11 the comet.
inline constexpr int EphemerisAsteroidCode = 10;
inline constexpr int EphemerisCometCode = 11;

// Column shares of the grid's width (column 0 .. 8).
inline constexpr std::array<double, EphemerisColumnCount> EphemerisColumnShares = {0.183, 0.12, 0.12, 0.07, 0.07,
                                                                                  0.07,  0.114, 0.114, 0.114};

// One row of the table. A block heading row carries the body's name (column 0 empty); a data
// row its nine cell texts. A row allocated but not filled is a data row of empty cells.
struct EphemerisRow {
    bool blockHeading = false;
    QString name;
    std::array<QString, EphemerisColumnCount> cells;
};

struct EphemerisTable {
    std::array<QString, EphemerisColumnCount> heading; // row 0
    std::vector<EphemerisRow> rows;                    // rows 1..n
    // 0: seconds of RA and DE with two decimals, 1: one, 2: none (the text file's spacing).
    int decimalsCode = 0;
};

// Column 0: "2024-03-05 / 06:00:00" from a calendar date and time (no time-zone shift); the
// seconds rounded to the nearest whole number and never shown above 59.
// The date and time a row shows: the seconds rounded once (halves to the even second) and
// carried into the minutes, hours and calendar (23:59:59.7 shows the next day's 00:00:00).
vur::DateRecord EphemerisShownDate(const vur::DateRecord &date);
QString FormatEphemerisDateTime(const vur::DateRecord &date);
// "05h34m31.94s" (decimals code 0), "05h34m31.9s" (1), "05h34m32s" (2). The seconds are
// rounded to the shown decimals with the carry into minutes and hours (a value that rounds
// to 60 s shows 00 s of the next minute). `separator`: the locale's decimal separator.
QString FormatEphemerisRA(double ra, int decimalsCode, QChar separator);
// "+22°00'52.14\"" and its one- and no-decimal forms; "-" when the angle is negative,
// including -0° declinations.
QString FormatEphemerisDE(double de, int decimalsCode, QChar separator);
// Magnitude column (5 characters, right-aligned): "-    " for the Sun, and for an asteroid or
// comet whose magnitude is not known (-1000 or below); else a sign and one decimal.
QString FormatEphemerisMagnitude(int code, double magnitude, QChar separator);
// Phase column: "-   " for the Sun, "-    " for the asteroid and comet, else two decimals
// padded to 4.
QString FormatEphemerisPhase(int code, double phase, QChar separator);
// Diameter column: arcminutes with "'" for the Sun and the Moon, arcseconds with '"' for the
// planets, "-    " for the asteroid and comet; padded to 5. `diameter` in radians.
QString FormatEphemerisDiameter(int code, double diameter, QChar separator);

struct EventTexts {
    QString rise, transit, set; // 6, 9 and 6 characters
};
// Rise, transit and set of the Sun, Moon and planets from sampled UT Julian days (-1 when the
// event does not occur) and the sampler's status; in legal time when `localTime` (UT +
// zoneHours). Rise and set are rounded to minutes (an hour reaching 24 wraps to 00), the
// transit shows its seconds.
EventTexts FormatSampledEvents(std::int16_t status, double rise, double transit, double set, bool localTime,
                               double zoneHours);
// The same for the asteroid and the comet from RiseSet's UT angles (2 pi = 24 h): status < 0
// nothing, > 0 the transit only, 0 all three. A rise or set of 23h59m is never rounded up.
EventTexts FormatAngleEvents(std::int16_t status, double rise, double transit, double set, bool localTime,
                             double zoneHours);

// The text file of a table: for each block its name, the heading line and 98 dashes (an
// empty line before every block but the first), then one line per data row; CR LF line
// ends, Windows-1252.
QByteArray EphemerisText(const EphemerisTable &table);
// Writes EphemerisText to `path` through a temporary file in the same folder renamed over an
// old file (an old file stays untouched on failure). False with `error` set on failure (the
// system's error number, for core::FileErrorText).
bool WriteEphemerisText(const QString &path, const EphemerisTable &table, int *error = nullptr);

} // namespace qor::planning
