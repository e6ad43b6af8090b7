/*
 * Picks the objects of a catalogue, or of a saved text list, that meet the planner's criteria and
 * stores them with their horizontal position for one site and instant. The searches share one
 * path: they load the catalogue, build one PlannerTest, run the cheap tests on kind, magnitude,
 * size or spectrum first, then the sky zone and last the horizon conversion, and take a slot from
 * a PlannerSink for what is left. finish turns a full list into an error. The list reader sends
 * parsed lines through the same horizon code with nothing bound. The catalogue store is shared, so
 * a folder set by one call stays for later ones.
 */
#include "planner.h"
#include "usercatalogues.h"

#include "catalogstore.h"
#include "vur/regularfile.h"
#include "vur.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vur {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneDegree = 0.017453292519943295;
// Light-years in a parsec (IAU 2015 parsec, Julian year).
constexpr double kLightYearsPerParsec = 3.261563777;

// -1000 or less means "no limit" in the criteria and "unknown" in the catalogue values. Zero is a
// real bound, so a criteria record that is merely zeroed does limit the search.
bool bound(float v) { return v > -1000.0f; }

// Gives a unit vector with x towards right ascension 0 and z towards the north pole, the form the
// precession matrix is applied to.
void toVector(double ra, double de, double v[3])
{
    const double c = std::cos(de);
    v[0] = c * std::cos(ra);
    v[1] = c * std::sin(ra);
    v[2] = std::sin(de);
}

// Inverse of toVector, with the right ascension brought into 0..2pi. The vector need not have unit
// length, since both angles come from ratios.
void fromVector(const double v[3], double &ra, double &de)
{
    ra = std::atan2(v[1], v[0]);
    if (ra < 0)
        ra += kTwoPi;
    // Keeps its precision close to the poles, where an arcsine of z would lose digits.
    de = std::atan2(v[2], std::hypot(v[0], v[1]));
}

// First letter of a spectral type against the list index of the criteria.
bool spectralMatches(std::int16_t index, char letter, bool composite)
{
    switch (index) {
    case 0: return true;
    case 1: return letter == 'O' || letter == 'W';
    case 2: return letter == 'B';
    case 3: return letter == 'A';
    case 4: return letter == 'F';
    // A composite type, one with a '+', is accepted here whatever its first letter. "K0+A2"
    // therefore passes index 5 as well as index 6, its own letter.
    case 5: return letter == 'G' || composite;
    case 6: return letter == 'K';
    case 7: return letter == 'M';
    case 8: return letter == 'C' || letter == 'R';
    case 9: return letter == 'N';
    // An index outside the list refuses a star whose type is known; a star without a type never
    // gets here, as spectralPasses settles it by SpecWithout.
    default: return false;
    }
}

// The spectral test: unknown types follow SpecWithout.
bool spectralPasses(const PlannerCriteria &c, const char *type)
{
    // The cast comes first because toupper is undefined for a negative char, which a byte above
    // 127 can be.
    const char letter = type && *type ? char(std::toupper(static_cast<unsigned char>(type[0]))) : '\0';
    if (!letter)
        return c.SpecWithout == 0;
    return spectralMatches(c.SpecType, letter, type && std::strchr(type, '+') != nullptr);
}

// Known magnitude against the bounds, unknown ones by MagWithout.
bool magnitudePasses(const PlannerTest &t, const PlannerCriteria &c, float m, bool known)
{
    // The bounds play no part for an unknown magnitude: MagWithout 0 keeps the object and any
    // other value drops it, even when no bound is set.
    if (!known)
        return c.MagWithout == 0;
    return t.magnitude(m);
}

// A negative separation means unknown. It passes while no first value is set and fails as soon as
// one is, since nothing can be compared.
bool separationPasses(const PlannerCriteria &c, float sep)
{
    if (!bound(c.SepValue1))
        return true;
    if (sep < 0)
        return false;
    const float a = c.SepValue1;
    switch (c.SepComparison) {
    case 0: return sep < a;
    case 1: return sep <= a;
    // Equality has a tolerance of 0.1, because an exact comparison of floats would miss nearly
    // equal values.
    case 2: return std::fabs(sep - a) <= 0.1f;
    case 3: return sep >= a;
    case 4: return sep > a;
    case 5: {
        // With only the first value given, the range becomes "at least". With both, their order
        // does not matter: 5 and 2 accept 2 to 5, ends included.
        if (!bound(c.SepValue2))
            return sep >= a;
        return sep >= std::min(a, c.SepValue2) && sep <= std::max(a, c.SepValue2);
    }
    default: return true;
    }
}

