/*
 * Finds and reads stars in catalogues split into one file per declination zone, with a layout
 * table describing how each catalogue differs. open() must come first: it settles the folder of
 * the zone files and, if there is one, the index. A field read picks the zones of the band,
 * narrows each to a run of records through the index or by bisection, and hands raw records inside
 * the limits to a visitor. Look-ups go straight to a record by zone and number, while running
 * numbers over all zones use cumulative counts built on first need. The UCAC4 class adds decoding
 * on top of these raw reads.
 */
#include "vur/ucac4.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vur::catalog {

namespace {

constexpr double MasPerDegree = 3.6e6;
constexpr double BinWidth = 0.25;        // degrees of right ascension (UCAC4 index)
constexpr std::uint64_t RecordsPerRead = 4096;

// An empty folder gives the bare name, which is then relative to the current directory, and a
// trailing slash is not doubled.
std::string join(const std::string &folder, const char *name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

// Magnitudes, epochs and proper motions stay in the catalogue's integer units here, unlike in the
// UCAC2 and UCAC3 decoders; only the place is converted to degrees. Zone and number are left for
// the caller to set.
void decodeUcac4(const unsigned char *p, Ucac4Star &s)
{
    s.ra = double(le32(p)) / MasPerDegree;
    s.dec = double(le32(p + 4)) / MasPerDegree - 90.0;
    s.modelMmag = le16(p + 8);
    s.apertureMmag = le16(p + 10);
    s.magnitudeErrorCmag = p[12];
    s.objectType = p[13];
    // Flag and type share one byte as decimal digits: 31 gives flag 3 and type 1.
    s.doubleStarFlag = p[14] / 10;
    s.doubleStarType = p[14] % 10;
    // Sigmas are stored less 128 in signed bytes.
    s.raError = int(std::int8_t(p[15])) + 128;
    s.decError = int(std::int8_t(p[16])) + 128;
    s.imagesTotal = p[17];
    s.imagesUsed = p[18];
    s.cataloguesUsed = p[19];
    s.epochRa = leu16(p + 20);
    s.epochDec = leu16(p + 22);
    s.pmRa = le16(p + 24);
    s.pmDec = le16(p + 26);
    // With the same offset as the position sigmas, a stored -128 means 0 and 127 means 255.
    s.pmRaError = int(std::int8_t(p[28])) + 128;
    s.pmDecError = int(std::int8_t(p[29])) + 128;
    s.twoMassId = leu32(p + 30);
    s.j = le16(p + 34);
    s.h = le16(p + 36);
    s.k = le16(p + 38);
    for (int i = 0; i < 3; ++i) {
        s.twoMassQuality[i] = p[40 + i];
        s.twoMassErrors[i] = p[43 + i];
    }
    for (int i = 0; i < 5; ++i) {
        s.apass[i] = le16(p + 46 + 2 * i);
        s.apassErrors[i] = p[56 + i];
    }
    s.yaleFlags = p[61];
    s.catalogueFlags = le32(p + 62);
    s.ledaFlag = p[66];
    s.twoMassExtendedFlag = p[67];
    s.uniqueNumber = le32(p + 68);
    s.ucac2Zone = leu16(p + 72);
    s.ucac2Number = le32(p + 74);
}

const ZoneLayout Ucac4Layout{900, 0.2, Ucac4RecordSize, true, "u4b", "u4index.unf", "u4i"};
const ZoneLayout Ucac3Layout{360, 0.5, 84, true, "", "u3index.unf", ""};
// The 288 zones of 0.5 degree reach from the south pole to declination +54. The null index name
// makes open() look for no index, so readZone bisects on right ascension.
const ZoneLayout Ucac2Layout{288, 0.5, 44, false, "", nullptr, nullptr};

void recordPlace(const ZoneLayout &layout, const unsigned char *p, double &ra, double &dec)
{
    ra = double(le32(p)) / MasPerDegree;
    dec = double(le32(p + 4)) / MasPerDegree - (layout.southPoleDistance ? 90.0 : 0.0);
}

bool ZonedCatalogue::open(const std::string &folder)
{
    // The counts belong to the previous folder; emptying them makes countZones() build them again
    // for the new one.
    m_before.clear();
    m_folder = folder;
    m_zoneFolder.clear();
    m_indexPath.clear();
    // A copy may hold only some zones: a folder with any zone file is accepted (a few
    // hundred file tests, once per folder).
    std::vector<std::string> candidates{folder};
    if (m_layout.subfolder && *m_layout.subfolder)
        candidates.push_back(join(folder, m_layout.subfolder));
    for (const std::string &candidate : candidates) {
        // The scan ends at the first zone file found, and an empty file counts too, as its size is
        // 0. The given folder is tried before the subfolder, so it wins when both hold zones.
        for (int z = 1; z <= m_layout.zones && m_zoneFolder.empty(); ++z) {
            char name[16];
            std::snprintf(name, sizeof name, "z%03d", z);
            if (m_files.size(join(candidate, name)) >= 0)
                m_zoneFolder = candidate;
        }
        if (!m_zoneFolder.empty())
            break;
    }
    // The index is optional and does not affect the result. It holds two tables of 4-byte values,
    // one per zone and bin, so a file of another size is passed over and readZone falls back to
    // bisection.
    if (m_layout.indexName) {
        const std::int64_t indexBytes = std::int64_t(m_layout.zones) * RaBins * 4 * 2;
        for (const std::string &candidate : {join(folder, m_layout.indexName),
                                             join(join(folder, m_layout.indexSubfolder), m_layout.indexName)})
            if (m_files.size(candidate) == indexBytes) {
                m_indexPath = candidate;
                break;
            }
    }
    return !m_zoneFolder.empty();
}

std::string ZonedCatalogue::zonePath(int zone) const
{
    char name[16];
    std::snprintf(name, sizeof name, "z%03d", zone);
    return join(m_zoneFolder, name);
}

bool ZonedCatalogue::parseIdentifier(const std::string &text, int &zone, int &number) const
{
    // The zone is the first three characters and the number the last six, so "123-004567" gives
    // 123 and 4567. Nine characters is the least at which the two parts do not overlap. The
    // outputs may be changed even when the result is false.
    if (text.size() < 9)
        return false;
    auto digits = [](const std::string &s, int &out) {
        out = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    return digits(text.substr(0, 3), zone) && digits(text.substr(text.size() - 6), number) &&
           zone >= 1 && zone <= m_layout.zones && number >= 1;
}

std::int16_t ZonedCatalogue::lookUpRaw(int zone, int number, unsigned char *record)
{
    // Numbers count from 1 within a zone, so star n is record n - 1. A missing zone file or a
    // number past its end means no such star, while a size that is not a whole number of records
    // is a data error. The caller's buffer must hold one full record.
    if (zone < 1 || zone > m_layout.zones || number < 1)
        return m_errors.notFound;
    const std::string path = zonePath(zone);
    const std::int64_t size = m_files.size(path);
    const auto rs = std::int64_t(m_layout.recordSize);
    if (size < 0)
        return m_errors.notFound;
    if (size % rs != 0)
        return m_errors.dataRead;
    if (std::int64_t(number) > size / rs)
        return m_errors.notFound;
    if (!m_files.read(path, std::uint64_t(number - 1) * m_layout.recordSize, record, m_layout.recordSize))
        return m_errors.dataRead;
    return 0;
}

bool ZonedCatalogue::countZones()
{
    // The counts are built once per folder. A last entry of -1 marks a failed count, so later
    // calls fail at once without testing the files again.
    if (!m_before.empty())
        return m_before.back() >= 0;
    m_before.assign(std::size_t(m_layout.zones) + 1, 0);
    const auto rs = std::int64_t(m_layout.recordSize);
    for (int z = 1; z <= m_layout.zones; ++z) {
        const std::int64_t size = m_files.size(zonePath(z));
        if (size > 0 && size % rs != 0) {
            m_before.back() = -1;
            return false;
        }
        // Entry z holds the number of records in zones 1 to z, and a missing zone adds nothing.
        // With 3 records in zone 1, none in zone 2 and 5 in zone 3, the entries begin 0, 3, 3, 8.
        m_before[std::size_t(z)] = m_before[std::size_t(z - 1)] + (size > 0 ? size / rs : 0);
    }
    return true;
}

std::int64_t ZonedCatalogue::recordsBefore(int zone)
{
    if (zone < 1 || zone > m_layout.zones || !countZones())
        return -1;
    return m_before[std::size_t(zone - 1)];
}

bool ZonedCatalogue::locateNumber(std::int64_t number, int &zone, int &running)
{
    if (number < 1 || !countZones() || number > m_before.back())
        return false;
    // The first zone whose cumulative count reaches the number.
    const auto it = std::lower_bound(m_before.begin() + 1, m_before.end(), number);
    // With counts 0, 3, 3, 8, number 4 first fits at entry 3, giving zone 3 and running number 1;
    // the empty zone 2 is skipped because its count is still 3.
    zone = int(it - m_before.begin());
    running = int(number - m_before[std::size_t(zone - 1)]);
    return true;
}

bool ZonedCatalogue::lowerBound(const std::string &path, std::uint64_t count, std::int64_t raMas,
                                std::uint64_t &at)
{
    return lowerBoundRecords(m_files, path, count, m_layout.recordSize, raMas, at);
}

std::int16_t ZonedCatalogue::readRecords(const std::string &path, int zone, std::uint64_t first,
                                         std::uint64_t count, double raMin, double raMax, double decMin,
                                         double decMax, const RawVisit &visit)
{
    const std::size_t rs = m_layout.recordSize;
    if (count == 0)
        return 0;
    // When the file layer can show the run in memory, the records are visited in place; a null
    // view leads to the buffered reads below, which apply the same filter and numbering.
    if (const unsigned char *run = m_files.view(path, first * rs, std::size_t(count * rs))) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const unsigned char *p = run + i * rs;
            double ra, dec;
            recordPlace(m_layout, p, ra, dec);
            if (ra < raMin || ra > raMax || dec < decMin || dec > decMax)
                continue;
            visit(p, zone, int(first + i + 1));
        }
        return 0;
    }
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t n = std::min(RecordsPerRead, count - done);
        // The buffer is a member, reused for each batch and each call. The visitor must therefore
        // not keep the record pointer, nor start another read on this object while it runs.
        m_buffer.resize(std::size_t(n) * rs);
        if (!m_files.read(path, (first + done) * rs, m_buffer.data(), m_buffer.size()))
            return m_errors.dataRead;
        for (std::uint64_t i = 0; i < n; ++i) {
            const unsigned char *p = m_buffer.data() + i * rs;
            double ra, dec;
            recordPlace(m_layout, p, ra, dec);
            if (ra < raMin || ra > raMax || dec < decMin || dec > decMax)
                continue;
            // The number passed on is the record's place in the zone file counted from 1, the same
            // number lookUpRaw takes.
            visit(p, zone, int(first + done + i + 1));
        }
        done += n;
    }
    return 0;
}

