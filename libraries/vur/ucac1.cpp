/*
 * Reads stars from a single file of fixed-size records that is ordered both by catalogue number
 * and by zone and right ascension. open() must succeed first, because it sets the path and record
 * count that the other reads rely on. A field read turns the declination band into zones, bisects
 * each zone for the ends of the right-ascension interval, then decodes the records between them
 * and passes on those inside the limits. A look-up by number tries the record at that number's
 * place and bisects on the number if another star is there.
 */
#include "vur/ucac1.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vur::catalog {

namespace {

constexpr double MasPerDegree = 3.6e6;
constexpr std::int64_t ZoneMas = 1800000;  // 0.5 degree
constexpr std::uint64_t RecordsPerRead = 4096;

} // namespace

int ucac1Zone(std::int64_t spd)
{
    // The north pole, 648,000,000 mas, divides to 360 and would give zone 361, so the minimum
    // keeps it in zone 360. Lower edges belong to their zone: 1,799,999 mas is zone 1 and
    // 1,800,000 is zone 2.
    if (spd < 0 || spd > 180 * std::int64_t(MasPerDegree))
        return 0;
    return int(std::min<std::int64_t>(spd / ZoneMas + 1, Ucac1Zones));
}

void decodeUcac1(const unsigned char *p, Ucac1Star &s)
{
    s.ra = double(le32(p)) / MasPerDegree;
    s.dec = double(le32(p + 4)) / MasPerDegree - 90.0;
    const int m = le16(p + 8);
    s.magnitude = m > 0 && m < 2000 ? scaledValue(m, 100.0) : 20.0f;
    s.raError = le16(p + 10);
    s.decError = le16(p + 12);
    s.observations = p[14];
    s.positions = p[15];
    // The base year is added in thousandths before scaling: a stored 1500 gives 1998500, hence
    // 1998.5.
    s.epoch = scaledValue(1997000 + le16(p + 16), 1000.0);
    s.pmRa = scaledValue(le32(p + 20), 10.0);
    s.pmDec = scaledValue(le32(p + 24), 10.0);
    s.pmRaError = scaledValue(le16(p + 28), 10.0);
    s.pmDecError = scaledValue(le16(p + 30), 10.0);
    s.number = le32(p + 32);
}

bool Ucac1Catalogue::open(const std::string &path)
{
    m_path.clear();
    m_count = 0;
    const std::int64_t size = m_files.size(path);
    // Path and count are already cleared here, so a failed open leaves the object closed and later
    // reads return CannotAccess.
    if (size <= 0 || size % std::int64_t(Ucac1RecordSize) != 0)
        return false;
    m_path = path;
    m_count = std::uint64_t(size) / Ucac1RecordSize;
    return true;
}

// The sort key of the file: zone, then right ascension.
bool Ucac1Catalogue::keyAt(std::uint64_t index, std::uint64_t &key)
{
    unsigned char head[8];
    if (!m_files.read(m_path, index * Ucac1RecordSize, head, sizeof head))
        return false;
    // The clamp keeps right ascension within the low 32 bits; a negative value would otherwise
    // spill into the zone held above them.
    const std::int64_t ra = std::clamp<std::int64_t>(le32(head), 0, 0xFFFFFFFF);
    key = std::uint64_t(ucac1Zone(le32(head + 4))) << 32 | std::uint64_t(ra);
    return true;
}

bool Ucac1Catalogue::lowerBound(std::uint64_t key, std::uint64_t &at)
{
    // Records before lo have smaller keys and those from hi on do not, so the result is m_count
    // when every key is smaller.
    std::uint64_t lo = 0, hi = m_count;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        std::uint64_t k = 0;
        if (!keyAt(mid, k))
            return false;
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    at = lo;
    return true;
}

std::int16_t Ucac1Catalogue::readZone(int zone, double raMin, double raMax, double decMin, double decMax,
                                      const std::function<void(const Ucac1Star &)> &visit)
{
    const std::uint64_t base = std::uint64_t(zone) << 32;
    const auto lo = std::uint64_t(std::max(0.0, std::floor(raMin * MasPerDegree)));
    // One mas is added because the second bound is exclusive: for 10 degrees hi is 36,000,001, and
    // a star at exactly 36,000,000 is still read.
    const auto hi = std::uint64_t(std::max(0.0, std::floor(raMax * MasPerDegree))) + 1;
    std::uint64_t first = 0, last = 0;
    if (!lowerBound(base | lo, first) || !lowerBound(base | hi, last))
        return Ucac1Error::CannotAccess;
    std::vector<unsigned char> buffer;
    Ucac1Star s;
    for (std::uint64_t at = first; at < last;) {
        const std::uint64_t n = std::min(RecordsPerRead, last - at);
        buffer.resize(std::size_t(n) * Ucac1RecordSize);
        if (!m_files.read(m_path, at * Ucac1RecordSize, buffer.data(), buffer.size()))
            return Ucac1Error::CannotAccess;
        for (std::uint64_t i = 0; i < n; ++i) {
            decodeUcac1(buffer.data() + i * Ucac1RecordSize, s);
            // The key narrows only zone and whole mas, so the exact limits, declination above all,
            // are applied here.
            if (s.ra >= raMin && s.ra <= raMax && s.dec >= decMin && s.dec <= decMax)
                visit(s);
        }
        at += n;
    }
    return 0;
}

std::int16_t Ucac1Catalogue::readField(double decMin, double decMax, double raMin, double raMax,
                                       const std::function<void(const Ucac1Star &)> &visit)
{
    if (m_path.empty())
        return Ucac1Error::CannotAccess;
    // The negated comparison also rejects a NaN declination.
    if (!(decMin <= decMax) || !std::isfinite(raMin) || !std::isfinite(raMax))
        return 0;
    const auto zoneOf = [](double dec) {
        return std::clamp(int(std::floor((dec + 90.0) * 2.0)) + 1, 1, Ucac1Zones);
    };
    return readZonesAcrossRa(zoneOf(decMin), zoneOf(decMax), raMin, raMax, [&](int z, double from, double to) {
        return readZone(z, from, to, decMin, decMax, visit);
    });
}

std::int16_t Ucac1Catalogue::lookUp(std::int32_t number, Ucac1Star &star)
{
    if (m_path.empty() || number < 1)
        return Ucac1Error::CannotAccess;
    unsigned char record[Ucac1RecordSize];
    // A complete file holds star n as its record n; a partial one is bisected.
    std::uint64_t at = std::uint64_t(number - 1);
    bool placed = false;
    if (at < m_count) {
        if (!m_files.read(m_path, at * Ucac1RecordSize, record, sizeof record))
            return Ucac1Error::CannotAccess;
        placed = le32(record + 32) == number;
    }
    if (!placed) {
        std::uint64_t lo = 0, hi = m_count;
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            unsigned char word[4];
            if (!m_files.read(m_path, mid * Ucac1RecordSize + 32, word, 4))
                return Ucac1Error::CannotAccess;
            if (le32(word) < number)
                lo = mid + 1;
            else
                hi = mid;
        }
        // The range test must come first, since lo equals m_count when all numbers are smaller and
        // there is then no record to read.
        if (lo >= m_count || !m_files.read(m_path, lo * Ucac1RecordSize, record, sizeof record) ||
            le32(record + 32) != number)
            return Ucac1Error::CannotAccess;
    }
    decodeUcac1(record, star);
    return 0;
}

} // namespace vur::catalog
