#include "vur/usnobcache.h"

#include "vur/atomicfile.h"
#include "vur/publishedstars.h"
#include "vur/regularfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace vur {

namespace {

constexpr std::size_t kRecord = 80;
constexpr double kUnitsPerDegree = 360000.0; // 0.01 arcsecond

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool number(std::string_view s, double &v)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

struct Column {
    std::size_t start = 0, width = 0;
};

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view l = text.substr(0, end);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        out.push_back(l);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

void put32(unsigned char *p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t get32(const unsigned char *p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                                     | std::uint32_t(p[3]) << 24);
}

int clampInt(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi;
    return int(std::lround(v));
}

// The cache is remade by the next query: written whole, never flushed.
bool writeReplacing(const std::string &path, const void *data, std::size_t size)
{
    return files::WriteFileWhole(path, data, size, files::Durability::Scratch);
}

} // namespace

std::int16_t ParseVizierUsnoBPage(std::string_view page, std::vector<RemoteUsnoBStar> &stars, std::int32_t &badRows)
{
    stars.clear();
    badRows = 0;
    const std::vector<std::string_view> all = lines(page);
    std::size_t i = 0;
    // The column block and remarks, then empty lines.
    while (i < all.size() && (all[i].empty() || all[i].front() == '#' || trimmed(all[i]).empty()))
        ++i;
    if (i + 2 >= all.size())
        return -4;
    const std::string_view names = all[i], dashes = all[i + 2];
    std::vector<Column> columns;
    for (std::size_t k = 0; k < dashes.size();) {
        if (dashes[k] == ' ' || dashes[k] == '\t' || dashes[k] == '\r') {
            ++k;
            continue;
        }
        if (dashes[k] != '-')
            return -5;
        const std::size_t start = k;
        while (k < dashes.size() && dashes[k] == '-')
            ++k;
        columns.push_back({start, k - start});
    }
    if (columns.empty())
        return -5;
    auto find = [&](std::string_view name) -> int {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::size_t from = std::min(columns[c].start, names.size());
            if (trimmed(names.substr(from, columns[c].width)) == name)
                return int(c);
        }
        return -1;
    };
    const int cId = find("USNO-B1.0"), cRa = find("RAJ2000"), cDe = find("DEJ2000");
    if (cId < 0 || cRa < 0 || cDe < 0)
        return -5;
    const int cR1 = find("R1mag"), cB1 = find("B1mag"), cEpoch = find("Epoch"), cERa = find("e_RAJ2000"),
              cEDe = find("e_DEJ2000"), cPmRa = find("pmRA"), cPmDe = find("pmDE"), cEPmRa = find("e_pmRA"),
              cEPmDe = find("e_pmDE");
    for (std::size_t r = i + 3; r < all.size(); ++r) {
        const std::string_view row = all[r];
        if (trimmed(row).empty() || row.front() == '#')
            break;
        auto cell = [&](int c) -> std::string_view {
            if (c < 0)
                return {};
            const Column &col = columns[std::size_t(c)];
            if (col.start >= row.size())
                return {};
            return trimmed(row.substr(col.start, col.width));
        };
        RemoteUsnoBStar s;
        const std::string_view id = cell(cId);
        const std::size_t dash = id.find('-');
        double zone = 0, num = 0;
        if (dash == std::string_view::npos || !number(id.substr(0, dash), zone) || !number(id.substr(dash + 1), num)
            || zone < 0 || zone >= 1800 || num < 1 || num > 99999999 || !number(cell(cRa), s.ra)
            || !number(cell(cDe), s.dec) || s.ra < 0 || s.ra >= 360 || s.dec < -90 || s.dec > 90) {
            ++badRows;
            continue;
        }
        s.zone = int(zone);
        s.number = std::int32_t(num);
        double v = 0;
        if (number(cell(cR1), v) && v > 0 && v < 100)
            s.r1 = float(v);
        if (number(cell(cB1), v) && v > 0 && v < 100)
            s.b1 = float(v);
        if (number(cell(cEpoch), v))
            s.epoch = v;
        if (number(cell(cERa), v))
            s.raError = clampInt(v, 0, 999);
        if (number(cell(cEDe), v))
            s.decError = clampInt(v, 0, 999);
        if (number(cell(cPmRa), v))
            s.pmRa = float(std::clamp(v, -9998.0, 9998.0));
        if (number(cell(cPmDe), v))
            s.pmDec = float(std::clamp(v, -9998.0, 9998.0));
        if (number(cell(cEPmRa), v))
            s.pmRaError = clampInt(v, 0, 999);
        if (number(cell(cEPmDe), v))
            s.pmDecError = clampInt(v, 0, 999);
        stars.push_back(s);
    }
    return stars.empty() ? -4 : 0;
}

