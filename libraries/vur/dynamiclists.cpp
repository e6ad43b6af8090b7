/*
 * Parses the shower and transit lists and answers lookups by number or name, and works out where a
 * radiant stands on a given day. The functions that take a path read the file into a string, then
 * run a text parser over it; nothing is cached between calls. Shower lines go through
 * forEachSolution, which finds columns by header name, while transit lines go through etdLine,
 * which relies on fixed positions. MeteorRadiantAt then shifts a radiant by its drift, using the
 * Sun's longitude as its clock.
 */
#include "vur/dynamiclists.h"
#include "vur/regularfile.h"

#include "vur/textzones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace vur {

namespace {

// Any status other than Read becomes false, so callers report a missing, unreadable or oversized
// file alike as CannotOpen.
bool readSmallFile(const std::string &path, std::string &text)
{
    return files::ReadWhole(path, text, std::uint64_t(MaxListBytes)) == files::ReadStatus::Read;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A field without its blanks and surrounding double quotes.
std::string_view unquoted(std::string_view s)
{
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = trim(s.substr(1, s.size() - 2));
    return s;
}

// Returns views into `line`, so they must not outlive its text. Empty fields are kept, and n
// separators give n + 1 fields: "a;;b" gives "a", "" and "b", and an empty line gives one empty
// field.
std::vector<std::string_view> split(std::string_view line, char separator)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        out.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}


// Succeeds only if the whole field is one finite number, so "12abc" and "nan" fail. After a
// failure `v` may still have changed ("12abc" stores 12 before the end test fails), so callers
// must not use it then.
bool number(std::string_view s, double &v)
{
    s = unquoted(s);
    // std::from_chars does not accept a leading plus sign, which signed columns such as
    // declination may carry.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Goes through number, so "7.0" reads as 7 while "7.5" fails. The 2e9 bound keeps the result
// within 32 bits, which lets callers narrow status and data count without a further test.
bool integer(std::string_view s, long long &v)
{
    double d = 0.0;
    if (!number(s, d) || d != std::floor(d) || std::fabs(d) > 2e9)
        return false;
    v = static_cast<long long>(d);
    return true;
}

// Counts bytes, not letters; a shorter text is returned whole.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

// Header names compared without case and blanks.
std::string key(std::string_view s)
{
    std::string k;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '"')
            k += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return k;
}

} // namespace

namespace {

// The order must match kColumnNames, since both are indexed by the same value; Count stays last
// because it sizes the arrays.
enum Column { Iau, Ad, Name, DRa, DDe, Vg, Parent, Activity, Status, LaSun, Ra, De, Zhr, Code, Count };
const char *const kColumnNames[Count] = {"iauno", "adno", "showername", "dra", "dde", "vg", "parentbody",
                                         "activity", "s", "lasun", "ra", "de", "zhr", "code"};

// Calls `solution` with each solution line's fields and a column getter; stops when it
// returns false. Result: whether a header was seen.
template <typename Solution>
bool forEachSolution(std::string_view text, Solution &&solution)
{
    long columns[Count];
    std::fill(std::begin(columns), std::end(columns), -1L);
    bool header = false;
    catalog::forEachTextLine(text, [&](std::string_view line) {
        if (!line.empty() && line.front() == ':') {
            // Only the comment line starting ":LP|" is taken as the column header; other ":" lines
            // are passed over.
            if (line.size() > 3 && key(line.substr(1, 3)) == "lp|") {
                // Dropping the colon makes LP field 0, so header positions equal those of the
                // solution lines: in ":LP|IAUNo|AdNo" the IAU number is field 1 in both.
                const auto fields = split(line.substr(1), '|');
                // A later header replaces the earlier mapping completely, so no stale column
                // position survives.
                std::fill(std::begin(columns), std::end(columns), -1L);
                for (std::size_t i = 0; i < fields.size(); ++i)
                    for (int c = 0; c < Count; ++c)
                        if (columns[c] < 0 && key(fields[i]) == kColumnNames[c])
                            columns[c] = long(i);
                // Without both number columns a solution cannot be identified, so the lines that
                // follow are skipped until a usable header comes.
                header = columns[Iau] >= 0 && columns[Ad] >= 0;
            }
            return true;
        }
        if (!header)
            return true;
        const auto fields = split(line, '|');
        // An absent column or a short line gives an empty view, which number and integer refuse,
        // so missing data takes the same path as unreadable data.
        auto field = [&](int c) -> std::string_view {
            return columns[c] >= 0 && std::size_t(columns[c]) < fields.size() ? fields[std::size_t(columns[c])]
                                                                                : std::string_view();
        };
        long long iau = 0, ad = 0;
        // The range test precedes the narrowing to 16 bits; otherwise 65543 would turn into 7 and
        // match another shower.
        if (!integer(field(Iau), iau) || !integer(field(Ad), ad) || iau < -32768 || iau > 32767 || ad < -32768
            || ad > 32767)
            return true;
        return solution(std::int16_t(iau), std::int16_t(ad), field);
    });
    return header;
}

} // namespace