// Called after the search loop to give the status. When the sink has overflowed, the call fails
// with PlannerTooManyObjects, but the entries already stored stay in the list.
std::int16_t finish(PlannerSink &sink, std::int32_t &error)
{
    if (sink.overflow) {
        error = PlannerTooManyObjects;
        return -1;
    }
    error = 0;
    return 0;
}

} // namespace

// A zeroed record is not a neutral one. The caller still has to write -1000 into the position and
// size limits and 1000 into the magnitude limits it wants open, as ParsePlannerFile does for the
// fields it needs.
PlannerCriteria EmptyPlannerCriteria()
{
    PlannerCriteria c;
    std::memset(&c, 0, sizeof c);
    return c;
}

// Cuts a longer text at the width and pads a shorter one with NULs. A text that fills the field
// leaves no terminating NUL: 8 characters in an 8-byte field use it all, so read such fields with
// ByteArrayToString and not as C strings.
void StringToByteArray(const std::string &text, char *field, std::size_t width)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Stops at the first NUL or at the width, whichever comes first, so a completely filled field is
// read without running past its end.
std::string ByteArrayToString(const char *field, std::size_t width)
{
    return std::string(field, strnlen(field, width));
}

// Works out once what stays the same for the whole search: the precession matrix of the day and
// the sines and cosines of latitude and sidereal time. The horizon test may run for a whole
// catalogue and reuses them.
PlannerTest::PlannerTest(const PlannerCriteria &criteria, const PlannerSky &sky, std::int16_t southOrigin)
    : m_c(criteria), m_sky(sky), m_south(southOrigin)
{
    PrecessionMatrix(sky.JulianDay, m_toDate);
    // The zone counts only when both centre coordinates are given; with one of them missing, the
    // whole sky passes. A diameter above -1000 makes it a circle, otherwise the width and height
    // apply.
    m_zone = criteria.CentreRA > -1000.0f && criteria.CentreDE > -1000.0f;
    m_altBound = bound(criteria.AltMin) || bound(criteria.AltMax);
    m_sinLat = std::sin(sky.Site.Latitude);
    m_cosLat = std::cos(sky.Site.Latitude);
    m_sinLst = std::sin(sky.SiderealTime);
    m_cosLst = std::cos(sky.SiderealTime);
    m_circle = criteria.ZoneDiameter > -1000.0f;
}

bool PlannerTest::zone(double ra, double de) const
{
    if (!m_zone)
        return true;
    // The criteria hold a diameter, so half of it is the limit: 0.2 rad accepts objects up to 0.1
    // rad from the centre.
    if (m_circle)
        return AngularDistance(m_c.CentreRA, m_c.CentreDE, ra, de) <= m_c.ZoneDiameter / 2.0;
    // The two sides are tested apart, the first along the equator and the second along one
    // meridian. The width is thus a difference in right ascension, not shortened towards the
    // poles. Measuring an angular distance also copes with 0 h: a centre at 0.05 and an object at
    // 6.25 rad are about 0.083 rad apart.
    return AngularDistance(m_c.CentreRA, 0, ra, 0) <= m_c.ZoneWidthRA / 2.0 &&
           AngularDistance(0, m_c.CentreDE, 0, de) <= m_c.ZoneHeightDE / 2.0;
}

// Here an open limit is 1000 or more, unlike the -1000 of the other criteria. Both limits are
// inclusive, and the caller must have dealt with unknown magnitudes before, through
// magnitudePasses.
bool PlannerTest::magnitude(float m) const
{
    if (m_c.MagPrimMin < 1000.0f && m < m_c.MagPrimMin)
        return false;
    if (m_c.MagPrimMax < 1000.0f && m > m_c.MagPrimMax)
        return false;
    return true;
}

bool PlannerTest::horizon(double ra, double de, float &azimuth, float &altitude) const
{
    double v[3];
    toVector(ra, de, v);
    return horizonOfVector(v, azimuth, altitude);
}

