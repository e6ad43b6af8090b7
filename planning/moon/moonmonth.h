#pragma once
// The Moon-phase calendar of one month: for each of the 42 cells (six weeks, Monday first) the
// day, its colour, the illuminated percentage, the picture (1..24), the tool tip, the night
// strip, and the labels of the four principal phases. Pure: the library is reached through
// the hooks of MoonMonthInputs.
#include <QColor>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "vur/vurtypes.h"

namespace qor::core {
class UiTexts;
}

namespace qor::planning {

inline constexpr int MoonCellCount = 42;

// The Moon's light over one night, half hour by half hour.
struct MoonNightStrip {
    enum Kind { Black, NoNight, Steps } kind = Black;
    std::vector<int> grey; // 0..255 per half hour (Steps)
};

struct MoonCell {
    int day = -1; // -1 outside the month
    QString dayText, percentText, tooltip;
    QColor dayColour;
    int picture = 0;       // 1..24, 0 none
    int wholePercent = 0;  // signed, -1000 when unknown
    MoonNightStrip strip;
};

struct MoonPhaseLabel {
    int cell = -1; // -1 hidden
    QString text;
};

struct MoonMonth {
    int month = 1, year = 2000;
    std::array<MoonCell, MoonCellCount> cells;
    std::array<MoonPhaseLabel, 4> first, second; // lblMoonEvent, lblMoonEvent2
};

struct MoonMonthInputs {
    int month = 1, year = 2000;
    bool localTime = false;  // Moon_local_time
    bool phaseDates = true;  // Moon_phase_dates
    bool tooltips = true;    // Display_tooltips_help
    bool latitudeSouth = false;
    std::int16_t dateFormat = -1;
    vur::ObserverSite site;
    vur::DateRecord today;     // the PC clock's date
    vur::DateRecord chartDate; // ChartInstant's date
    // GetMoonIllumination (-1000 on failure).
    std::function<std::int16_t(double jd, float &percentage, std::int16_t &waxing)> illumination;
    // SampleRiseTransitSet of the Moon for the local day of jd (status; -1 when absent).
    std::function<std::int16_t(double jd, double &rise, double &transit, double &set)> moonRiseTransitSet;
    // ComputeNightTimes in UT (status, angles of the Sun's rise and set, 2 pi = 24 h).
    std::function<std::int16_t(double jd, double &rise, double &set)> nightTimes;
    // The Moon's J2000 place (radians) at a UT Julian day.
    std::function<bool(double jd, double &ra, double &de)> moonJ2000;
};

// The picture 1..24 of a signed percentage (Latitude_south mirrors waxing and waning).
int MoonPictureNumber(float percentage, int wholePercent, bool latitudeSouth);
// MoonLightFactor: sqrt|fraction| x (0.2 + 0.8 altitude / 30 deg) below 30 degrees, the
// square root above, 0 at or below the horizon; at most 1.
double MoonLightFactorOf(double fraction, double altitude);
// The strip of one day: night from the Sun's set to its rise on that date (status 0), the whole
// day from local midnight (status -1), no night otherwise.
MoonNightStrip ComputeMoonNightStrip(const MoonMonthInputs &in, const vur::DateRecord &date, double midnightUT,
                                     int wholePercent);
// The altitude (radians, refracted as the library's switch says) of a J2000 place at the UT
// instant t: precessed to t, at the local apparent sidereal time of t. The strip's definition.
double MoonStripAltitude(const vur::ObserverSite &site, double ra, double de, double t);
// Grey level 0..255 of a light factor.
int MoonStripGrey(double factor);
// The whole month; with datesOnly the strips and phase labels of `previous` are kept.
MoonMonth ComputeMoonMonth(const MoonMonthInputs &in, const core::UiTexts &texts, bool datesOnly = false,
                           const MoonMonth *previous = nullptr);

// Picture n (1..24) of the Moon, 50 x 50 pixels, as seen from the north: 1 new, 7 first
// quarter lit on the right, 13 full, 19 last quarter lit on the left.
QImage MoonPicture(int number);
// The 62 x 92 thumbnail of a day: the picture at (5, 5) and the caption centred on x = 31.
QImage MoonThumbnail(int picture, const QString &caption);
// Caption of a thumbnail, e.g. "Me 8 jan".
QString MoonThumbnailCaption(const core::UiTexts &texts, int day, int month, int year);

} // namespace qor::planning
