/*
 * Picks the star nearest to a centre by comparing unit vectors, so no angle is computed per star
 * and the 0h meridian needs no special case. FocusStarSAO fetches the Hipparcos records from the
 * library's store and hands them to FocusStarSAOIn, which scans them all once. Both zero the
 * output place first, so any result but FocusStarFound leaves 0, 0 there.
 */
#include "vur/focusstar.h"

#include <cmath>
#include <string>

#include "vur/catalogstore.h"

namespace vur {

namespace {
constexpr std::int32_t ErrHipparcosUnreadable = 6143; // "Impossible d'accéder au catalogue Hipparcos"
}

std::int16_t FocusStarSAOIn(const catalog::StarRecord *stars, std::uint32_t count, double ra, double dec,
                            double magLow, double magHigh, std::int16_t /*southOrigin*/, double maxDistance,
                            double &starRa, double &starDec)
{
    starRa = starDec = 0.0;
    if (!stars || !std::isfinite(ra) || !std::isfinite(dec) || !std::isfinite(magLow) || !std::isfinite(magHigh) ||
        !std::isfinite(maxDistance) || maxDistance < 0.0 || std::fabs(dec) > M_PI / 2 + 1e-9)
        return FocusStarNoneFound;
    // Unit vector of the centre; a star is within the limit when its dot product with it is
    // at least cos(maxDistance). Magnitudes of the file are millimagnitudes.
    const double cx = std::cos(dec) * std::cos(ra), cy = std::cos(dec) * std::sin(ra), cz = std::sin(dec);
    // The cosine rises again past pi, so a limit of half a turn or more becomes -2, below any dot
    // product of unit vectors, and lets the whole sky through.
    const double minDot = maxDistance >= M_PI ? -2.0 : std::cos(maxDistance);
    const double lowMilli = magLow * 1000.0, highMilli = magHigh * 1000.0;
    double bestDot = -3.0;
    int bestMag = 0;
    const catalog::StarRecord *best = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const catalog::StarRecord &s = stars[i];
        // Without this test a vmag of -32768 would count as magnitude -32.768 in a window open
        // that far.
        if (s.id <= 0 || s.vmag == -32768)
            continue;
        // The slack absorbs rounding in the product by 1000, so a star exactly on a limit stays
        // in.
        if (s.vmag < lowMilli - 1e-6 || s.vmag > highMilli + 1e-6)
            continue;
        const double dot = cx * s.x + cy * s.y + cz * s.z;
        if (dot < minDot)
            continue;
        if (!best || dot > bestDot || (dot == bestDot && s.vmag < bestMag)) {
            best = &s;
            bestDot = dot;
            bestMag = s.vmag;
        }
    }
    if (!best)
        return FocusStarNoneFound;
    const double x = best->x, y = best->y, z = best->z;
    // atan2 answers in -pi..pi; negative angles move up one turn.
    starRa = std::atan2(y, x);
    if (starRa < 0.0)
        starRa += 2.0 * M_PI;
    starDec = std::atan2(z, std::hypot(x, y));
    return FocusStarFound;
}

std::int16_t FocusStarSAO(double ra, double dec, double magLow, double magHigh, std::int16_t southOrigin,
                          double maxDistance, double &starRa, double &starDec, std::int32_t &error)
{
    error = 0;
    starRa = starDec = 0.0;
    std::string why;
    const auto *hip = catalog::libraryStore().hipparcos(&why);
    if (!hip || !hip->file) {
        error = ErrHipparcosUnreadable;
        return FocusStarFailed;
    }
    return FocusStarSAOIn(hip->file->records(), hip->file->count(), ra, dec, magLow, magHigh, southOrigin,
                          maxDistance, starRa, starDec);
}

} // namespace vur
