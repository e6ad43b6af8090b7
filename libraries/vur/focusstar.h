#pragma once
// Choice of a focusing star: the SAO star of the Hipparcos star file (vur.hip) nearest to a
// search centre within a magnitude window and a greatest distance.
#include <cstdint>

#include "vur/catalogfiles.h"

namespace vur {

// Outcomes of FocusStarSAO.
constexpr std::int16_t FocusStarFound = 0;
constexpr std::int16_t FocusStarFailed = -1;   // `error` holds the UI text to show
constexpr std::int16_t FocusStarNoneFound = 1; // no SAO star within the limits

// Searches the SAO stars (records with an SAO number) of `stars` for the one nearest to
// (ra, dec) (J2000, radians) whose V magnitude lies in [magLow, magHigh] and whose distance
// from the centre is at most `maxDistance` (radians). The star's J2000 place (no proper
// motion: the centre is a mount position read as J2000) goes to starRa (0..2 pi) and
// starDec. Among stars at the same distance the brighter one is taken. `southOrigin` is
// the chart's azimuth origin; the answer is a place, so it does not depend on it. Returns
// FocusStarFound or FocusStarNoneFound; pure.
std::int16_t FocusStarSAOIn(const catalog::StarRecord *stars, std::uint32_t count, double ra, double dec,
                            double magLow, double magHigh, std::int16_t southOrigin, double maxDistance,
                            double &starRa, double &starDec);

// The same over the Hipparcos star file of the library's data folder. Returns
// FocusStarFailed with `error` 6143 when that file cannot be read.
std::int16_t FocusStarSAO(double ra, double dec, double magLow, double magHigh, std::int16_t southOrigin,
                          double maxDistance, double &starRa, double &starDec, std::int32_t &error);

} // namespace vur
