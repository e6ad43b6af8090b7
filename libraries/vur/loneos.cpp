/*
 * Reads a text star catalogue of fixed-width columns into memory and answers searches by sky area
 * and by name. Opening loads the whole file, parses it line by line, sorts the accepted stars by
 * declination and then indexes their names by position in the sorted vector. The area search
 * depends on that order and the name searches on those positions, so the vector must not be
 * reordered or changed once the index is built. Pointers and references handed out point into the
 * vector and end with the next opening.
 */
#include "vur/loneos.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vur::catalog {

namespace {

// Columns a..b (1-based, inclusive), cut to the line.
std::string_view column(std::string_view line, std::size_t a, std::size_t b)
{
    // A line that stops before the column gives an empty view, so a short line still parses when
    // only its later columns are absent.
    if (line.size() < a)
        return {};
    return line.substr(a - 1, std::min(b, line.size()) - (a - 1));
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A number of the column; false when the column is blank or does not read whole.
bool number(std::string_view s, double &out)
{
    s = trimmed(s);
    // std::from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    // The whole column must be consumed, so "12 3" is refused; isfinite refuses "inf" and "nan",
    // which from_chars reads.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

float magnitude(std::string_view s)
{
    double v = 0.0;
    // -1000 marks a magnitude that is blank, unreadable or not within 100 of zero; it does not
    // reject the star.
    return number(s, v) && std::fabs(v) < 100.0 ? float(v) : -1000.0f;
}

// A text column without the blanks that pad it to its width.
std::string text(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string folded(std::string_view s)
{
    s = trimmed(s);
    std::string r(s);
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

} // namespace

// All checks come before the first write to `s`, so a refused line leaves it untouched. The line
// number is left to the caller.
bool parseLoneosLine(std::string_view line, LoneosStar &s)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return false;
    std::string_view name = column(line, 1, 20);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (trimmed(name).empty())
        return false;
    double h, m, sec, d, am, as;
    if (!number(column(line, 22, 23), h) || !number(column(line, 25, 26), m) || !number(column(line, 28, 32), sec) ||
        !number(column(line, 35, 36), d) || !number(column(line, 38, 39), am) || !number(column(line, 41, 44), as))
        return false;
    // The sign is read apart from the degrees because -0 would lose it: "-00 30 00" must give
    // -0.5, not 0.5.
    const std::string_view sign = column(line, 34, 34);
    if (sign != "+" && sign != "-" && sign != " ")
        return false;
    if (h < 0 || h >= 24 || m < 0 || m >= 60 || sec < 0 || sec >= 60 || d < 0 || d > 90 || am < 0 || am >= 60 ||
        as < 0 || as >= 60)
        return false;
    // Degrees of 90 pass the range check above, so 90 00 01 is caught only by this sum.
    const double dec = d + am / 60.0 + as / 3600.0;
    if (dec > 90.0)
        return false;
    s.name = std::string(name);
    // Hours to degrees: 6h 30m 0s becomes 97.5.
    s.ra = (h + m / 60.0 + sec / 3600.0) * 15.0;
    s.dec = sign == "-" ? -dec : dec;
    s.coordinateSource = text(column(line, 46, 49));
    s.v = magnitude(column(line, 51, 55));
    s.bv = magnitude(column(line, 57, 62));
    s.ub = magnitude(column(line, 64, 69));
    s.vr = magnitude(column(line, 71, 76));
    s.vi = magnitude(column(line, 78, 83));
    s.gsc = text(column(line, 85, 100));
    s.publication = text(column(line, 102, 125));
    s.comment = text(column(line, 127, 150));
    return true;
}

std::int16_t LoneosCatalogue::open(const std::string &path)
{
    m_path.clear();
    m_stars.clear();
    m_byName.clear();
    m_rejected = 0;
    // An empty file counts as one that cannot be opened. The old content is already gone, so a
    // failed opening leaves the catalogue empty.
    const std::int64_t size = m_files.size(path);
    if (size <= 0)
        return LoneosError::CannotOpen;
    if (size > MaxBytes)
        return LoneosError::Read;
    std::string bytes(std::size_t(size), '\0');
    if (!m_files.read(path, 0, bytes.data(), bytes.size()))
        return LoneosError::Read;
    std::size_t at = 0;
    std::int32_t lineNumber = 0;
    LoneosStar s;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line(bytes.data() + at, end - at);
        ++lineNumber;
        at = end + 1;
        const std::string_view body = trimmed(line);
        // Trimming keeps a CR, so a blank line of a CRLF file arrives as "\r". Lines skipped here
        // are not counted as rejected.
        if (body.empty() || body == "\r" || body.front() == '#')
            continue;
        // The untrimmed line is passed, since columns count from its start.
        if (!parseLoneosLine(line, s)) {
            ++m_rejected;
            continue;
        }
        s.line = lineNumber;
        m_stars.push_back(s);
    }
    std::stable_sort(m_stars.begin(), m_stars.end(),
                     [](const LoneosStar &a, const LoneosStar &b) { return a.dec < b.dec; });
    // Must follow the sort, as the index holds positions.
    for (std::size_t i = 0; i < m_stars.size(); ++i)
        m_byName.emplace(m_stars[i].name, i);
    m_path = path;
    return 0;
}

void LoneosCatalogue::readField(double decMin, double decMax, double raMin, double raMax,
                                const std::function<void(const LoneosStar &)> &visit) const
{
    // Written negated so that a NaN bound also ends the search.
    if (!(decMin <= decMax))
        return;
    auto it = std::lower_bound(m_stars.begin(), m_stars.end(), decMin,
                               [](const LoneosStar &s, double d) { return s.dec < d; });
    for (; it != m_stars.end() && it->dec <= decMax; ++it) {
        // raMin above raMax means a range across 0 degrees: 350 to 10 takes in 355 and 5.
        const bool inside = raMin <= raMax ? (it->ra >= raMin && it->ra <= raMax)
                                           : (it->ra >= raMin || it->ra <= raMax);
        if (inside)
            visit(*it);
    }
}

// Picks the star nearest to the position among those with exactly this name, however far away it
// is; null when the name is unknown.
const LoneosStar *LoneosCatalogue::find(const std::string &name, double ra, double dec) const
{
    const LoneosStar *best = nullptr;
    double bestDistance = 0.0;
    const auto [first, last] = m_byName.equal_range(name);
    for (auto it = first; it != last; ++it) {
        const LoneosStar &s = m_stars[it->second];
        double dra = std::fabs(s.ra - ra);
        // Takes the short way round the circle (359.9 and 0.1 differ by 0.2) and scales by the
        // cosine of declination, as right ascension circles shrink towards the poles.
        dra = std::min(dra, 360.0 - dra) * std::cos(dec * M_PI / 180.0);
        const double distance = std::hypot(dra, s.dec - dec);
        if (!best || distance < bestDistance) {
            best = &s;
            bestDistance = distance;
        }
    }
    return best;
}

const LoneosStar *LoneosCatalogue::findLoose(const std::string &name) const
{
    const std::string key = folded(name);
    if (key.empty())
        return nullptr;
    if (const auto it = m_byName.find(std::string(trimmed(name))); it != m_byName.end())
        return &m_stars[it->second];
    // Slow path over all stars, ignoring ASCII case and outer blanks; the match with the lowest
    // declination wins.
    for (const LoneosStar &s : m_stars)
        if (folded(s.name) == key)
            return &s;
    return nullptr;
}

} // namespace vur::catalog