// Takes a direction in the catalogue's frame, precesses it to the day and tests azimuth and
// altitude. The two outputs are set only once the rough altitude test is passed, so they mean
// nothing after a refusal. With no bound set the result is true and both are filled, which
// ParsePlannerFile relies on.
bool PlannerTest::horizonOfVector(const double v[3], float &azimuth, float &altitude) const
{
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = m_toDate[i][0] * v[0] + m_toDate[i][1] * v[1] + m_toDate[i][2] * v[2];
    // The altitude without refraction from the hour-angle rotation alone (Meeus eq. 13.6):
    // a candidate more than one degree outside an altitude bound is left out without the
    // full conversion (refraction lifts by 0.6 degree at most).
    if (m_altBound) {
        // d[2] is the sine of the declination, and the bracket equals cos(dec) times the cosine of
        // the hour angle. For an object on the meridian whose declination equals the latitude, the
        // sum is sin² + cos² = 1, the zenith.
        const double sinAlt = m_sinLat * d[2] + m_cosLat * (d[0] * m_cosLst + d[1] * m_sinLst);
        // Rounding can push the sum slightly beyond 1, where asin would give NaN; every comparison
        // with NaN is false, so the rough test would then let the object through.
        const double rough = std::asin(std::clamp(sinAlt, -1.0, 1.0));
        // The bounds are in radians, like the margin. With a minimum of 30 degrees, a rough
        // altitude of 28.9 is dropped here while 29.4 goes on to the exact test below.
        if ((bound(m_c.AltMin) && rough < m_c.AltMin - kOneDegree) ||
            (bound(m_c.AltMax) && rough > m_c.AltMax + kOneDegree))
            return false;
    }
    double ra, de, az, alt;
    fromVector(d, ra, de);
    Equa2Horiz(m_south, ra, de, m_sky.SiderealTime, m_sky.Site, az, alt);
    azimuth = float(az);
    altitude = float(alt);
    // The azimuth is compared as Equa2Horiz returns it for m_south, so the limits must be counted
    // from the same origin.
    if (bound(m_c.AzMin) && azimuth < m_c.AzMin)
        return false;
    if (bound(m_c.AzMax) && azimuth > m_c.AzMax)
        return false;
    if (bound(m_c.AltMin) && altitude < m_c.AltMin)
        return false;
    if (bound(m_c.AltMax) && altitude > m_c.AltMax)
        return false;
    return true;
}

