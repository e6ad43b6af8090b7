// The nearby-star catalogue (CNS3 "catalog.dat" or the data build's subset in its
// layout): decoding, the folder's cache and the look-up by designation.
#include "vur/gliese.h"
#include "vur/regularfile.h"

#include <erfa.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "vur/catalogstore.h"

namespace vur {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double ArcsecToRad = Pi / (180.0 * 3600.0);
// A file larger than this is not a CNS3 catalogue (the published one is about 1 MB).
constexpr std::uintmax_t MaxFileBytes = 16u << 20;
// Longer lines are not catalogue lines (published records are 257 bytes).
constexpr std::size_t MaxLineBytes = 512;

// Bytes `first`..`last` (1-based, inclusive) of a line; what lies past its end is blank.
std::string_view column(std::string_view line, std::size_t first, std::size_t last)
{
    if (first > line.size())
        return {};
    return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string text(std::string_view line, std::size_t first, std::size_t last)
{
    return std::string(trimmed(column(line, first, last)));
}

// A number of the column: the whole trimmed field must read as a finite number; blank
// or anything else is missing (false).
bool number(std::string_view line, std::size_t first, std::size_t last, double &value)
{
    const std::string f(trimmed(column(line, first, last)));
    if (f.empty() || f.size() > 16)
        return false;
    char *end = nullptr;
    const double v = std::strtod(f.c_str(), &end);
    if (end != f.c_str() + f.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

float real(std::string_view line, std::size_t first, std::size_t last, float missing = -1000.0f)
{
    double v = 0.0;
    return number(line, first, last, v) ? float(v) : missing;
}

template <typename Int>
Int integer(std::string_view line, std::size_t first, std::size_t last, Int missing, Int lowest, Int highest)
{
    double v = 0.0;
    if (!number(line, first, last, v) || v != std::floor(v) || v < double(lowest) || v > double(highest))
        return missing;
    return Int(v);
}

// Blanks collapsed to one.
std::string collapsed(std::string_view s)
{
    std::string out;
    for (char c : trimmed(s)) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    return out;
}

struct Loaded {
    std::string path;
    std::vector<GlieseStar> stars;
    std::multimap<std::string, std::size_t> byName;   // folded designation (with components)
    std::multimap<std::string, std::size_t> byNumber; // folded name alone
};

Loaded &cache()
{
    static Loaded loaded;
    return loaded;
}

void index(Loaded &l)
{
    l.byName.clear();
    l.byNumber.clear();
    // Equal keys keep the file order (a multimap inserts behind its equals).
    for (std::size_t i = 0; i < l.stars.size(); ++i) {
        l.byName.emplace(FoldGlieseName(l.stars[i].designation), i);
        l.byNumber.emplace(FoldGlieseName(l.stars[i].name), i);
    }
}

// Reads a whole file of at most MaxFileBytes; false when it cannot be read or is larger.
bool readFile(const std::string &path, std::string &out, bool &tooLarge)
{
    const files::ReadStatus status = files::ReadWhole(path, out, std::uint64_t(MaxFileBytes));
    tooLarge = status == files::ReadStatus::TooLarge;
    return status == files::ReadStatus::Read;
}

std::int16_t findIn(const std::vector<GlieseStar> &stars, const std::multimap<std::string, std::size_t> &byName,
                    const std::string &designation, float ra, float dec, GlieseStar &star, std::int32_t &error)
{
    const auto [first, last] = byName.equal_range(FoldGlieseName(designation));
    if (first == last) {
        error = GlieseError::NotFound;
        return -1;
    }
    // Same designation twice: the nearer to the place (cosine of the separation).
    const double sd = std::sin(double(dec)), cd = std::cos(double(dec));
    std::size_t best = first->second;
    double bestCos = -2.0;
    for (auto it = first; it != last; ++it) {
        const GlieseStar &s = stars[it->second];
        const double c = sd * std::sin(s.de2000) + cd * std::cos(s.de2000) * std::cos(s.ra2000 - double(ra));
        if (std::isfinite(c) && c > bestCos) {
            bestCos = c;
            best = it->second;
        }
    }
    star = stars[best];
    error = 0;
    return 0;
}

} // namespace

std::string FoldGlieseName(std::string_view designation)
{
    std::string out;
    for (char c : designation)
        if (c != ' ' && c != '\t' && c != '\0')
            out += char(std::toupper(static_cast<unsigned char>(c)));
    if (out.size() >= 2 && out[0] == 'G' && out[1] == 'L')
        out[1] = 'J';
    return out;
}

bool decodeGlieseLine(std::string_view line, GlieseStar &s)
{
    s = GlieseStar{};
    if (line.size() > MaxLineBytes || line.size() < 29)
        return false;
    s.name = collapsed(column(line, 1, 8));
    if (s.name.empty())
        return false;
    s.component = text(line, 9, 10);
    s.designation = s.component.empty() ? s.name : s.name + " " + s.component;
    s.distanceReliability = text(line, 11, 11);
    // Place B1950: whole hours, minutes, seconds; degrees and decimal arcminutes.
    const int rh = integer<int>(line, 13, 14, -1, 0, 23), rm = integer<int>(line, 16, 17, -1, 0, 59);
    const int rs = integer<int>(line, 19, 20, -1, 0, 59);
    const int dd = integer<int>(line, 23, 24, -1, 0, 90);
    double dm = 0.0;
    const std::string_view sign = column(line, 22, 22);
    if (rh < 0 || rm < 0 || rs < 0 || dd < 0 || !number(line, 26, 29, dm) || dm < 0.0 || dm >= 60.0 ||
        (sign != "-" && sign != "+" && sign != " "))
        return false;
    const double deDeg = dd + dm / 60.0;
    if (deDeg > 90.0)
        return false;
    s.ra1950 = (rh + rm / 60.0 + rs / 3600.0) * 15.0 * Pi / 180.0;
    s.de1950 = (sign == "-" ? -deDeg : deDeg) * Pi / 180.0;
    double pm = 0.0;
    if (number(line, 31, 36, pm))
        s.properMotion = float(pm * 1000.0);
    s.properMotionNote = text(line, 37, 37);
    s.properMotionAngle = real(line, 38, 42);
    s.radialVelocity = real(line, 44, 49);
    s.radialVelocityNote = text(line, 51, 53);
    s.spectralType = text(line, 55, 66);
    s.spectralSource = text(line, 67, 67);
    s.vmag = real(line, 68, 73);
    s.vmagSource = text(line, 74, 74);
    s.vmagJoint = text(line, 75, 75);
    s.bv = real(line, 76, 80);
    s.bvFlags[0] = text(line, 81, 81);
    s.bvFlags[1] = text(line, 82, 82);
    s.ub = real(line, 83, 87);
    s.ubFlags[0] = text(line, 88, 88);
    s.ubFlags[1] = text(line, 89, 89);
    s.ri = real(line, 90, 94);
    s.riFlags[0] = text(line, 95, 95);
    s.riFlags[1] = text(line, 96, 96);
    s.trigParallax = real(line, 97, 102);
    s.trigParallaxError = real(line, 103, 107, 0.0f);
    s.parallax = real(line, 109, 114);
    s.parallaxError = real(line, 115, 119, 0.0f);
    s.parallaxCode = text(line, 120, 120);
    s.absoluteMagnitude = real(line, 122, 126);
    s.absoluteMagnitudeNote = text(line, 127, 128);
    s.absoluteMagnitudeQuality = text(line, 129, 129);
    s.u = integer<std::int16_t>(line, 132, 135, -1000, -9999, 9999);
    s.v = integer<std::int16_t>(line, 137, 140, -1000, -9999, 9999);
    s.w = integer<std::int16_t>(line, 142, 145, -1000, -9999, 9999);
    s.hd = integer<std::int32_t>(line, 147, 152, -1000, 1, 999999);
    s.dm = text(line, 154, 165);
    s.giclas = text(line, 167, 175);
    s.lhs = text(line, 177, 181);
    s.other = text(line, 183, 187);
    s.remarks = text(line, 189, 257);

    // J2000 place at epoch 2000: FK4 B1950 -> FK5 with the proper motion (radians per
    // tropical year), the parallax (arcsec) and the radial velocity when known.
    double dr = 0.0, ddec = 0.0;
    if (s.properMotion > -1000.0f && s.properMotionAngle > -1000.0f) {
        const double mu = double(s.properMotion) / 1000.0 * ArcsecToRad;
        const double pa = double(s.properMotionAngle) * Pi / 180.0;
        const double c = std::cos(s.de1950);
        dr = c > 1e-9 ? mu * std::sin(pa) / c : 0.0;
        ddec = mu * std::cos(pa);
    }
    const double plx = s.parallax > 0.0f ? double(s.parallax) / 1000.0 : 0.0;
    const double rv = s.radialVelocity > -1000.0f ? double(s.radialVelocity) : 0.0;
    double r2, d2, dr2, dd2, p2, v2;
    eraFk425(s.ra1950, s.de1950, dr, ddec, plx, rv, &r2, &d2, &dr2, &dd2, &p2, &v2);
    if (!std::isfinite(r2) || !std::isfinite(d2))
        return false;
    s.ra2000 = r2;
    s.de2000 = d2;
    // Radians per Julian year -> mas per year.
    s.pmRa2000 = float(dr2 * std::cos(d2) / ArcsecToRad * 1000.0);
    s.pmDe2000 = float(dd2 / ArcsecToRad * 1000.0);
    return true;
}

std::vector<GlieseStar> ReadGlieseText(std::string_view all, std::size_t *skipped)
{
    std::vector<GlieseStar> stars;
    std::size_t bad = 0, start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (trimmed(line).empty())
            continue;
        GlieseStar s;
        if (decodeGlieseLine(line, s))
            stars.push_back(std::move(s));
        else
            ++bad;
    }
    if (skipped)
        *skipped = bad;
    return stars;
}

const std::vector<GlieseStar> *GlieseStars(const std::string &folder, std::int32_t &error)
{
    const std::string base = folder.empty() ? catalog::libraryStore().folder() : folder;
    Loaded &l = cache();
    bool tooLarge = false, anyFile = false;
    for (const char *name : {"catalog.dat", "gliese-subset.dat"}) {
        const std::string path = base + "/" + name;
        if (l.path == path && !l.stars.empty()) {
            error = 0;
            return &l.stars;
        }
        std::string all;
        bool large = false;
        if (!readFile(path, all, large)) {
            tooLarge = tooLarge || large;
            continue;
        }
        anyFile = true;
        std::vector<GlieseStar> stars = ReadGlieseText(all);
        if (stars.empty())
            continue;
        l.path = path;
        l.stars = std::move(stars);
        index(l);
        error = 0;
        return &l.stars;
    }
    error = (anyFile || tooLarge) ? GlieseError::ReadError : GlieseError::CannotOpen;
    return nullptr;
}

std::int16_t InfoGliese(const std::string &designation, float ra, float dec, GlieseStar &star, std::int32_t &error,
                        const std::string &folder)
{
    if (!GlieseStars(folder, error))
        return -1;
    const Loaded &l = cache();
    return findIn(l.stars, l.byName, designation, ra, dec, star, error);
}

std::int16_t InfoGlieseText(std::string_view text, const std::string &designation, float ra, float dec,
                            GlieseStar &star, std::int32_t &error)
{
    Loaded l;
    l.stars = ReadGlieseText(text);
    if (l.stars.empty()) {
        error = GlieseError::ReadError;
        return -1;
    }
    index(l);
    return findIn(l.stars, l.byName, designation, ra, dec, star, error);
}

std::string GlieseSearchKey(std::string_view text)
{
    std::string key = FoldGlieseName(text);
    // A bare number is of the Gliese (GJ) numbering.
    if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0])))
        key.insert(0, "GJ");
    return key;
}

std::int16_t FindGlieseStar(std::string_view text, GlieseStar &star, std::int32_t &error, const std::string &folder)
{
    if (!GlieseStars(folder, error))
        return -1;
    const Loaded &l = cache();
    const std::string key = GlieseSearchKey(text);
    for (const auto *index : {&l.byName, &l.byNumber}) {
        const auto it = index->find(key);
        if (it != index->end() && !key.empty()) {
            star = l.stars[it->second];
            error = 0;
            return 0;
        }
    }
    error = GlieseError::NotFound;
    return -1;
}

} // namespace vur