void EncodeUsnoBRecord(const RemoteUsnoBStar &s, unsigned char *p)
{
    std::memset(p, 0, kRecord);
    put32(p, std::int32_t(std::lround(s.ra * kUnitsPerDegree)));
    put32(p + 4, std::int32_t(std::lround((s.dec + 90.0) * kUnitsPerDegree)));
    // iPDDDDRRRR: 2 mas/yr steps less 5000.
    const int pmR = clampInt(s.pmRa / 2.0 + 5000.0, 0, 9999), pmD = clampInt(s.pmDec / 2.0 + 5000.0, 0, 9999);
    put32(p + 8, pmD * 10000 + pmR);
    put32(p + 12, s.pmDecError * 1000 + s.pmRaError);
    const int epoch = s.epoch > 0 ? clampInt((s.epoch - 1950.0) * 10.0, 0, 999) : 0;
    put32(p + 16, epoch * 1000000 + s.decError * 1000 + s.raError);
    auto mag = [](float m) { return m > 0 ? clampInt(double(m) * 100.0, 1, 9999) : 0; };
    put32(p + 20, mag(s.b1));
    put32(p + 24, mag(s.r1));
    put32(p + 76, -s.number);
}

std::int16_t ProcessUsnoBfile(const std::string &pagePath, const std::string &cacheFolder, std::int32_t &transferred,
                              std::int32_t &added)
{
    transferred = 0;
    added = 0;
    struct stat st {};
    if (::stat(pagePath.c_str(), &st) != 0)
        return -1;
    std::string page;
    if (files::ReadWhole(pagePath, page, MaxRemotePageBytes) != files::ReadStatus::Read)
        return -2;
    const std::size_t first = page.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && page[first] == '<')
        return -3;
    std::vector<RemoteUsnoBStar> stars;
    std::int32_t bad = 0;
    const std::int16_t parsed = ParseVizierUsnoBPage(page, stars, bad);
    if (parsed != 0)
        return parsed;
    transferred = std::int32_t(stars.size());

    std::map<int, std::vector<const RemoteUsnoBStar *>> byZone;
    for (const RemoteUsnoBStar &s : stars)
        byZone[s.zone].push_back(&s);
    for (const auto &[zone, zoneStars] : byZone) {
        char name[16];
        std::snprintf(name, sizeof name, "b%04d", zone);
        const std::string base = cacheFolder + "/" + name;
        // The zone as cached, keyed by USNO-B1.0 number.
        std::map<std::int32_t, std::array<unsigned char, kRecord>> records;
        std::vector<unsigned char> old;
        const files::ReadStatus status = files::ReadWhole(base + ".cat", old, 256ull << 20);
        if (status == files::ReadStatus::Read) {
            for (std::size_t k = 0; k + kRecord <= old.size(); k += kRecord) {
                std::array<unsigned char, kRecord> rec;
                std::memcpy(rec.data(), old.data() + k, kRecord);
                const std::int32_t mark = get32(rec.data() + 76);
                records[mark < 0 ? -mark : std::int32_t(k / kRecord + 1)] = rec;
            }
        } else if (status != files::ReadStatus::Missing) {
            return -6;
        }
        for (const RemoteUsnoBStar *s : zoneStars) {
            std::array<unsigned char, kRecord> rec;
            EncodeUsnoBRecord(*s, rec.data());
            if (records.emplace(s->number, rec).second)
                ++added;
        }
        std::vector<std::array<unsigned char, kRecord>> sorted;
        sorted.reserve(records.size());
        for (const auto &[n, rec] : records)
            sorted.push_back(rec);
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return std::uint32_t(get32(a.data())) < std::uint32_t(get32(b.data()));
        });
        // The accelerator: per quarter hour of right ascension its first record and count.
        std::string acc;
        std::size_t at = 0;
        for (int q = 0; q < 96; ++q) {
            const std::uint32_t end = std::uint32_t(std::lround((q + 1) * 3.75 * kUnitsPerDegree));
            std::size_t n = 0;
            while (at + n < sorted.size() && (q == 95 || std::uint32_t(get32(sorted[at + n].data())) < end))
                ++n;
            char line[64];
            std::snprintf(line, sizeof line, "%5.2f %zu %zu\r\n", q * 0.25, at + 1, n);
            acc += line;
            at += n;
        }
        if (!writeReplacing(base + ".cat", sorted.data(), sorted.size() * kRecord)
            || !writeReplacing(base + ".acc", acc.data(), acc.size())) {
            ForgetPublishedCatalogues();
            return -6;
        }
    }
    // The zones replaced: what the chart keeps open of the cache (a descriptor of an old zone
    // file, its old accelerator) would show the old stars and fail on the new ones.
    if (!byZone.empty())
        ForgetPublishedCatalogues();
    return 0;
}

} // namespace vur