std::int16_t ComputePlannerRngcic(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                                  std::int32_t &count, std::int32_t &error, const PlannerSky &sky)
{
    count = 0;
    catalog::CatalogueStore &store = catalog::libraryStore();
    // The folder has to be set before ngc() asks the store for the file. An empty field leaves the
    // store's present folder in use.
    const std::string folder = ByteArrayToString(criteria.CatalogueFolder, sizeof criteria.CatalogueFolder);
    if (!folder.empty())
        store.setFolder(folder);
    std::string why;
    const catalog::LoadedDeepSky *ngc = store.ngc(&why);
    if (!ngc || !ngc->file) {
        store.lastFailure = why;
        error = PlannerCatalogueMissing;
        return -1;
    }
    // The details file is needed only for magnitude type 1. Failing to load it does not end the
    // search: the magnitudes then count as unknown and MagWithout decides.
    const catalog::DeepSkyTextFile *texts = criteria.MagType == 1 ? store.ngcTexts(&why) : nullptr;
    const PlannerTest test(criteria, sky, southOrigin);
    // The capacity is held within 0..2000: a request for 5000 becomes 2000 and a negative one 0.
    // The caller's list must have room for that many entries.
    PlannerSink sink{list, count, std::clamp<std::int32_t>(criteria.MaxEntries, 0, 2000)};
    const catalog::DeepSkyRecord *records = ngc->file->records();
    const std::uint32_t n = ngc->file->count();
    for (std::uint32_t i = 0; i < n; ++i) {
        const catalog::DeepSkyRecord &r = records[i];
        // The range check must come before the look-up, as the kind is used directly as an index
        // into Kinds.
        if (r.kind < 0 || r.kind > 28 || criteria.Kinds[r.kind] != 1)
            continue;
        // Kind 8, the galaxies of kKindWords, must also have its class selected. A galaxy with a
        // class outside 0..8 is left out even when all classes are selected.
        if (r.kind == 8 && (r.galaxyClass < 0 || r.galaxyClass > 8 || criteria.GalaxyClasses[r.galaxyClass] != 1))
            continue;
        float m = r.magnitude;
        // The details are matched by position, record i to record i, so the two files must be in
        // the same order. An index past the end of the details reads as unknown.
        if (criteria.MagType == 1)
            m = texts && i < texts->count() ? texts->records()[i].value3 : -1000.0f;
        const bool magKnown = m > -1000.0f;
        if (!magnitudePasses(test, criteria, m, magKnown))
            continue;
        // The record holds tenths: 125 becomes 12.5. Zero or less means no size, and SizeWithout
        // then decides instead of the limits.
        const float size = r.major > 0 ? float(r.major) / 10.0f : -1000.0f;
        if (size <= -1000.0f) {
            if (criteria.SizeWithout != 0)
                continue;
        } else {
            if (bound(criteria.SizeMin) && size < criteria.SizeMin)
                continue;
            if (bound(criteria.SizeMax) && size > criteria.SizeMax)
                continue;
        }
        const double ra = ngc->angles.ra[i], de = ngc->angles.dec[i];
        if (!test.zone(ra, de))
            continue;
        // The record already stores the direction as a vector, which saves the sines and cosines
        // that horizon would compute.
        const double v[3] = {r.x, r.y, r.z};
        float az, alt;
        if (!test.horizonOfVector(v, az, alt))
            continue;
        // A null slot means the list cannot take this match. The loop ends there, and finish
        // reports it.
        PlannerEntry *e = sink.next();
        if (!e)
            break;
        e->RA = float(ra);
        e->DE = float(de);
        e->Azimuth = az;
        e->Altitude = alt;
        e->Kind = r.kind;
        e->Catalogue = 11;
        StringToByteArray(ByteArrayToString(r.designation, sizeof r.designation), e->Name, sizeof e->Name);
        // The marker changes sign on the way out: an unknown magnitude is -1000 in the catalogue
        // but 1000 in an entry. An unknown size stays -1000.
        e->Magnitude = magKnown ? m : 1000.0f;
        e->Size = size;
        if (r.messier > 0)
            StringToByteArray("Messier " + std::to_string(int(r.messier)), e->Name2, sizeof e->Name2);
    }
    return finish(sink, error);
}

std::int16_t ComputePlannerUserCatalogues(const std::string &listPath, const PlannerCriteria &criteria,
                                          PlannerEntry *list, std::int16_t southOrigin, std::int32_t &count,
                                          std::int32_t &error, const PlannerSky &sky)
{
    count = 0;
    std::vector<UserCatalogueHit> records;
    // Only a negative result is a failure; an empty set of records gives an empty list and
    // success.
    if (PlannerRecords(listPath, records) < 0) {
        error = PlannerCatalogueMissing;
        return -1;
    }
    const PlannerTest test(criteria, sky, southOrigin);
    PlannerSink sink{list, count, std::clamp<std::int32_t>(criteria.MaxEntries, 0, 2000)};
    for (const UserCatalogueHit &h : records) {
        const UserCatalogueRecord &r = h.record;
        // Every kind is searched (Kinds is the deep-sky search's); a user catalogue gives its
        // stars no spectral type, so the spectral test keeps them by SpecWithout alone.
        if (r.kind >= ObjectKind::Star && r.kind <= ObjectKind::MultipleStar && !spectralPasses(criteria, nullptr))
            continue;
        const bool magKnown = r.magnitude > -1000.0f;
        if (!magnitudePasses(test, criteria, r.magnitude, magKnown))
            continue;
        // Unlike the NGC record's tenths, this size is used as it stands, so it must be in the
        // unit of SizeMin and SizeMax.
        const float size = r.majorSize > 0.0f ? r.majorSize : -1000.0f;
        if (size <= -1000.0f) {
            if (criteria.SizeWithout != 0)
                continue;
        } else {
            if (bound(criteria.SizeMin) && size < criteria.SizeMin)
                continue;
            if (bound(criteria.SizeMax) && size > criteria.SizeMax)
                continue;
        }
        if (!test.zone(r.rightAscension, r.declination))
            continue;
        float az, alt;
        if (!test.horizon(r.rightAscension, r.declination, az, alt))
            continue;
        PlannerEntry *e = sink.next();
        if (!e)
            break;
        e->RA = float(r.rightAscension);
        e->DE = float(r.declination);
        e->Azimuth = az;
        e->Altitude = alt;
        e->Kind = r.kind;
        e->Catalogue = 14;
        StringToByteArray(r.name, e->Name, sizeof e->Name);
        e->Magnitude = magKnown ? r.magnitude : 1000.0f;
        e->Size = size;
    }
    return finish(sink, error);
}