std::int16_t InfoIAUMetorShowerText(std::string_view text, std::int16_t iauNumber, std::int16_t additionalNumber,
                                    MeteorShowerInfo &shower, std::int32_t &error)
{
    bool found = false;
    const bool header = forEachSolution(text, [&](std::int16_t iau, std::int16_t ad, const auto &field) {
        if (iau != iauNumber || ad != additionalNumber)
            return true;
        // Filled apart and moved out only on a match, which leaves the caller's record untouched
        // when nothing is found. The first matching solution ends the scan.
        MeteorShowerInfo s;
        s.name = cut(unquoted(field(Name)), 40);
        s.parentBody = cut(unquoted(field(Parent)), 40);
        // The reset to -1000 is needed because number can leave a partly read value behind when it
        // fails.
        for (const auto &[c, out] : {std::pair{DRa, &s.raMotion}, {DDe, &s.deMotion}, {Vg, &s.velocity}})
            if (!number(field(c), *out))
                *out = -1000.0;
        shower = std::move(s);
        found = true;
        return false;
    });
    if (found) {
        error = 0;
        return 0;
    }
    // The two codes let a caller tell a file in the wrong format from one that merely lacks the
    // shower.
    error = header ? ListError::NotFound : ListError::NoHeader;
    return -1;
}

std::int16_t ReadMeteorRadiantsText(std::string_view text, std::vector<MeteorRadiant> &radiants,
                                    std::int32_t &error)
{
    // Cleared before parsing, so a failure leaves an empty list rather than the previous one. A
    // header with no usable solutions is still a success.
    radiants.clear();
    const bool header = forEachSolution(text, [&](std::int16_t iau, std::int16_t ad, const auto &field) {
        MeteorRadiant r;
        r.iauNumber = iau;
        r.additionalNumber = ad;
        // Right ascension may lie outside 0..360, up to two turns either way; MeteorRadiantAt
        // brings it into range later.
        if (!number(field(Ra), r.rightAscension) || !number(field(De), r.declination)
            || std::fabs(r.declination) > 90.0 || std::fabs(r.rightAscension) > 720.0)
            return true; // a solution without a radiant has no place on the chart
        r.name = cut(unquoted(field(Name)), 23);
        r.code = cut(unquoted(field(Code)), 8);
        // "annual", or a year: of an outburst, or (negative) the only year of activity.
        const std::string_view activity = unquoted(field(Activity));
        long long year = 0;
        // Tests for a beginning, so text after "annual" does not matter. The years 0 and -1 are
        // refused below because those values already mean annual and not given.
        if (key(activity).rfind("annual", 0) == 0)
            r.activity = 0;
        else if (integer(activity, year) && year != -1 && year != 0 && std::llabs(year) <= 32767)
            r.activity = std::int16_t(year);
        long long v = 0;
        if (integer(field(Status), v))
            r.status = std::int32_t(v);
        // Rates of -100 and below are refused since -100 marks a rate that is not given.
        if (integer(field(Zhr), v) && v > -100 && v <= 32767)
            r.rate = std::int16_t(v);
        double d = 0.0;
        // The range keeps a listed value clear of the -1000 that MeteorRadiantAt takes as no peak.
        // Out-of-range drifts below likewise leave the default 0, which means no motion.
        if (number(field(LaSun), d) && d >= -360.0 && d <= 720.0)
            r.solarLongitude = d;
        if (number(field(DRa), d) && std::fabs(d) < 100.0)
            r.raDrift = d;
        if (number(field(DDe), d) && std::fabs(d) < 100.0)
            r.deDrift = d;
        radiants.push_back(std::move(r));
        return true;
    });
    error = header ? 0 : ListError::NoHeader;
    return header ? 0 : -1;
}

std::int16_t ReadMeteorRadiants(const std::string &path, std::vector<MeteorRadiant> &radiants, std::int32_t &error)
{
    std::string text;
    if (!readSmallFile(path, text)) {
        radiants.clear();
        error = ListError::CannotOpen;
        return -1;
    }
    return ReadMeteorRadiantsText(text, radiants, error);
}

