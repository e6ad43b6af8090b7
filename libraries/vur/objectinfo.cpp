// Look-ups and conversions behind the object information (see objectinfo.h).
#include "vur/objectinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <erfa.h>

#include "vur/atomicfile.h"
#include "vur/catalogstore.h"
#include "vur/chartrecords.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

namespace vur {

namespace {

// Serves the questions asked about a charted object: coordinates split into sexagesimal fields,
// names looked up by code, rise, transit and set, and catalogue data for stars and deep-sky
// objects. The catalogue look-ups write default values first, then open the shared store and
// search it, so a failed look-up returns -1 with the defaults in place. Deep-sky look-ups go
// through NearestDeepSkyRecord, whose index also addresses the details and text files. RiseSet
// puts times of day on top of RiseSetAtAltitude, which does the iteration. The magnitude histogram
// needs a chart to have been projected before it, because it reads the zenith that chart left in
// the store.
constexpr double TwoPi = 2.0 * M_PI;
// These codes go out through the `error` argument beside a return of -1. ErrDataFile also answers
// a histogram asked for before any projection.
constexpr std::int32_t ErrDataFile = 106;
constexpr std::int32_t ErrDeepSkyNotFound = 255;
constexpr std::int32_t ErrHipparcosFile = 6143;
constexpr std::int32_t ErrHipparcosNumber = 6155;

struct ConstellationRow {
    const char *latin, *abbreviation, *genitive, *french;
};
// A row's position is its constellation code, 0 to 87, so reordering the table would rename
// constellations.
constexpr ConstellationRow kConstellations[88] = {
#include "vur/constellationtable.inc"
};

// Letters are numbered from 1 for callers, so GreekId reads index letter - 1.
constexpr const char *kGreek[24] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta",
                                    "eta", "theta", "iota", "kappa", "lambda", "mu",
                                    "nu", "xi", "omicron", "pi", "rho", "sigma",
                                    "tau", "upsilon", "phi", "chi", "psi", "omega"};

// Windows-1252 texts.
constexpr const char *kLuminosity[8] = {
    "Ia (supergéante lumineuse)", "Iab (supergéante)", "Ib (supergéante)",
    "II (géante lumineuse)", "III (géante)", "IV (sous-géante)",
    "V (naine)", "VI (sous-naine)"};

// Fills a fixed-size text field: all `size` bytes are written, so the buffer must really be that
// long, and at most size - 1 characters are copied, so a terminating zero remains. A size of 11
// keeps 10 characters. A null text leaves the field empty, and `size` must be at least 1.
void putText(char *buffer, std::size_t size, const char *text)
{
    if (!buffer)
        return;
    std::memset(buffer, 0, size);
    if (text)
        std::memcpy(buffer, text, std::min(std::strlen(text), size - 1));
}

// Converts a UTF-8 literal to Windows-1252 (Latin-1 letters only, which is all the
// luminosity texts hold).
std::string toCp1252(const char *utf8)
{
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8); *p; ++p) {
        // Lead bytes C2 and C3 cover U+0080 to U+00FF. For é, C3 A9 gives 3 << 6 = C0, and with 29
        // from the second byte E9. The test of p[1] keeps a cut-off pair from stepping over the
        // terminator.
        if (*p >= 0xC2 && *p <= 0xC3 && p[1]) {
            out.push_back(char(((*p & 0x1F) << 6) | (p[1] & 0x3F)));
            ++p;
        } else {
            out.push_back(char(*p));
        }
    }
    return out;
}

// 10^d as a double (exact), d 0..9.
double pow10(int d)
{
    // The index is not checked here; both callers clamp it to 0..9 first.
    static constexpr double powers[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return powers[d];
}

// Shifts the angle by whole turns until it lies within half a turn of the reference. With
// reference 0.1, an angle of 6.2 differs by 6.1 and becomes -0.083.
double unwrapNear(double angle, double reference)
{
    while (angle - reference > M_PI)
        angle -= TwoPi;
    while (angle - reference < -M_PI)
        angle += TwoPi;
    return angle;
}

// Meeus (3.3): interpolation from three tabulated values at n in units of the interval.
double interpolate3(const double y[3], double n)
{
    // n = 0 is the middle value, -1 the first and 1 the last. For 1, 4, 9 the differences are a =
    // 3 and b = 5, so c = 2, and n = 0.5 gives 4 + 0.25 * (8 + 1) = 6.25.
    const double a = y[1] - y[0];
    const double b = y[2] - y[1];
    const double c = b - a;
    return y[1] + n / 2.0 * (a + b + n * c);
}

} // namespace