namespace {

// Serves both star searches from the Hipparcos file: `sao` selects which number a star must have
// and is named by. The SAO search therefore finds only stars of that file that carry an SAO
// number. It loads no details, so its entries keep distance -1 and the one-letter spectral type.
std::int16_t starSearch(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                        std::int16_t bvMagnitude, bool sao, std::int32_t &count, std::int32_t &error,
                        const PlannerSky &sky)
{
    count = 0;
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::string why;
    catalog::LoadedStars<catalog::StarFile> *hip = store.hipparcos(&why);
    if (!hip || !hip->file) {
        store.lastFailure = why;
        error = PlannerCatalogueMissing;
        return -1;
    }
    const catalog::HipDetailsFile *details = sao ? nullptr : store.hipDetails(&why);
    const PlannerTest test(criteria, sky, southOrigin);
    PlannerSink sink{list, count, std::clamp<std::int32_t>(criteria.MaxEntries, 0, 2000)};
    const catalog::StarRecord *records = hip->file->records();
    const std::uint32_t n = hip->file->count();
    for (std::uint32_t i = 0; i < n; ++i) {
        const catalog::StarRecord &r = records[i];
        if (sao ? r.id <= 0 : r.hip <= 0)
            continue;
        // -32768 marks a missing value. When the B magnitude is asked for, both V and B-V must be
        // present, or the star counts as unknown.
        const bool magKnown = r.vmag != -32768 && (bvMagnitude != 1 || r.bv != -32768);
        // The values are in thousandths and B = V + (B-V): 5250 and 650 give 5900, magnitude 5.9.
        const float m = magKnown ? float(r.vmag + (bvMagnitude == 1 ? r.bv : 0)) / 1000.0f : 1000.0f;
        if (!magnitudePasses(test, criteria, m, magKnown))
            continue;
        // The full spectral type of the details file when it has one, else the record's letter.
        const char letter[2] = {char(r.spectral), 0};
        std::string spectral(letter);
        float distance = -1.0f;
        if (details) {
            const catalog::HipDetailsRecord *b = details->records(), *end = b + details->count();
            // The binary search needs the details sorted by ascending Hipparcos number. It returns
            // the first record not below the number, hence the equality check that follows.
            const catalog::HipDetailsRecord *d = std::lower_bound(
                b, end, r.hip, [](const catalog::HipDetailsRecord &x, std::int32_t h) { return x.hip < h; });
            if (d != end && d->hip == r.hip) {
                // 1000 over a parallax in milliarcseconds gives parsecs: 100 is 10 pc, about 32.6
                // light-years. Zero and negative parallaxes give no usable distance and leave it
                // at -1.
                if (d->parallax > 0)
                    distance = float(1000.0 / d->parallax * kLightYearsPerParsec);
                const std::string full = ByteArrayToString(d->spectral, sizeof d->spectral);
                if (!full.empty())
                    spectral = full;
            }
        }
        if (!spectralPasses(criteria, spectral.c_str()))
            continue;
        const double ra = hip->angles.ra[i], de = hip->angles.dec[i];
        if (!test.zone(ra, de))
            continue;
        float az, alt;
        if (!test.horizon(ra, de, az, alt))
            continue;
        PlannerEntry *e = sink.next();
        if (!e)
            break;
        e->RA = float(ra);
        e->DE = float(de);
        e->Azimuth = az;
        e->Altitude = alt;
        e->Kind = 0;
        e->Catalogue = sao ? 1 : 17;
        const std::string name = sao ? "SAO " + std::to_string(r.id) : "HIP " + std::to_string(r.hip);
        StringToByteArray(name, e->Name, sizeof e->Name);
        e->Magnitude = m;
        e->Distance = distance;
        StringToByteArray(spectral, e->SpectralType, sizeof e->SpectralType);
    }
    return finish(sink, error);
}

} // namespace