namespace {

// Folds ASCII letters only and keeps inner blanks, unlike key, so "Eta  Aquariids" with two blanks
// differs from the form with one.
std::string lowerTrimmed(std::string_view s)
{
    s = trim(s);
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

std::int16_t SearchIAUMetorShower(const std::string &path, const std::string &text, double &rightAscension,
                                  double &declination, std::int32_t &error)
{
    std::string content;
    if (!readSmallFile(path, content)) {
        error = ListError::CannotOpen;
        return -1;
    }
    const std::string wanted = lowerTrimmed(text);
    bool found = false;
    const bool header = forEachSolution(content, [&](std::int16_t, std::int16_t, const auto &field) {
        double ra = 0.0, de = 0.0;
        // An empty search text must match nothing; otherwise it would equal the first solution
        // whose name or code is blank.
        if (wanted.empty() || !number(field(Ra), ra) || !number(field(De), de) || std::fabs(de) > 90.0)
            return true;
        if (lowerTrimmed(unquoted(field(Name))) != wanted && lowerTrimmed(unquoted(field(Code))) != wanted)
            return true;
        // std::remainder gives -180..180 degrees and the next step lifts negatives by a full turn:
        // 350 becomes -10, then about 6.109 radians.
        rightAscension = std::remainder(ra, 360.0) * M_PI / 180.0;
        if (rightAscension < 0.0)
            rightAscension += 2.0 * M_PI;
        declination = de * M_PI / 180.0;
        found = true;
        return false;
    });
    error = found ? 0 : (header ? ListError::NotFound : ListError::NoHeader);
    return found ? 0 : -1;
}

std::int16_t SearchETDbyName(const std::string &path, const std::string &text, double &rightAscension,
                             double &declination, std::int32_t &error)
{
    std::vector<EtdEntry> entries;
    // `error` already holds the reader's code here, so it is passed on unchanged.
    if (ReadEtdEntries(path, entries, error) != 0)
        return -1;
    const std::string wanted = lowerTrimmed(text);
    for (const EtdEntry &e : entries)
        if (!wanted.empty() && lowerTrimmed(e.name) == wanted) {
            // The list stores radians, so no conversion is made, unlike in the shower search.
            rightAscension = e.rightAscension;
            declination = e.declination;
            error = 0;
            return 0;
        }
    error = ListError::NotFound;
    return -1;
}

double SunLongitudeJ2000(double jd)
{
    // Julian centuries from J2000. `l0` is the Sun's mean longitude, `m` its mean anomaly and `c`
    // the equation of the centre; at t = 0 they give 280.466 - 0.084, about 280.382 degrees.
    const double t = (jd - 2451545.0) / 36525.0;
    const double l0 = 280.46646 + t * (36000.76983 + t * 0.0003032);
    const double m = (357.52911 + t * (35999.05029 - t * 0.0001537)) * M_PI / 180.0;
    const double c = (1.914602 - t * (0.004817 + t * 0.000014)) * std::sin(m)
                     + (0.019993 - t * 0.000101) * std::sin(2.0 * m) + 0.000289 * std::sin(3.0 * m);
    // Longitude of date less the general precession in longitude since J2000.0.
    const double l = l0 + c - 1.396971 * t;
    const double r = std::fmod(l, 360.0);
    return r < 0.0 ? r + 360.0 : r;
}

double JulianDayOfSunLongitude(double solarLongitude, double nearJd)
{
    double jd = nearJd;
    for (int i = 0; i < 4; ++i) {
        // The remainder takes the shorter way round, so the search heads for the nearest passage:
        // from 350 to 10 degrees it is +20, about 20.3 days on, not 340 back. The true daily
        // motion stays within a few per cent of the mean, so repeating the step shrinks the error
        // quickly.
        double d = std::remainder(solarLongitude - SunLongitudeJ2000(jd), 360.0);
        jd += d / 0.98564736; // mean degrees a day
    }
    return jd;
}

RadiantPlace MeteorRadiantAt(const MeteorRadiant &m, double jd)
{
    RadiantPlace p;
    const bool hasPeak = m.solarLongitude > -1000.0;
    // Signed degrees of solar longitude since the peak, across the 0/360 seam too: peak 350 and
    // Sun 10 give +20. A drift of 1.4 then moves the right ascension by 28 degrees.
    const double span =
        hasPeak ? std::clamp(std::remainder(SunLongitudeJ2000(jd) - m.solarLongitude, 360.0), -30.0, 30.0) : 0.0;
    // std::fmod keeps the sign, so 2 degrees moved by -5 gives -3, which the next step turns into
    // 357.
    p.rightAscension = std::fmod(m.rightAscension + m.raDrift * span, 360.0);
    if (p.rightAscension < 0.0)
        p.rightAscension += 360.0;
    p.declination = std::clamp(m.declination + m.deDrift * span, -90.0, 90.0);
    p.peak = hasPeak ? JulianDayOfSunLongitude(m.solarLongitude, jd) : 0.0;
    return p;
}

bool FindMeteorRadiantAt(const std::string &path, std::int16_t iauNumber, std::int16_t additionalNumber, double jd,
                         RadiantPlace &place)
{
    std::vector<MeteorRadiant> radiants;
    std::int32_t error = 0;
    if (ReadMeteorRadiants(path, radiants, error) != 0)
        return false;
    // The first solution with these numbers and a readable radiant is used; `place` is written
    // only on success.
    for (const MeteorRadiant &m : radiants)
        if (m.iauNumber == iauNumber && m.additionalNumber == additionalNumber) {
            place = MeteorRadiantAt(m, jd);
            return true;
        }
    return false;
}

std::int16_t InfoIAUMetorShower(const std::string &path, std::int16_t iauNumber, std::int16_t additionalNumber,
                                MeteorShowerInfo &shower, std::int32_t &error)
{
    std::string text;
    if (!readSmallFile(path, text)) {
        error = ListError::CannotOpen;
        return -1;
    }
    return InfoIAUMetorShowerText(text, iauNumber, additionalNumber, shower, error);
}

namespace {

// One line of the transit list; false when it does not hold fifteen readable fields.
bool etdLine(std::string_view line, EtdEntry &e)
{
    const auto f = split(line, ';');
    long long n = 0, count = 0;
    // Exactly fifteen fields are required, so a line ending in an extra ";" has sixteen and is
    // refused.
    if (f.size() != 15 || !integer(f[0], n) || n < -32768 || n > 32767 || !integer(f[4], count))
        return false;
    // The order must follow fields 8 to 14 of the line, as the loop pairs them by index.
    double *reals[] = {&e.rightAscension, &e.declination, &e.firstInput, &e.epoch,
                       &e.firstAfter,     &e.secondAfter, &e.duration};
    // Values go straight into `e`, so a refused line can leave it partly filled; callers pass a
    // fresh entry for each line.
    for (std::size_t i = 0; i < 7; ++i)
        if (!number(f[8 + i], *reals[i]))
            return false;
    e.number = std::int16_t(n);
    e.name = cut(f[1], 23);
    e.page = cut(f[2], 127);
    e.constellation = cut(f[3], 15);
    e.dataCount = std::int32_t(count);
    e.firstMeasure = cut(f[5], 31);
    e.lastMeasure = cut(f[6], 31);
    e.lastChange = cut(f[7], 63);
    return true;
}

} // namespace

std::int16_t SearchETDbyNumText(std::string_view text, std::int16_t number_, EtdEntry &entry, std::int32_t &error)
{
    bool found = false;
    catalog::forEachTextLine(text, [&](std::string_view line) {
        EtdEntry e;
        if (!etdLine(line, e) || e.number != number_)
            return true;
        entry = std::move(e);
        found = true;
        return false;
    });
    // Refused lines are skipped silently, so a text with no readable entry also gives NotFound.
    error = found ? 0 : ListError::NotFound;
    return found ? 0 : -1;
}

void ReadEtdEntriesText(std::string_view text, std::vector<EtdEntry> &entries)
{
    entries.clear();
    catalog::forEachTextLine(text, [&](std::string_view line) {
        EtdEntry e;
        // Entries keep the file's order and duplicates are not removed, so SearchETDbyName takes
        // the first of equal names.
        if (etdLine(line, e))
            entries.push_back(std::move(e));
        return true;
    });
}

std::int16_t ReadEtdEntries(const std::string &path, std::vector<EtdEntry> &entries, std::int32_t &error)
{
    std::string text;
    if (!readSmallFile(path, text)) {
        entries.clear();
        error = ListError::CannotOpen;
        return -1;
    }
    ReadEtdEntriesText(text, entries);
    error = 0;
    return 0;
}

std::int16_t SearchETDbyNum(const std::string &path, std::int16_t number_, EtdEntry &entry, std::int32_t &error)
{
    std::string text;
    if (!readSmallFile(path, text)) {
        error = ListError::CannotOpen;
        return -1;
    }
    return SearchETDbyNumText(text, number_, entry, error);
}

} // namespace vur