std::int16_t ZonedCatalogue::readZone(int zone, double raMin, double raMax, double decMin, double decMax,
                                      const RawVisit &visit)
{
    const std::string path = zonePath(zone);
    const std::int64_t size = m_files.size(path);
    if (size < 0)
        return 0;  // a partial copy: the zone is simply not there
    if (size % std::int64_t(m_layout.recordSize) != 0)
        return m_errors.dataRead;
    const std::uint64_t count = std::uint64_t(size) / m_layout.recordSize;
    std::uint64_t first = 0, last = count;
    if (!m_indexPath.empty()) {
        // The bins touched by the interval are read whole: 10.1 to 10.6 degrees covers bins 40 to
        // 42. Clamping keeps an end beyond the table in its first or last bin.
        const int b0 = std::clamp(int(std::floor(raMin / BinWidth)), 0, RaBins - 1);
        const int b1 = std::clamp(int(std::floor(raMax / BinWidth)), 0, RaBins - 1);
        // Each zone has a row of RaBins values. The first table gives the records before each bin,
        // and the second, starting at nnBase, the records in it, so one zone needs two short
        // reads.
        const std::uint64_t row = std::uint64_t(zone - 1) * RaBins * 4;
        const std::uint64_t nnBase = std::uint64_t(RaBins) * std::uint64_t(m_layout.zones) * 4;
        const std::size_t bins = std::size_t(b1 - b0 + 1);
        std::vector<unsigned char> n0(bins * 4), nn(bins * 4);
        if (!m_files.read(m_indexPath, row + std::uint64_t(b0) * 4, n0.data(), n0.size()) ||
            !m_files.read(m_indexPath, nnBase + row + std::uint64_t(b0) * 4, nn.data(), nn.size()))
            return m_errors.indexRead;
        // Every bin of the interval must lie inside the zone file, in order.
        const std::int64_t s = le32(n0.data());
        std::int64_t e = s;
        for (std::size_t b = 0; b < bins; ++b) {
            const std::int64_t start = le32(n0.data() + 4 * b), n = le32(nn.data() + 4 * b);
            if (start < e || n < 0 || std::uint64_t(start + n) > count)
                return m_errors.indexRead;
            e = start + n;
        }
        // A negative start can pass the sum test above when its count is large enough. Testing the
        // first start is enough, since no later one lies below it.
        if (s < 0)
            return m_errors.indexRead;
        first = std::uint64_t(s);
        last = std::uint64_t(e);
    } else {
        // Bisection works in whole mas and its upper bound is exclusive, hence the added 1: for
        // 0.25 degree hi is 900,001, so a star at exactly 900,000 is included.
        const auto lo = std::int64_t(std::floor(raMin * MasPerDegree));
        const auto hi = std::int64_t(std::floor(raMax * MasPerDegree)) + 1;
        if (!lowerBound(path, count, lo, first) || !lowerBound(path, count, hi, last))
            return m_errors.dataRead;
        // An inverted interval becomes an empty one; the unsigned subtraction below would
        // otherwise wrap to a huge count.
        if (last < first)
            last = first;
    }
    // The run may hold stars outside the limits, as bins are a quarter of a degree wide and a zone
    // may exceed the band, so readRecords tests each place again.
    return readRecords(path, zone, first, last - first, raMin, raMax, decMin, decMax, visit);
}