std::int16_t ComputePlannerHipparcos(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                                     std::int16_t bvMagnitude, std::int32_t &count, std::int32_t &error,
                                     const PlannerSky &sky)
{
    return starSearch(criteria, list, southOrigin, bvMagnitude, false, count, error, sky);
}

// The fixed 0 keeps this search on the V magnitude, as it offers no choice of B.
std::int16_t ComputePlannerSAO(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                               std::int32_t &count, std::int32_t &error, const PlannerSky &sky)
{
    return starSearch(criteria, list, southOrigin, 0, true, count, error, sky);
}

std::int16_t ComputePlannerWDS(std::int16_t, const PlannerCriteria &criteria, PlannerEntry *list,
                               std::int16_t southOrigin, std::int32_t &count, std::int32_t &error,
                               const PlannerSky &sky)
{
    count = 0;
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::string why;
    catalog::LoadedStars<catalog::NamedStarFile> *wds = store.wds(&why);
    if (!wds || !wds->file) {
        store.lastFailure = why;
        error = PlannerCatalogueMissing;
        return -1;
    }
    const PlannerTest test(criteria, sky, southOrigin);
    PlannerSink sink{list, count, std::clamp<std::int32_t>(criteria.MaxEntries, 0, 2000)};
    const catalog::NamedStarRecord *records = wds->file->records();
    const std::uint32_t n = wds->file->count();
    // The summary gives no secondary magnitude: it stays unknown and follows MagWithout
    // when a secondary bound is set.
    const bool secondaryBound = criteria.MagSecMin < 1000.0f || criteria.MagSecMax < 1000.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const catalog::NamedStarRecord &r = records[i];
        const bool magKnown = r.star.vmag != -32768;
        const float m = magKnown ? float(r.star.vmag) / 1000.0f : 1000.0f;
        if (!magnitudePasses(test, criteria, m, magKnown))
            continue;
        // No secondary magnitude is ever compared, so the value of the bound does not matter. A
        // limit of 9 with MagWithout 1 empties the result; with MagWithout 0 it changes nothing.
        if (secondaryBound && criteria.MagWithout != 0)
            continue;
        const char type[2] = {char(r.star.spectral), 0};
        if (!spectralPasses(criteria, type))
            continue;
        // Any negative value becomes -1, the "unknown" that separationPasses refuses once a
        // separation is asked for.
        const float sep = r.value2 >= 0 ? r.value2 : -1.0f;
        if (!separationPasses(criteria, sep))
            continue;
        const double ra = wds->angles.ra[i], de = wds->angles.dec[i];
        if (!test.zone(ra, de))
            continue;
        float az, alt;
        if (!test.horizon(ra, de, az, alt))
            continue;
        PlannerEntry *e = sink.next();
        if (!e)
            break;
        e->RA = float(ra);
        e->DE = float(de);
        e->Azimuth = az;
        e->Altitude = alt;
        e->Kind = 2;
        e->Catalogue = 23;
        StringToByteArray(ByteArrayToString(r.name, sizeof r.name), e->Name, sizeof e->Name);
        e->Magnitude = m;
        e->Separation = sep;
        StringToByteArray(type, e->SpectralType, sizeof e->SpectralType);
    }
    return finish(sink, error);
}