// Reads RA in radians and fills the three time fields. The factor 43200 / pi makes seconds of
// time: pi becomes 43200 s, or 12 h.
std::int32_t ComputeRADetailsHp(RADetailsHp &details, std::int16_t decimals)
{
    // Clamped because pow10 has ten entries; a request for 12 decimals is answered with 9.
    const int d = std::clamp<int>(decimals, 0, 9);
    const SexagesimalParts p = SplitSexagesimalSeconds(details.RA * (43200.0 / M_PI), SexagesimalField::Second, d, 24,
                                                       SexagesimalHalves::AwayFromZero);
    details.Hours = std::int16_t(p.whole);
    details.Minutes = std::int16_t(p.minutes);
    // The fraction is a whole count of units of the last decimal: with d = 2, a count of 37 adds
    // 0.37 s.
    details.Seconds = double(p.seconds) + double(p.fraction) / pow10(d);
    return 0;
}

// Works as ComputeRADetailsHp does, but in arcseconds (648000 to half a turn) and with a sign.
std::int32_t ComputeDEDetailsHp(DEDetailsHp &details, std::int16_t decimals)
{
    const int d = std::clamp<int>(decimals, 0, 9);
    const SexagesimalParts p = SplitSexagesimalSeconds(details.DE * (648000.0 / M_PI), SexagesimalField::Second, d, 0,
                                                       SexagesimalHalves::AwayFromZero);
    // The sign has a field of its own because a Degrees of 0 cannot carry one: -0°30' is Sign 1,
    // Degrees 0, Minutes 30.
    details.Sign = p.negative ? 1 : 0;
    details.Degrees = std::int16_t(p.whole);
    details.Minutes = std::int16_t(p.minutes);
    details.Seconds = double(p.seconds) + double(p.fraction) / pow10(d);
    return 0;
}

// Each buffer must hold 32 bytes; a null one is skipped.
std::int16_t ConstellationName(std::int16_t code, std::int16_t english, char *latin, char *genitive,
                               char *common, char *abbreviation)
{
    // All four texts are emptied so that no earlier name is left standing. The -1 that InfoDeepSky
    // gives when it has no constellation ends up here.
    if (code < 0 || code >= 88) {
        putText(latin, 32, nullptr);
        putText(genitive, 32, nullptr);
        putText(common, 32, nullptr);
        putText(abbreviation, 32, nullptr);
        return -1;
    }
    const ConstellationRow &r = kConstellations[code];
    putText(latin, 32, r.latin);
    putText(genitive, 32, r.genitive);
    // The table has no English column: with `english` set, the common name is the Latin one.
    putText(common, 32, english != 0 ? r.latin : r.french);
    putText(abbreviation, 32, r.abbreviation);
    return 0;
}

std::int16_t GreekId(std::int16_t letter, char *buffer)
{
    // Letter 1 is alpha and 24 omega; 0 is refused.
    if (letter < 1 || letter > 24) {
        putText(buffer, 32, nullptr);
        return -1;
    }
    putText(buffer, 32, kGreek[letter - 1]);
    return 0;
}

std::int16_t Luminosity(std::int16_t code, char *buffer)
{
    if (code < 0 || code > 7) {
        putText(buffer, 32, nullptr);
        return -1;
    }
    // The converted string is a temporary that lives until the end of this statement, long enough
    // for the copy.
    putText(buffer, 32, toCp1252(kLuminosity[code]).c_str());
    return 0;
}