std::int16_t ZonedCatalogue::readRaw(double decMin, double decMax, double raMin, double raMax,
                                     const RawVisit &visit)
{
    // The negated comparison also turns away NaN declinations; such a request counts as an empty
    // field, not an error.
    if (!(decMin <= decMax) || !std::isfinite(raMin) || !std::isfinite(raMax))
        return 0;
    const double h = m_layout.zoneHeight;
    // With zones of 0.2 degree, declination -89.7 gives 0.3 / 0.2 = 1.5 and so zone 2. The clamp
    // puts +90 in the last zone, and also moves a band wholly outside the covered zones to the
    // nearest one, where the place test drops its stars.
    const int z0 = std::clamp(int(std::floor((decMin + 90.0) / h)) + 1, 1, m_layout.zones);
    const int z1 = std::clamp(int(std::floor((decMax + 90.0) / h)) + 1, 1, m_layout.zones);
    return readZonesAcrossRa(z0, z1, raMin, raMax, [&](int z, double from, double to) {
        return readZone(z, from, to, decMin, decMax, visit);
    });
}

bool Ucac4Catalogue::parseIdentifier(const std::string &text, int &zone, int &number)
{
    // Parsing needs only the zone count of the layout; the file layer merely satisfies the
    // constructor and no file is touched.
    static SystemFileLayer unused;
    return ZonedCatalogue(unused, Ucac4Layout).parseIdentifier(text, zone, number);
}

std::int16_t Ucac4Catalogue::lookUp(int zone, int number, Ucac4Star &star)
{
    unsigned char record[Ucac4RecordSize];
    // The star is written only after a successful read, so on an error the caller's value stays as
    // it was.
    const std::int16_t e = m_zones.lookUpRaw(zone, number, record);
    if (e != 0)
        return e;
    decodeUcac4(record, star);
    star.zone = zone;
    star.number = number;
    return 0;
}

std::int16_t Ucac4Catalogue::readField(double decMin, double decMax, double raMin, double raMax,
                                       const std::function<void(const Ucac4Star &)> &visit)
{
    // One star object serves the whole read and is overwritten by the next record, so a visitor
    // that needs it later must copy it.
    Ucac4Star star;
    return m_zones.readRaw(decMin, decMax, raMin, raMax, [&](const unsigned char *p, int zone, int number) {
        decodeUcac4(p, star);
        star.zone = zone;
        star.number = number;
        visit(star);
    });
}

} // namespace vur::catalog
