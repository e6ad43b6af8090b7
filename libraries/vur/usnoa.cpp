#include "vur/usnoa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vur::catalog {

namespace {

constexpr int Quarters = 96;
constexpr std::uint64_t RecordsPerRead = 32768;  // 384 KB a read
constexpr std::int64_t MaxAcceleratorBytes = 16384;
constexpr std::size_t MaxSubfolders = 256;

std::string join(const std::string &folder, const std::string &name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isZone(int zone) { return zone >= 0 && zone <= 1725 && zone % UsnoAZoneStep == 0; }

} // namespace

std::uint32_t be32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

void decodeUsnoA(const unsigned char *p, UsnoAStar &s)
{
    s.ra = double(be32(p)) / UsnoAUnitsPerDegree;
    s.dec = double(be32(p + 4)) / UsnoAUnitsPerDegree - 90.0;
    const auto word = std::int32_t(be32(p + 8));
    s.matched = word < 0;
    const std::int64_t a = word < 0 ? -std::int64_t(word) : std::int64_t(word);
    const int red = int(a % 1000), blue = int(a / 1000 % 1000);
    s.red = red > 300 ? -1000.0f : scaledValue(red, 10.0);
    s.blue = blue > 300 ? -1000.0f : scaledValue(blue, 10.0);
    s.field = int(a / 1000000 % 1000);
    s.doubtfulMagnitude = a / 1000000000 % 10 != 0;
}

int UsnoADisc(int zone)
{
    // The discs of the eleven-disc set, zone by zone from 0000 to 1725 (the sizes of the
    // zones decided the order: the discs are filled, not sorted).
    static constexpr std::int8_t Discs[UsnoAZones] = {1, 1, 9, 7, 5, 4, 3, 2, 1, 6, 7, 10,
                                                      9, 8, 8, 11, 10, 11, 6, 4, 2, 3, 3, 2};
    return isZone(zone) ? Discs[zone / UsnoAZoneStep] : 0;
}

void setUsnoADesignation(char *d, int zone, std::int32_t number)
{
    std::memset(d, 0, 24);
    if (!isZone(zone) || number < 0 || number > 99999999) {
        std::snprintf(d, 24, "%04d-%08d", zone, int(number));
        return;
    }
    for (int i = 3; i >= 0; --i, zone /= 10)
        d[i] = char('0' + zone % 10);
    d[4] = '-';
    for (int i = 12; i >= 5; --i, number /= 10)
        d[i] = char('0' + number % 10);
}

UsnoACatalogue::UsnoACatalogue(FileLayer &files, std::vector<std::string> folders) : m_files(files)
{
    for (std::string &f : folders)
        if (!f.empty())
            m_folders.push_back(std::move(f));
}

const std::vector<std::string> &UsnoACatalogue::places()
{
    if (m_placesListed)
        return m_places;
    m_placesListed = true;
    namespace fs = std::filesystem;
    for (const std::string &folder : m_folders) {
        m_places.push_back(folder);
        // One sub-folder per disc copied: their names say nothing of the zones they hold.
        std::vector<std::string> subs;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end && subs.size() < MaxSubfolders;
             it.increment(ec)) {
            std::error_code dirError;
            if (it->is_directory(dirError) && !dirError)
                subs.push_back(it->path().string());
        }
        std::sort(subs.begin(), subs.end());
        m_places.insert(m_places.end(), subs.begin(), subs.end());
    }
    return m_places;
}

bool UsnoACatalogue::find(int zone, Files &files)
{
    if (!isZone(zone))
        return false;
    char lower[16], upper[16];
    std::snprintf(lower, sizeof lower, "zone%04d.", zone);
    std::snprintf(upper, sizeof upper, "ZONE%04d.", zone);
    std::string standing;  // the first name taken by something that is not a file
    for (const std::string &place : places()) {
        for (const char *base : {lower, upper}) {
            const bool up = base == upper;
            const std::string cat = join(place, std::string(base) + (up ? "CAT" : "cat"));
            if (m_files.size(cat) < 0) {
                if (standing.empty() && m_files.present(cat))
                    standing = cat;
                continue;
            }
            files.cat = cat;
            files.unreadable = false;
            // The accelerator in the case of its zone file, else in the other.
            files.acc = join(place, std::string(base) + (up ? "ACC" : "acc"));
            if (m_files.size(files.acc) < 0) {
                const std::string other = join(place, std::string(up ? lower : upper) + (up ? "acc" : "ACC"));
                if (m_files.size(other) >= 0)
                    files.acc = other;
            }
            return true;
        }
    }
    // The zone's name taken by a folder or a FIFO: the disc is in place but its file cannot
    // be read; no other disc would hold it.
    if (!standing.empty()) {
        files = Files{standing, {}, true};
        return true;
    }
    return false;
}

bool UsnoACatalogue::anyZone()
{
    Files f;
    for (int z = 0; z < UsnoAZones; ++z)
        if (find(z * UsnoAZoneStep, f) && !f.unreadable)
            return true;
    return false;
}

std::string UsnoACatalogue::zoneFile(int zone)
{
    Files f;
    return find(zone, f) && !f.unreadable ? f.cat : std::string();
}

