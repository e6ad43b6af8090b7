#pragma once
// The command set of the local command socket: a request of ";"-ended get and set commands
// ("getra;setde=-0.5;") read against the state before the request, answered by the values
// asked for and "OK", or by the first fault's "Error;..." text. Reading the request changes
// nothing: it yields the pending changes, which ApplyTcpChanges then writes into the
// settings and carries to the chart through hooks.
//
// Units: right ascension in decimal hours; declination, fields, site, rotations and marker
// sizes in decimal degrees; latitude north positive, longitude east positive. The replies
// and error texts are fixed English texts that client programs compare, not UI texts.
#include "core/settings/paramstore.h"
#include "vur/vurtypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qor::automation {

// Length of one request: what was read, cut or padded with blanks.
inline constexpr int kRequestLength = 1024;

// What the commands read besides the settings.
struct TcpCommandState {
    const core::ParamStore &params;
    // The selected object (radians); a right ascension of -1000 or below: none selected.
    double selectedRa = -1000.0;
    double selectedDe = -1000.0;
    // The chart instant (UT) and the site's zone offset (hours, local minus UT).
    vur::DateRecord instant;
    double timeZone = 0.0;
};

// Degrees, minutes and whole seconds of a centre or field value.
struct PendingDms {
    std::int16_t d = 0;
    std::int16_t m = 0;
    std::int16_t s = 0;
    std::int16_t negZero = 0; // declination only: negative with 0 degrees
};

// A site value as the settings hold it: unsigned degrees, minutes, seconds and the
// hemisphere flag (Latitude_south, or Longitude_east).
struct PendingSite {
    std::int16_t d = 0;
    std::int16_t m = 0;
    double s = 0.0;
    std::int16_t flag = 0;
};

struct PendingMarker {
    PendingDms width;
    PendingDms height;
    float rotation = 0.0f;
};

enum class PendingClock { None, CurrentUt, CurrentLocal };

// The last value of each kind given in the request.
struct PendingTcpChanges {
    std::optional<PendingDms> ra; // hours, minutes, seconds in d, m, s
    std::optional<PendingDms> de;
    std::optional<PendingDms> fieldX;
    std::optional<PendingDms> fieldY;
    std::optional<PendingSite> latitude;  // only when it differs from the stored one
    std::optional<PendingSite> longitude; // likewise
    std::optional<std::array<std::int16_t, 6>> dateTime; // day, month, year, h, m, s (UT)
    PendingClock clock = PendingClock::None;
    std::optional<std::int16_t> mapField; // 1 field, 0 horizon
    std::optional<std::int16_t> hSymmetry;
    std::optional<std::int16_t> vSymmetry;
    std::optional<float> rotation;
    std::optional<PendingMarker> markerA;
    std::optional<PendingMarker> markerB;
};

struct TcpCommandResult {
    QString reply; // always ends with CR LF
    PendingTcpChanges pending;
    bool quit = false;
    bool error = false;
};

// Reads the request (any length; the socket hands 1,024 characters). Pure: the state is
// only read.
TcpCommandResult ExecuteTcpCommands(const QString &request, const TcpCommandState &state);

// The chart's side of the application.
struct TcpApplyHooks {
    std::function<void()> updateObserverSite;
    std::function<void()> updateChartInstant;
    // The mirror buttons and rotation box of the secondary tool bar (true: field map).
    std::function<void(bool fieldMap)> updateToolBarToggles;
    // Validates the view; its own message goes through the message interface.
    std::function<bool()> validateView;
    // Projection scale for the chart picture, the computation without a history entry, the
    // legend boxes.
    std::function<void()> recomputeChart;
    std::function<void()> requestChartRedraw;
    // The legend switches to the rectangular field's box.
    std::function<void()> showRectangularField;
    // Fm_ccd_dms and its rotations changed: parse them and recompute the marker sizes.
    std::function<void()> fieldMarkersChanged;
};

// What ApplyTcpChanges did (for tests and the caller's trace).
struct TcpApplyOutcome {
    bool recomputed = false;
    bool siteChanged = false;
    bool instantChanged = false;
    bool markersChanged = false;
};

// Writes the pending values into the settings in their fixed order and carries them to the
// chart: a value equal to the stored one changes nothing; the chart is recomputed once.
TcpApplyOutcome ApplyTcpChanges(const PendingTcpChanges &pending, core::ParamStore &params,
                                const TcpApplyHooks &hooks);

// ---- Forms of the replies, shared with the tests --------------------------------------------

// ".000000": six decimals, no leading zero before the point, "." whatever the locale
// (12.5 -> "12.500000", 0.5 -> ".500000", -0.25 -> "-.250000").
QString FormatDecimal(double value);
// "00": at least two digits, the sign first (5 -> "05", -5 -> "-05", 120 -> "120").
QString FormatTwoDigits(int value);

// Site rounding of a decimal value: rounded once to the whole second (halves to even) and
// carried into the minutes and degrees, the degrees held at +-limit. The degrees come back
// unsigned; `negative` says the sign (a value that rounds to 0 is not negative).
PendingSite RoundSiteValue(double degrees, int limit, bool &negative);

// Degrees, minutes and seconds of a centre or field value, rounded once to the whole second
// (halves to even) and carried; the degrees carry the sign, negZero marks a negative value
// whose degrees are 0.
PendingDms SplitRoundedDms(double degrees);
// Hours, minutes and seconds (in d, m, s) of a right ascension in hours, rounded once to
// the whole second and carried, 24 h read as 0.
PendingDms SplitRoundedHms(double hours);

} // namespace qor::automation