namespace {

// The position of a word is its kind number, and the words are those written in planner files.
// Changing or reordering them would make existing files unreadable or give their objects another
// kind.
const char *const kKindWords[21] = {"etoile",
                                    "etoile simple",
                                    "etoile binaire",
                                    "etoile triple",
                                    "etoile multiple",
                                    "asteroide",
                                    "comet",
                                    "satellite",
                                    "galaxie",
                                    "amas galaxies",
                                    "amas ouvert",
                                    "amas globulaire",
                                    "nebuleuse diffuse",
                                    "nebuleuse obscure",
                                    "nebuleuse planetaire",
                                    "amas ouvert + nebuleuse diffuse",
                                    "nebuleuse diffuse + galaxie",
                                    "supernova",
                                    "pulsar",
                                    "quasar",
                                    "objet"};

// Removes blanks and tabs at both ends, and carriage returns at the end only. A text of nothing
// but blanks gives an empty string.
std::string trim(const std::string &s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

// Reads exactly n whole numbers separated by spaces, with one optional sign in front. The sign is
// returned apart because a leading zero would lose it: "-0 30 15" gives 0, 30, 15 and negative =
// true.
bool parseInts(const std::string &field, int *out, int n, bool &negative)
{
    std::string s = trim(field);
    negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    const char *p = s.c_str();
    for (int i = 0; i < n; ++i) {
        while (*p == ' ')
            ++p;
        if (*p < '0' || *p > '9')
            return false;
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (*p - '0');
            // Checked after each digit, so a long run of digits is refused well before the value
            // can overflow.
            if (v > 1000)
                return false;
            ++p;
        }
        out[i] = int(v);
    }
    while (*p == ' ')
        ++p;
    return *p == '\0';
}

bool parseNumber(const std::string &field, double &v)
{
    const std::string s = trim(field);
    // The length limit guarantees that the text and its NUL fit in the 40-byte buffer below, so
    // snprintf never cuts a number short.
    if (s.empty() || s.size() > 32)
        return false;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s", s.c_str());
    for (char *c = buf; *c; ++c)
        if (*c == ',')
            *c = '.';
    char *end = nullptr;
    v = std::strtod(buf, &end);
    // Refuses text after the number, such as "5.2x", and also the infinities and NaN that strtod
    // accepts. The output may already have been changed when the result is false.
    return end && *end == '\0' && std::isfinite(v);
}

} // namespace

std::string PlannerKindWord(int kind)
{
    return kind >= 0 && kind <= 20 ? kKindWords[kind] : std::string();
}

// The comparison is exact, including case, so the caller trims the word first. An empty word gives
// -1.
int PlannerKindOfWord(const std::string &word)
{
    for (int k = 0; k <= 20; ++k)
        if (word == kKindWords[k])
            return k;
    return -1;
}

// Reads one line such as: galaxie,12 30 45,+41 16 9,3.4,190 60 35,"M 31". The entry is written
// only after every check has passed, so a refused line leaves it as it was. Azimuth and altitude
// are left to the caller, who knows the site and time.
bool ParsePlannerLine(const std::string &rawLine, PlannerEntry &entry)
{
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The name is everything between the first and the last double quote of the line;
    // the five fields before it are separated by commas.
    const std::size_t q1 = line.find('"');
    // Searching from the end lets the name itself contain quotes. If both searches find the same
    // quote, the name is not closed and the line is refused.
    const std::size_t q2 = line.rfind('"');
    if (q1 == std::string::npos || q2 == q1)
        return false;
    // A NUL ends the name, as it ends the entry's name field: what follows it could never be
    // written back.
    std::string name = line.substr(q1 + 1, q2 - q1 - 1);
    // Without a NUL, find returns the largest size_t, and min then keeps the full length.
    name.resize(std::min(name.find('\0'), name.size()));
    if (!trim(line.substr(q2 + 1)).empty())
        return false;
    std::string head = line.substr(0, q1);
    std::string fields[6];
    int n = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = head.find(',', start);
        if (comma == std::string::npos) {
            if (n < 6)
                fields[n++] = head.substr(start);
            break;
        }
        // Stops before a further comma would write beyond the six fields.
        if (n >= 6)
            return false;
        fields[n++] = head.substr(start, comma - start);
        start = comma + 1;
    }
    // The comma between the size and the opening quote makes a sixth field, which must be blank; a
    // line without that comma has only five and is refused.
    if (n != 6 || !trim(fields[5]).empty())
        return false;
    const int kind = PlannerKindOfWord(trim(fields[0]));
    if (kind < 0)
        return false;
    int ra[3], de[3];
    bool neg = false, deNeg = false;
    // A minus sign is refused even before a zero, while a plus is accepted.
    if (!parseInts(fields[1], ra, 3, neg) || neg || ra[0] > 23 || ra[1] > 59 || ra[2] > 59)
        return false;
    if (!parseInts(fields[2], de, 3, deNeg) || de[0] > 90 || de[1] > 59 || de[2] > 59)
        return false;
    const std::string mag = trim(fields[3]);
    // "?" leaves the 1000 that means unknown; a written number of 1000 or more ends up the same.
    double m = 1000;
    if (mag != "?" && !parseNumber(mag, m))
        return false;
    // The size field: one number, or the size followed by two more numbers.
    const std::string sizeField = trim(fields[4]);
    const std::size_t blank = sizeField.find(' ');
    double size = 0;
    if (!parseNumber(blank == std::string::npos ? sizeField : sizeField.substr(0, blank), size))
        return false;
    // The two further numbers must be readable but are not kept: "190 60 35" gives a size of 190.
    if (blank != std::string::npos) {
        double a, b;
        const std::string rest = trim(sizeField.substr(blank + 1));
        const std::size_t b2 = rest.find(' ');
        if (b2 == std::string::npos || !parseNumber(rest.substr(0, b2), a) || !parseNumber(rest.substr(b2 + 1), b))
            return false;
    }
    entry = PlannerEntry();
    entry.RA = float(Hms2R(std::int16_t(ra[0]), std::int16_t(ra[1]), ra[2]));
    // The sign goes in as a separate flag, so a declination between 0 and -1 degree stays south.
    entry.DE = float(Dms2R(deNeg ? 1 : 0, std::int16_t(de[0]), std::int16_t(de[1]), de[2]));
    entry.Kind = std::int16_t(kind);
    entry.Catalogue = 11;
    entry.Magnitude = m >= 1000 ? 1000.0f : float(m);
    // The writer gives an unknown size as 0.
    entry.Size = size > 0 ? float(size) : -1000.0f;
    StringToByteArray(name, entry.Name, sizeof entry.Name);
    return true;
}