bool UsnoACatalogue::quarters(const std::string &acc, std::uint64_t count, std::uint64_t first[96],
                              std::uint64_t end[96])
{
    const std::int64_t size = m_files.size(acc);
    if (size <= 0 || size > MaxAcceleratorBytes)
        return false;
    std::string text(std::size_t(size), '\0');
    if (!m_files.read(acc, 0, text.data(), text.size()))
        return false;
    // 96 lines "hours first count", each quarter after the one before it, the last ending
    // with the zone file.
    const char *p = text.c_str();
    std::uint64_t expected = 1;
    for (int q = 0; q < Quarters; ++q) {
        char *stop = nullptr;
        const double hours = std::strtod(p, &stop);
        if (stop == p || !(std::fabs(hours - q * 0.25) <= 0.01))
            return false;
        p = stop;
        const long long s = std::strtoll(p, &stop, 10);
        if (stop == p)
            return false;
        p = stop;
        const long long n = std::strtoll(p, &stop, 10);
        if (stop == p || s < 1 || n < 0 || std::uint64_t(s) != expected || std::uint64_t(s - 1) > count ||
            std::uint64_t(n) > count - std::uint64_t(s - 1))
            return false;
        p = stop;
        first[q] = std::uint64_t(s - 1);
        end[q] = first[q] + std::uint64_t(n);
        expected = std::uint64_t(s + n);
    }
    return expected - 1 == count;
}

bool UsnoACatalogue::lowerBound(const std::string &cat, std::uint64_t lo, std::uint64_t hi, std::uint32_t key,
                                std::uint64_t &at)
{
    unsigned char word[4];
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (!m_files.read(cat, mid * UsnoARecordSize, word, 4))
            return false;
        if (be32(word) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    at = lo;
    return true;
}

std::int16_t UsnoACatalogue::readZone(int zone, const Files &f, double raMin, double raMax, const RunVisit &visit,
                                      std::string &detail)
{
    const std::int64_t size = m_files.size(f.cat);
    if (size < 0 || size % std::int64_t(UsnoARecordSize) != 0) {
        detail = f.cat;
        return UsnoAError::CannotAccess;
    }
    const std::uint64_t count = std::uint64_t(size) / UsnoARecordSize;
    std::int16_t result = 0;
    // The quarters of the interval, else the whole zone (no accelerator, or a damaged one:
    // said, and the zone read all the same).
    std::uint64_t lo = 0, hi = count;
    std::uint64_t first[Quarters], end[Quarters];
    if (m_files.size(f.acc) >= 0) {
        if (quarters(f.acc, count, first, end)) {
            const int q0 = std::clamp(int(std::floor(raMin / 3.75)), 0, Quarters - 1);
            const int q1 = std::clamp(int(std::floor(raMax / 3.75)), 0, Quarters - 1);
            lo = first[q0];
            hi = std::max(lo, end[q1]);
        } else {
            detail = f.acc;
            result = UsnoAError::CannotAccess;
        }
    }
    // Then the right ascensions themselves, by bisection.
    const auto keyLo = std::uint32_t(std::clamp(std::floor(raMin * UsnoAUnitsPerDegree), 0.0, 4294967295.0));
    const double top = std::floor(raMax * UsnoAUnitsPerDegree) + 1.0;
    std::uint64_t from = lo, to = hi;
    if (!lowerBound(f.cat, lo, hi, keyLo, from) ||
        (top <= 4294967295.0 && !lowerBound(f.cat, from, hi, std::uint32_t(top), to))) {
        detail = f.cat;
        return UsnoAError::CannotAccess;
    }
    for (std::uint64_t done = from; done < to;) {
        const std::uint64_t n = std::min(RecordsPerRead, to - done);
        m_buffer.resize(std::size_t(n) * UsnoARecordSize);
        if (!m_files.read(f.cat, done * UsnoARecordSize, m_buffer.data(), m_buffer.size())) {
            detail = f.cat;
            return UsnoAError::CannotAccess;
        }
        visit(m_buffer.data(), std::size_t(n), zone, std::int32_t(done + 1));
        done += n;
    }
    return result;
}

std::int16_t UsnoACatalogue::readRaw(double decMin, double decMax, double raMin, double raMax, const RunVisit &visit,
                                     std::vector<int> &missing, std::string &detail)
{
    missing.clear();
    if (!(decMin <= decMax) || !std::isfinite(raMin) || !std::isfinite(raMax))
        return 0;
    raMin = std::clamp(raMin, 0.0, 360.0);
    raMax = std::clamp(raMax, 0.0, 360.0);
    const int i0 = std::clamp(int(std::floor((decMin + 90.0) / 7.5)), 0, UsnoAZones - 1);
    const int i1 = std::clamp(int(std::floor((decMax + 90.0) / 7.5)), 0, UsnoAZones - 1);
    std::int16_t first = 0;
    for (int i = i0; i <= i1; ++i) {
        const int zone = i * UsnoAZoneStep;
        Files f;
        if (!find(zone, f)) {
            missing.push_back(zone);
            continue;
        }
        std::string why;
        std::int16_t e = 0;
        if (f.unreadable) {
            e = UsnoAError::CannotAccess;
            why = f.cat;
        } else if (raMin <= raMax) {
            e = readZone(zone, f, raMin, raMax, visit, why);
        } else {
            e = readZone(zone, f, raMin, 360.0, visit, why);
            std::string second;
            const std::int16_t e2 = readZone(zone, f, 0.0, raMax, visit, second);
            if (e == 0 && e2 != 0) {
                e = e2;
                why = second;
            }
        }
        if (e != 0 && first == 0) {
            first = e;
            detail = why;
        }
    }
    return first;
}

} // namespace vur::catalog