// The three places are for 0 h of the day before, the day itself and the day after, in J2000 axes.
// Events come back as angles, 2 pi to a day, counted from 0 h UT and not wrapped; a crossing not
// reached is NaN. Returns 0 when the body crosses h0, 1 when it stays above and -1 when it stays
// below.
std::int16_t RiseSetAtAltitude(const ObserverSite &site, const DateRecord &day, const double ra[3], const double dec[3],
                               double h0, double &rise, double &transit, double &set)
{
    rise = transit = set = 0.0;
    // The time of day is dropped so that day fractions count from 0 h.
    DateRecord midnight = day;
    midnight.Hour = midnight.Minute = 0;
    midnight.Second = 0.0;
    const double jd0 = Date2JulianDay(midnight);
    // Mean place of the day (frame bias and IAU 2006 precession) against Greenwich mean
    // sidereal time: nutation moves both alike and changes the times by under a second,
    // and the two cheap ERFA calls keep this under a few microseconds.
    const double ut = jd0 - 2400000.5;
    // Precession runs on TT and the Earth's rotation on UT, so both are kept; DeltaT is in
    // seconds.
    const double tt = ut + DeltaT(jd0) / 86400.0;
    double m[3][3];
    // One matrix, for the middle day, serves all three places.
    eraPmat06(2400000.5, tt, m);
    double alpha[3], delta[3];
    for (int k = 0; k < 3; ++k) {
        double v[3], w[3];
        eraS2c(ra[k], dec[k], v);
        eraRxp(m, v, w);
        eraC2s(w, &alpha[k], &delta[k]);
    }
    // Without this, a right ascension passing 24 h would be interpolated the long way round. With
    // 6.27 before 0.01, the first becomes -0.013.
    alpha[0] = unwrapNear(alpha[0], alpha[1]);
    alpha[2] = unwrapNear(alpha[2], alpha[1]);

    const double phi = site.Latitude;
    // Longitude counts positive westwards, as its subtraction in the hour angle below shows.
    const double west = site.Longitude;
    const double theta0 = eraGmst06(2400000.5, ut, 2400000.5, tt); // Greenwich, 0 h UT
    // Cosine of the hour angle at which the altitude equals h0, with the middle day's declination.
    // A value outside -1..1 means that this declination never reaches h0.
    const double cosH0 = (std::sin(h0) - std::sin(phi) * std::sin(delta[1]))
                         / (std::cos(phi) * std::cos(delta[1]));
    // The angle the Earth has still to turn after 0 h before the body is on the meridian, as a
    // fraction of a day. A quarter turn negative, -0.25, wraps to 0.75.
    double m0 = (alpha[1] + west - theta0) / TwoPi;
    m0 -= std::floor(m0);

    // Meeus' corrections for an event near day fraction m (transit when `isTransit`),
    // repeated until they settle (a grazing crossing needs more than the book's one or two
    // passes; each step is held within an hour so that it cannot run off to another event).
    // The fraction returned is not wrapped: outside 0..1 the event belongs to the day
    // before or after. `found`: the crossing was reached (altitude within 1e-6 rad of h0)
    // on the side asked (rising east of the meridian, setting west of it).
    auto correct = [&](double m, int kind, bool &found) { // kind 0 transit, -1 rise, 1 set
        double H = 0, residual = 0;
        for (int pass = 0; pass < 20; ++pass) {
            // The Earth turns slightly more than once against the stars in a UT day, hence the
            // factor on m.
            const double theta = theta0 + TwoPi * 1.00273790935 * m;
            const double a = interpolate3(alpha, m);
            const double dl = interpolate3(delta, m);
            // Folded into -pi..pi: negative is east of the meridian, positive west. The transit
            // step thus heads for the nearest passage.
            H = std::remainder(theta - west - a, TwoPi);
            double step = 0;
            if (kind == 0) {
                // A body already past the meridian has H > 0 and is moved back: H = 0.0628 gives a
                // step of -0.01 day.
                step = -H / TwoPi;
            } else {
                const double h = std::asin(std::sin(phi) * std::sin(dl)
                                           + std::cos(phi) * std::cos(dl) * std::cos(H));
                residual = h - h0;
                // The rate at which altitude falls per day, taking the cosine of the altitude as
                // 1, which is close near the horizon; repeating the step absorbs the difference.
                // At setting, a body still above h0 has a positive residual and H > 0, so the step
                // goes later.
                const double denom = TwoPi * std::cos(dl) * std::cos(phi) * std::sin(H);
                // At the meridian the altitude hardly changes with time, and the division would
                // throw m far off. Leaving here keeps the residual, which then decides `found`.
                if (std::fabs(denom) < 1e-12)
                    break;
                step = residual / denom;
            }
            step = std::clamp(step, -1.0 / 24.0, 1.0 / 24.0);
            m += step;
            // 1e-7 day is about 0.009 s.
            if (std::fabs(step) < 1e-7)
                break;
        }
        // H and the residual are those of the last pass, before its step. A crossing more than
        // half a day outside the day asked for is refused.
        found = kind == 0 || (std::fabs(residual) < 1e-6 && (kind < 0 ? H < 0 : H > 0) && m > -0.5 && m < 1.5);
        return m;
    };

    bool ok = true;
    transit = correct(m0, 0, ok) * TwoPi;
    // Starting points: half the diurnal arc either side of the transit; beyond the arc's
    // limits (the declination of the middle of the day says the body stays up or down) the
    // crossings of a grazing day lie near the lower or the upper culmination.
    double m1 = 0, m2 = 0;
    // Stays up: the nearest approach to h0 is at lower culmination, half a day from transit. The
    // body rises after it and sets before it. The offset of 0.02 day, about 29 minutes, starts
    // each search on its own side, away from sin H = 0.
    if (cosH0 < -1.0) {
        m1 = m0 + 0.5 + 0.02;
        m2 = m0 + 0.5 - 0.02;
    } else if (cosH0 > 1.0) {
        // Stays down: the search is around the upper culmination, with rising before it and
        // setting after.
        m1 = m0 - 0.02;
        m2 = m0 + 0.02;
    } else {
        // Half the arc as a fraction of a day: cosH0 = 0 gives 0.25, so six hours either side of
        // transit.
        const double H0 = std::acos(cosH0) / TwoPi;
        m1 = m0 - H0;
        m2 = m0 + H0;
    }
    // The starting points are brought into the day itself, -0.1 becoming 0.9; `correct` may still
    // carry them out of it.
    m1 -= std::floor(m1);
    m2 -= std::floor(m2);
    bool riseFound = false, setFound = false;
    rise = correct(m1, -1, riseFound) * TwoPi;
    set = correct(m2, 1, setFound) * TwoPi;
    if (!riseFound)
        rise = std::nan("");
    if (!setFound)
        set = std::nan("");
    if (riseFound && setFound)
        return 0;
    // The middle day's declination settles the status here, even if one of the two crossings was
    // found; that one keeps its value.
    if (cosH0 > 1.0)
        return -1;
    if (cosH0 < -1.0)
        return 1;
    // Neither crossing reached although the middle of the day says both exist: above or
    // below as the culmination stands.
    const double a = interpolate3(alpha, transit / TwoPi), dl = interpolate3(delta, transit / TwoPi);
    const double theta = theta0 + TwoPi * 1.00273790935 * (transit / TwoPi);
    const double hTransit = std::asin(std::sin(phi) * std::sin(dl)
                                      + std::cos(phi) * std::cos(dl) * std::cos(theta - west - a));
    // With the culmination above h0, a single crossing still counts as 0 and the other stays NaN;
    // with none, the body is up all day.
    return hTransit > h0 ? (riseFound || setFound ? 0 : 1) : -1;
}