std::int16_t ParsePlannerFile(const std::string &path, PlannerEntry *list, std::int16_t southOrigin,
                              std::int32_t &count, std::int32_t max, std::int16_t &error, std::int16_t &line,
                              const PlannerSky &sky)
{
    count = 0;
    line = 0;
    error = 0;
    std::string whole;
    // The whole file is read before any line is parsed, with MaxPlannerFileBytes as the limit. A
    // missing path and one that is not a regular file share an error; every other failure, size
    // included, reads as "cannot open".
    switch (files::ReadWhole(path, whole, MaxPlannerFileBytes)) {
    case files::ReadStatus::Read: break;
    case files::ReadStatus::Missing:
    case files::ReadStatus::NotRegular: error = PlannerFileNotFound; return -1;
    default: error = PlannerFileCannotOpen; return -1;
    }
    // Criteria that refuse nothing, so that the horizon code can be used as a plain conversion.
    // The zeros of EmptyPlannerCriteria would otherwise act as limits on azimuth and altitude.
    const PlannerCriteria none = [] {
        PlannerCriteria c = EmptyPlannerCriteria();
        c.CentreRA = c.CentreDE = -1000;
        c.AzMin = c.AzMax = c.AltMin = c.AltMax = -1000;
        c.MagPrimMin = c.MagPrimMax = 1000;
        return c;
    }();
    const PlannerTest test(none, sky, southOrigin);
    std::string text;
    int number = 0;
    for (std::size_t at = 0; at < whole.size();) {
        // A last line without a newline ends at the file's size; the next start then lies beyond
        // it and the loop stops.
        const std::size_t end = std::min(whole.find('\n', at), whole.size());
        text.assign(whole, at, end - at);
        at = end + 1;
        // Blank and comment lines are counted too, so the reported number is the one a text editor
        // shows.
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // '#' marks a comment only in the first column. Reading text[0] is possible because a line
        // that is not blank has at least one character.
        if (trim(text).empty() || text[0] == '#')
            continue;
        // Tested only when another object line turns up, so a file with exactly `max` objects
        // succeeds even if blank or comment lines follow.
        if (count >= max) {
            error = PlannerFileTooMany;
            line = std::int16_t(std::min(number, 32767));
            return -1;
        }
        PlannerEntry e;
        // The first bad line ends the reading. The entries before it remain in the list and in
        // count, although the status is -1.
        if (!ParsePlannerLine(text, e)) {
            error = PlannerFileBadLine;
            line = std::int16_t(std::min(number, 32767));
            return -1;
        }
        test.horizon(e.RA, e.DE, e.Azimuth, e.Altitude);
        list[count++] = e;
    }
    return 0;
}

} // namespace vur
