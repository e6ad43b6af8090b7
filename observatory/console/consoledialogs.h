#pragma once
// The plain logic of the console's small windows: the power switch's outlet text, the checks
// and the frame of a delayed exposure.
#include "vur/vur.h"

#include <QString>

#include <array>
#include <optional>

namespace qor::observatory {

// The four-character text of an outlet write: for each role (video, controllers, instruments,
// roof) at the position of its outlet (0..3), "u" when its box equals its state, else "1" or
// "0" as the box reads; an empty optional when no box differs. A role without a valid outlet
// is skipped.
std::optional<QString> IppsOutletText(const std::array<int, 4> &outletOfRole, const std::array<bool, 4> &boxOfOutlet,
                                      const std::array<int, 4> &roleState);

// The exposure length of a delayed exposure: 0 when valid (seconds in `seconds`), else the
// UI text of the refusal (8128 not a number, 8129 outside 0 < t ≤ 3600).
int DelayedExposureLength(const QString &text, float &seconds);

// The calendar fields of a Julian day as the library splits it (JulianDay2Date, mode 1), with
// the seconds rounded half to even into `seconds`; 59.5 s and above carry into the next minute.
vur::DateRecord SplitJulianDay(double julianDay, int &seconds);

// "tarv_cmd_camera_delayed_expose;D;M;Y;h;m;s;EXPOSURE;BINNING;FILTER;$" for a UT Julian day.
QString DelayedExposureFrame(double julianDay, float exposure, int binning, int filter);

// The date label of the window: the date in the order of Date_format, a blank and
// hh:mm:ss with the seconds rounded.
QString DelayedExposureDateText(double julianDay, int dateFormat = 0);

} // namespace qor::observatory