// The form for callers that want plain times of day: no NaN comes out, since a missing event is 0.
// With status 0 a zero may therefore stand for a missing crossing.
std::int16_t RiseSet(std::int16_t body, const ObserverSite &site, const DateRecord &day, const double ra[3],
                     const double dec[3], double &rise, double &transit, double &set)
{
    // The body number serves just to choose the horizon altitude.
    const std::int16_t status = RiseSetAtAltitude(site, day, ra, dec, StandardRiseSetAltitude(body), rise, transit, set);
    // The day's times of day: an event that fell on the day before or after is given at
    // its time of day.
    for (double *t : {&rise, &transit, &set})
        *t = std::isnan(*t) ? 0.0 : *t - TwoPi * std::floor(*t / TwoPi);
    if (status != 0)
        rise = set = 0.0;
    // A body that stays up keeps its transit time; one that stays down has all three times zero.
    if (status == -1)
        transit = 0.0;
    return status;
}

double StandardRiseSetAltitude(std::int16_t body)
{
    // Refraction at the horizon 34'; the Sun's upper limb a further 16' (Meeus ch. 15).
    const double arcminute = M_PI / (180.0 * 60.0);
    // Body 0 is the Sun, at -0.01454 rad; every other number gets -0.00989 rad.
    return body == 0 ? -50.0 * arcminute : -34.0 * arcminute;
}

