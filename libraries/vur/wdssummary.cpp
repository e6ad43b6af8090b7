/*
 * Cuts the fixed-width lines of a double star summary into WdsPair records and finds the first
 * pair of an identifier with the number of its lines. InfoWDS reads the file into one index held
 * for the whole process and then only searches it while the path stays the same; InfoWDSText scans
 * the caller's text instead. Both decode through decodeWdsLine, which resets the pair, so the
 * count has to be stored afterwards.
 */
#include "vur/wdssummary.h"
#include "vur/regularfile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>

#include "vur/catalogstore.h"

namespace vur {

namespace {

// Columns count from 1, so `first` must be at least 1. Leading plus signs go with the blanks
// because std::from_chars accepts neither: "+012" is read as "012".
std::string_view column(std::string_view line, std::size_t first, std::size_t width)
{
    if (first - 1 >= line.size())
        return {};
    std::string_view f = line.substr(first - 1, width);
    while (!f.empty() && (f.front() == ' ' || f.front() == '+'))
        f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r'))
        f.remove_suffix(1);
    return f;
}

// Unlike column(), keeps a leading plus. The '\r' is dropped for files with CR LF ends, whose
// lines are split at '\n' alone.
std::string text(std::string_view line, std::size_t first, std::size_t width)
{
    std::string_view f = line.size() >= first ? line.substr(first - 1, width) : std::string_view();
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r'))
        f.remove_suffix(1);
    while (!f.empty() && f.front() == ' ')
        f.remove_prefix(1);
    return std::string(f);
}

// True only when the whole field is a finite number. `v` may be written even on false ("12x"
// stores 12), so callers read it only on success.
bool number(std::string_view line, std::size_t first, std::size_t width, double &v)
{
    const std::string_view f = column(line, first, width);
    if (f.empty())
        return false;
    const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    return r.ec == std::errc() && r.ptr == f.data() + f.size() && std::isfinite(v);
}

// A blank or unreadable field leaves `out` alone, so the WdsPair default stays as the mark for
// none. The range is tested before the conversion, since four characters can hold 9e99.
void int16(std::string_view line, std::size_t first, std::size_t width, std::int16_t &out)
{
    double v = 0.0;
    if (number(line, first, width, v) && v > -32768.0 && v < 32768.0)
        out = std::int16_t(std::lround(v));
}

void real(std::string_view line, std::size_t first, std::size_t width, float &out)
{
    double v = 0.0;
    if (number(line, first, width, v) && std::fabs(v) < 1e6)
        out = float(v);
}

bool isIdentifier(std::string_view id)
{
    if (id.size() != 10 || (id[5] != '+' && id[5] != '-'))
        return false;
    for (std::size_t i = 0; i < 10; ++i)
        if (i != 5 && (id[i] < '0' || id[i] > '9'))
            return false;
    return true;
}

// A multimap keeps equal keys in the order of insertion, so the first entry of an identifier is
// its first line in the file.
struct Index {
    std::string path;
    std::string text;
    std::multimap<std::string, std::size_t> lines;  // identifier -> offset of its line
};

Index &cache()
{
    static Index index;
    return index;
}

} // namespace

bool decodeWdsLine(std::string_view line, std::string &identifier, WdsPair &p)
{
    if (line.size() < 10 || !isIdentifier(line.substr(0, 10)))
        return false;
    identifier.assign(line.substr(0, 10));
    // Without this reset a blank column would keep the value of a pair decoded before. A line
    // refused above leaves both outputs untouched.
    p = WdsPair{};
    p.discoverer = text(line, 11, 7);
    p.components = text(line, 18, 5);
    int16(line, 24, 4, p.firstYear);
    int16(line, 29, 4, p.lastYear);
    int16(line, 34, 4, p.measures);
    int16(line, 39, 3, p.firstAngle);
    int16(line, 43, 3, p.lastAngle);
    real(line, 47, 5, p.firstSeparation);
    real(line, 53, 5, p.lastSeparation);
    real(line, 65, 5, p.secondaryMagnitude);
    p.spectralType = text(line, 71, 9);
    // The two motions of a star are adjacent, each with its sign: "+012-034" in columns 81-88
    // gives 12 and -34.
    int16(line, 81, 4, p.pmRaPrimary);
    int16(line, 85, 4, p.pmDecPrimary);
    int16(line, 90, 4, p.pmRaSecondary);
    int16(line, 94, 4, p.pmDecSecondary);
    p.durchmusterung = text(line, 99, 8);
    p.notes = text(line, 108, 4);
    return true;
}

std::int16_t InfoWDSText(std::string_view all, const std::string &designation, WdsPair &pair, std::int32_t &error)
{
    const std::string id = designation.substr(0, 10);
    bool found = false;
    std::int16_t pairs = 0;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (line.size() < 10 || line.substr(0, 10) != id)
            continue;
        std::string lineId;
        WdsPair p;
        if (!decodeWdsLine(line, lineId, p))
            continue;
        if (pairs < 32767)
            ++pairs;
        if (!found) {
            pair = p;
            found = true;
        }
    }
    if (!found) {
        error = WdsError::NotFound;
        return -1;
    }
    pair.pairs = pairs;
    error = 0;
    return 0;
}

std::int16_t InfoWDS(const std::string &designation, const std::string &folder, WdsPair &pair, std::int32_t &error)
{
    // The published summary, else the data build's subset in its columns.
    const std::string dir = folder.empty() ? catalog::libraryStore().folder() : folder;
    std::string path = dir + "/wdsweb_summ.txt";
    if (!files::IsRegular(path))
        path = dir + "/" + WdsSubsetFile;
    Index &index = cache();
    if (index.path != path) {
        // The path is stored only after indexing, so a failed read leaves an index that matches no
        // path and the next call reads again. One file is held at a time; going back to an earlier
        // folder reads it anew.
        index = Index{};
        // The published summary is some 30 MB.
        constexpr std::uint64_t Limit = std::uint64_t(1) << 30;
        if (files::ReadWhole(path, index.text, Limit) != files::ReadStatus::Read) {
            error = WdsError::CannotAccess;
            return -1;
        }
        std::size_t start = 0;
        const std::string_view all(index.text);
        while (start < all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == std::string_view::npos)
                end = all.size();
            if (end - start >= 10 && isIdentifier(all.substr(start, 10)))
                index.lines.emplace(std::string(all.substr(start, 10)), start);
            start = end + 1;
        }
        index.path = path;
    }
    const std::string id = designation.substr(0, 10);
    const auto [first, last] = index.lines.equal_range(id);
    if (first == last) {
        error = WdsError::NotFound;
        return -1;
    }
    std::int16_t pairs = 0;
    for (auto it = first; it != last && pairs < 32767; ++it)
        ++pairs;
    const std::string_view all(index.text);
    std::size_t end = all.find('\n', first->second);
    if (end == std::string_view::npos)
        end = all.size();
    std::string lineId;
    // Cannot fail: only lines whose first ten characters pass isIdentifier were indexed.
    decodeWdsLine(all.substr(first->second, end - first->second), lineId, pair);
    pair.pairs = pairs;
    error = 0;
    return 0;
}

} // namespace vur
