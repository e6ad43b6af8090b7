#pragma once
// Sequence positions: the six boxes of a J2000 position (hours, minutes, seconds of right
// ascension; signed degrees, arcminutes, arcseconds of declination), filled from the current
// object, the chart centre, a fixed test point of the sky or a focus star, and read back.
#include "libraries/vur/vurtypes.h"
#include "observatory/programs/observationprogram.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qor::observatory {

struct PositionBoxes {
    QString raH, raM, raS, decD, decM, decS;
    bool operator==(const PositionBoxes &) const = default;
};

// A J2000 position (radians) as the boxes show it: two digits everywhere, seconds rounded to
// whole ones with the carry passed on (23h59m59.6s → 00 00 00); the degrees always signed
// ("+05", "-12"), and "-00" for a negative declination of less than one degree.
PositionBoxes RadiansToPositionBoxes(double ra, double dec);

// The boxes read back: each must be a signed integer (digits with at most one leading sign;
// an empty box is not). The declination is negative when the degrees box begins with "-"
// ("-00" included). Nothing for invalid boxes.
std::optional<std::pair<double, double>> ReadSequencePosition(const PositionBoxes &boxes);

// The chart centre as the chart view keeps it (Ra_h, Ra_m, Ra_s, De_d, De_m, De_s and
// De_negzero, 1 for a negative declination of 0 whole degrees) into the boxes.
PositionBoxes ChartCentreBoxes(int raH, int raM, int raS, int deD, int deM, int deS, int deNegZero);

// The fixed test point, azimuth 314° and altitude 42° (the library's azimuth convention), at
// the chart's instant and site, as a J2000 right ascension and declination (radians).
std::pair<double, double> TestPointJ2000(const vur::ChartInstant &instant, const vur::ObserverSite &site);

// The magnitude window of the focus star of filter slot 0..7: entry slot + 1 of Tarv_focus_mag
// ("7,5,5,8,4,4,4,8") is e, the target magnitude 1 + 0.5 × e, the window that ± tolerance / 2.
// Nothing when the setting holds no readable entry for the slot.
std::optional<std::pair<double, double>> FocusMagnitudeWindow(const QString &focusMag, float tolerance, int slot);

// The focus star of slot `slot` around the sequence's target (J2000, radians), with no limit
// on its distance from the target. found: 0 a star (ra, dec set), 1 none in the window, -1 the
// library failed (errorText: the UI text to show).
struct FocusStarResult {
    int found = 1;
    double ra = 0, dec = 0;
    int errorText = 0;
};
FocusStarResult FindFocusStar(double targetRa, double targetDec, const QString &focusMag, float tolerance, int slot,
                              int southOriginAz);

// A 19-character position text of the program line ("05h34m32s+22d00'52\"") as a J2000 right
// ascension and declination (radians); nothing when its digits, marks or sign are not where
// the text puts them.
std::optional<std::pair<double, double>> ReadPositionText(QStringView text);

// The places a program names, for the chart's marks: each sequence's target position and
// each of its focus positions (one, or a list of one per filter), in program order. "#" (no
// position, focusing on the spot) and texts that do not read give none.
struct ProgramPositionMark {
    int sequence = 0;   // 1-based
    bool focus = false; // a focus position
    double ra = 0, dec = 0;
    bool operator==(const ProgramPositionMark &) const = default;
};
std::vector<ProgramPositionMark> ProgramPositionMarks(const std::vector<ObservationSequence> &sequences);

} // namespace qor::observatory