// Counts the Hipparcos stars above an altitude in degrees, by magnitude. `bins` must hold 136
// counts, and they are left untouched when the call fails.
std::int16_t MagHistogramSAO(std::int16_t, double minimumAltitude, std::int32_t *bins, std::int32_t &error)
{
    error = 0;
    if (!bins)
        return -1;
    catalog::CatalogueStore &store = catalog::libraryStore();
    if (!store.hasLastProjection) {
        error = ErrDataFile;
        return -1;
    }
    std::string why;
    const auto *hip = store.hipparcos(&why);
    if (!hip) {
        error = ErrHipparcosFile;
        return -1;
    }
    std::fill(bins, bins + 136, 0);
    // The zenith of the last chart on the J2000 equator (its refraction's, set whether the
    // refraction is on or not): one dot product per star.
    const double *z = store.lastRefraction.zenith;
    const float zx = float(z[0]), zy = float(z[1]), zz = float(z[2]);
    // A star's dot product with the zenith is the sine of its altitude, so sines are compared and
    // no arcsine is needed: 30 degrees is a limit of 0.5.
    const float limit = float(std::sin(minimumAltitude * M_PI / 180.0));
    const catalog::StarRecord *r = hip->file->records();
    const std::uint32_t n = hip->file->count();
    for (std::uint32_t i = 0; i < n; ++i) {
        const catalog::StarRecord &s = r[i];
        // -32768 marks a star without a magnitude.
        if (s.id <= 0 || s.vmag == -32768)
            continue;
        if (s.x * zx + s.y * zy + s.z * zz < limit)
            continue;
        // Bin i ends at -1.7 + 0.1 i magnitudes: millimagnitudes -1700 + 100 i.
        const int over = int(s.vmag) + 1700;
        // Rounds up, so a star on an edge belongs to the bin that ends there: magnitude 0.000
        // gives 1799 / 100 = 17, and 0.001 gives 18. Anything at -1.7 or brighter goes to bin 1.
        const int bin = over <= 0 ? 1 : (over + 99) / 100;
        // Bin 136 ends at magnitude 11.9; fainter stars are not counted.
        if (bin <= 136)
            ++bins[bin - 1];
    }
    return 0;
}

// The star is found by its number alone; the two unnamed floats are not used. Outputs that the
// record does not fill keep the values set at the top.
std::int16_t InfoHipparcos(std::int32_t hip, float, float, std::int32_t &reserved1, std::int16_t &proxy,
                           std::int32_t &reserved2, std::int32_t &reserved3, float &raError,
                           float &decError, float &pmRA, float &pmDE, float &pmRAError,
                           float &pmDEError, float &fit, float &vJohnson, float &vTycho,
                           float &bTycho, float &bTychoError, float &vTychoError,
                           std::int16_t &variability, std::int16_t &magnitudeSource, float &parallax,
                           float &parallaxError, std::int32_t &hd, char *bonner, char *spectral,
                           std::int32_t &error)
{
    // The placeholders differ by kind: -1000 for magnitudes and parallax, -10000 for proper
    // motions, -1 for most errors and the HD number.
    reserved1 = reserved2 = reserved3 = 0;
    proxy = 0;
    raError = decError = fit = -1000.0f;
    pmRA = pmDE = -10000.0f;
    pmRAError = pmDEError = -1.0f;
    vJohnson = vTycho = bTycho = -1000.0f;
    bTychoError = vTychoError = -1.0f;
    variability = magnitudeSource = 0;
    parallax = -1000.0f;
    parallaxError = -1.0f;
    hd = -1;
    error = 0;
    putText(bonner, 11, nullptr);
    putText(spectral, 13, nullptr);
    std::string why;
    const catalog::HipDetailsFile *f = catalog::libraryStore().hipDetails(&why);
    if (!f) {
        error = ErrHipparcosFile;
        return -1;
    }
    const catalog::HipDetailsRecord *begin = f->records(), *end = begin + f->count();
    // Relies on the records being in ascending order of number. For an absent number the search
    // stops at the next higher one, hence the equality test after it.
    const auto *it = std::lower_bound(begin, end, hip,
                                      [](const catalog::HipDetailsRecord &r, std::int32_t h) { return r.hip < h; });
    if (it == end || it->hip != hip) {
        error = ErrHipparcosNumber;
        return -1;
    }
    proxy = it->proxy;
    pmRA = it->pmRA;
    pmDE = it->pmDE;
    parallax = it->parallax;
    parallaxError = it->parallaxError;
    vJohnson = it->vmag;
    hd = it->hd;
    // The zeroed copy gives the record's text an end even when it fills its whole field; putText
    // then keeps 12 characters.
    char sp[15] = {};
    std::memcpy(sp, it->spectral, sizeof it->spectral);
    putText(spectral, 13, sp);
    return 0;
}

// Returns the index of the closest record within `reach` radians, or -1 when there is none or the
// catalogue cannot be loaded.
std::int32_t NearestDeepSkyRecord(double ra, double dec, double reach)
{
    std::string why;
    const catalog::LoadedDeepSky *ngc = catalog::libraryStore().ngc(&why);
    if (!ngc)
        return -1;
    const catalog::DeepSkyFile &f = *ngc->file;
    const double cd = std::cos(dec);
    const double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
    const double cosReach = std::cos(reach);
    // Just the declination zones that the search circle touches are scanned, held to the zones
    // that exist near the poles.
    const int zoneLow = std::max(0, catalog::zoneOf(dec - reach));
    const int zoneHigh = std::min(int(f.zoneCount()) - 1, catalog::zoneOf(dec + reach));
    std::int32_t best = -1;
    // Starting from the limit's cosine lets one comparison test both the reach and the best so
    // far, as a larger cosine is a smaller distance.
    double bestCos = cosReach;
    for (int z = zoneLow; z <= zoneHigh; ++z) {
        // The end of a zone is the start of the next, so zoneStart must also answer for one past
        // the last zone.
        for (std::uint32_t i = f.zoneStart(z); i < f.zoneStart(z + 1); ++i) {
            const catalog::DeepSkyRecord &r = f.records()[i];
            const double c = r.x * v[0] + r.y * v[1] + r.z * v[2];
            // A record exactly at the reach counts, and of two equally near the later one wins.
            if (c >= bestCos) {
                bestCos = c;
                best = std::int32_t(i);
            }
        }
    }
    return best;
}

std::int16_t InfoDeepSky(float ra, float dec, std::int16_t &messier, std::int16_t &ugc,
                         std::int16_t &constellation, float &major, float &minor,
                         std::int16_t &inclination, char *description, std::int32_t &error)
{
    messier = ugc = 0;
    constellation = -1;
    major = minor = 0.0f;
    inclination = -1;
    error = 0;
    putText(description, 21, nullptr);
    std::string why;
    catalog::CatalogueStore &store = catalog::libraryStore();
    const catalog::LoadedDeepSky *ngc = store.ngc(&why);
    if (!ngc) {
        error = ErrDataFile;
        return -1;
    }
    // Within 1': the chart's places and the catalogue's agree to a few arcseconds; a
    // position found elsewhere (a search) may carry up to 20" of aberration.
    const std::int32_t i = NearestDeepSkyRecord(ra, dec, M_PI / 10800.0);
    if (i < 0) {
        error = ErrDeepSkyNotFound;
        return -1;
    }
    const catalog::DeepSkyRecord &r = ngc->file->records()[i];
    messier = r.messier;
    // Sizes are stored in tenths: 85 becomes 8.5. Zero or less gives 0.
    major = r.major > 0 ? float(r.major) / 10.0f : 0.0f;
    minor = r.minor > 0 ? float(r.minor) / 10.0f : 0.0f;
    // The details are optional: without that file the call still succeeds, with ugc 0 and
    // constellation -1. Its records must stand in the same order as the catalogue's, since i
    // indexes both.
    if (const catalog::DeepSkyDetailsFile *d = store.ngcDetails(&why)) {
        ugc = d->records()[i].ugc;
        constellation = d->records()[i].constellation;
    }
    return 0;
}

// Fills the record in layers: the main catalogue is required, while the details and text files add
// to it or replace values when present.
std::int16_t InfoRngcic(float ra, float dec, std::int16_t, RngcIcRecord &record, std::int32_t &error)
{
    record = RngcIcRecord{};
    error = 0;
    std::string why;
    catalog::CatalogueStore &store = catalog::libraryStore();
    const catalog::LoadedDeepSky *ngc = store.ngc(&why);
    if (!ngc) {
        error = ErrDataFile;
        return -1;
    }
    const std::int32_t i = NearestDeepSkyRecord(ra, dec, M_PI / 10800.0);
    if (i < 0) {
        error = ErrDeepSkyNotFound;
        return -1;
    }
    const catalog::DeepSkyRecord &r = ngc->file->records()[i];
    record.type = r.kind;
    record.messier = r.messier;
    record.inDreyer = (r.flags & 1) ? 1 : 0;
    // A magnitude at or below -1000 means none; a NaN fails the comparison and also becomes -1000.
    record.vMagnitude = r.magnitude > -1000.0f ? r.magnitude : -1000.0f;
    record.surfaceBrightness = r.surfaceBrightness > -1000.0f ? r.surfaceBrightness : -1000.0f;
    record.major = r.major > 0 ? float(r.major) / 10.0f : 0.0f;
    record.minor = r.minor > 0 ? float(r.minor) / 10.0f : 0.0f;
    record.inclination = r.positionAngle >= 0 ? r.positionAngle : std::int16_t(-1);
    // The distance is scaled down by a million, so 780000 becomes 0.78. Without a positive one the
    // record's defaults stay.
    if (r.distance > 0.0f) {
        record.metricDistance = r.distance / 1e6f;
        record.moreDistances = 1;
    }
    if (const catalog::DeepSkyDetailsFile *d = store.ngcDetails(&why))
        record.constellation = d->records()[i].constellation;
    if (const catalog::DeepSkyTextFile *t = store.ngcTexts(&why)) {
        const catalog::DeepSkyTextRecord &x = t->records()[i];
        record.pgc = x.number > 0 ? x.number : 0;
        // The V magnitude and B-V of the list that gives both magnitudes (the chart's
        // magnitude may be another band's).
        if (x.value1 != -32768)
            record.vMagnitude = float(x.value1 / 1000.0);
        // Stored in thousandths: 650 becomes 0.65. -32768 means no value and leaves the default.
        if (x.value2 != -32768)
            record.bv = float(x.value2 / 1000.0);
        // The comparison turns away NaN and the -1000 marker, isfinite an infinity.
        if (x.value3 > -1000.0f && std::isfinite(x.value3))
            record.bMagnitude = x.value3;
        if (x.value4 > -1000.0f && std::isfinite(x.value4))
            record.redshift = x.value4;
        const std::vector<std::string> ids = catalog::deepSkyTexts(*t, std::uint32_t(i));
        // At most 11 names of 32 bytes are kept, which fits the 33-byte slots of the flat overload
        // below. lastSlot is the zero-based index of the last one filled.
        for (std::size_t k = 0; k < ids.size() && k < 11; ++k) {
            record.identifications[k] = ids[k].substr(0, 32);
            record.lastSlot = std::int16_t(k);
        }
    }
    return 0;
}

// Flat form of the call above. The outputs are copied whatever the status, so after a failure they
// hold the record's defaults.
std::int16_t InfoRngcic(float ra, float dec, std::int16_t mode, std::int16_t &type, std::int16_t &messier,
                        std::int16_t &inDreyer, std::int16_t &precisePosition, std::int16_t &constellation,
                        float &vMagnitude, float &bMagnitude, float &bv, float &surfaceBrightness, float &major,
                        float &minor, std::int16_t &inclination, float &redshift, float &redshiftDistance,
                        float &metricDistance, std::int16_t &moreDistances, char *description, std::int32_t &pgc,
                        std::int16_t &lastSlot, char *identifications, char *otherDesignation, char *discoverer,
                        std::int16_t &year, std::int16_t &month, std::int16_t &day, std::int16_t &aperture,
                        std::int16_t &instrument, std::int16_t &observation, char *herschel, std::int32_t &error)
{
    RngcIcRecord r;
    const std::int16_t status = InfoRngcic(ra, dec, mode, r, error);
    type = r.type;
    messier = r.messier;
    inDreyer = r.inDreyer;
    precisePosition = r.precisePosition;
    constellation = r.constellation;
    vMagnitude = r.vMagnitude;
    bMagnitude = r.bMagnitude;
    bv = r.bv;
    surfaceBrightness = r.surfaceBrightness;
    major = r.major;
    minor = r.minor;
    inclination = r.inclination;
    redshift = r.redshift;
    redshiftDistance = r.redshiftDistance;
    metricDistance = r.metricDistance;
    moreDistances = r.moreDistances;
    pgc = r.pgc;
    lastSlot = r.lastSlot;
    year = r.year;
    month = r.month;
    day = r.day;
    aperture = r.aperture;
    instrument = r.instrument;
    observation = r.observation;
    putText(description, 9, r.description.c_str());
    // 363 bytes are 11 slots of 33, each ending in a zero; slot 2 starts at byte 66.
    putText(identifications, 363, nullptr);
    for (int k = 0; k < 11; ++k)
        putText(identifications + 33 * k, 33, r.identifications[k].c_str());
    putText(otherDesignation, 12, r.otherDesignation.c_str());
    putText(discoverer, 16, r.discoverer.c_str());
    putText(herschel, 24, r.herschel.c_str());
    return status;
}

// Writes the chart's objects of known distance as text lines, nearest first. A null `objects`
// gives an empty file.
std::int16_t WriteDistanceInformation(const std::string &path, const ChartObject *objects, std::int32_t count)
{
    struct Entry {
        double lightYears;
        std::string name;
    };
    std::vector<Entry> entries;
    constexpr double LyPerParsec = 3.261564;
    for (std::int32_t i = 0; objects && i < count; ++i) {
        const ChartObject &o = objects[i];
        double ly = 0.0;
        // A parallax of 100000 micro-arcseconds is 0.1", so 10 parsecs or 32.6 light years.
        if (o.Catalogue == CatalogueCode::Hipparcos && o.Number > 0)
            ly = LyPerParsec * 1e6 / double(o.Number); // Number: parallax in micro-arcseconds
        else if ((o.Catalogue == CatalogueCode::DeepSky || o.Catalogue == CatalogueCode::RngcIc
                  || o.Catalogue == CatalogueCode::Pgc || o.Catalogue == CatalogueCode::Sac)
                 && o.ThirdValue > 0.0)
            ly = o.ThirdValue * LyPerParsec;
        // Written as a negation so that a NaN is dropped along with zero and negative distances.
        if (!(ly > 0.0) || !std::isfinite(ly))
            continue;
        // The length is bounded by the field, so a designation that fills it needs no terminator.
        std::string name(o.Designation, strnlen(o.Designation, sizeof o.Designation));
        entries.push_back({ly, name});
    }
    // Stable, so objects at equal distances keep the chart's order. It must come before the cut to
    // 500, which then keeps the nearest.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.lightYears < b.lightYears; });
    if (entries.size() > 500)
        entries.resize(500);
    std::string text;
    for (const Entry &e : entries) {
        const char *unit = "al";
        double v = e.lightYears;
        // From a million light years on the unit changes: 2500000 is written as "2.5 millions
        // d'al".
        if (v >= 1e6) {
            v /= 1e6;
            unit = "millions d'al";
        }
        char line[128];
        const int n = std::snprintf(line, sizeof line, v >= 100.0 ? "%s : %.0f %s\r\n" : "%s : %.1f %s\r\n",
                                    e.name.c_str(), v, unit);
        // snprintf returns the length the full line would have had, so it is capped at the 127
        // characters that `line` can hold.
        text.append(line, std::size_t(std::min<int>(n, int(sizeof line) - 1)));
    }
    // The program's scratch file, rewritten at each chart: never flushed.
    if (!files::WriteFileWhole(path, text.data(), text.size(), files::Durability::Scratch))
        return -1;
    return 0;
}

} // namespace vur
