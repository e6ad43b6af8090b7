/*
 * Finds and reads the star records of a catalogue cut into zone files, and decodes them into star
 * structures. A catalogue has to be opened first, because that settles the folder, the file layout
 * and the record size that the later path and offset calculations share. A field search turns
 * declinations into zones, narrows each zone to a run of records through its accelerator or by
 * bisection, and hands the raw records that pass the exact test to a visitor. Decoding is a
 * separate step on the raw bytes, so the search itself needs only the two position words.
 */
#include "vur/acczones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vur::catalog {

namespace {

// Bounds the memory of a buffered read: with 88-byte records one read is at most 4096 * 88 =
// 360,448 bytes.
constexpr std::uint64_t RecordsPerRead = 4096;
constexpr std::int64_t MaxAcceleratorBytes = 16384;

std::string join(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

// USNO-B leaves shortRecordSize at 0, which makes chooseEdition keep the 80-byte size without
// looking at any file.
const AccZoneLayout UsnoBLayout{'b', 80, 360000.0};
const AccZoneLayout NomadLayout{'m', 88, 3600000.0, NomadShortRecordSize};
// The values follow the field order of AccZoneErrors: cannotAccess, dataRead, accelerator,
// notFound, badIdentifier. USNO-B reports a bad identifier as not found.
const AccZoneErrors UsnoBErrors{UsnoBError::CannotAccess, UsnoBError::DataRead, UsnoBError::Locate,
                                UsnoBError::NotFound, UsnoBError::NotFound};
// A damaged zone file and a damaged accelerator give the same NOMAD code, so a caller cannot tell
// them apart by it.
const AccZoneErrors NomadErrors{NomadError::CannotAccess, NomadError::IndexRead, NomadError::IndexRead,
                                NomadError::NotFound, NomadError::BadIdentifier};

// Zone 1234 of USNO-B gives "123/b1234.cat" with subfolders and "b1234.cat" without, below
// m_folder.
std::string AccZoneCatalogue::zonePath(int zone, const char *extension) const
{
    char name[32];
    if (m_subfolders)
        std::snprintf(name, sizeof name, "%03d/%c%04d.%s", zone / 10, m_layout.prefix, zone, extension);
    else
        std::snprintf(name, sizeof name, "%c%04d.%s", m_layout.prefix, zone, extension);
    return join(m_folder, name);
}

// Tries the subfolder layout over all zones before the flat one, and stops at the first zone file
// found, even an empty one. A partial copy with a single zone therefore opens. m_folder and
// m_subfolders must be set before chooseEdition, which builds its paths from them.
bool AccZoneCatalogue::open(const std::string &folder)
{
    m_folder = folder;
    m_recordSize = m_layout.recordSize;
    for (const bool sub : {true, false}) {
        m_subfolders = sub;
        for (int z = 0; z < Zones; ++z)
            if (m_files.size(zonePath(z, "cat")) >= 0) {
                chooseEdition(z);
                return true;
            }
    }
    return false;
}

// Sets m_recordSize for the whole folder from this one zone, so full and short files cannot be
// mixed in a folder.
void AccZoneCatalogue::chooseEdition(int zone)
{
    m_recordSize = m_layout.recordSize;
    const std::size_t full = m_layout.recordSize, brief = m_layout.shortRecordSize;
    if (brief == 0)
        return;
    const std::int64_t size = m_files.size(zonePath(zone, "cat"));
    if (size <= 0)
        return;
    // The accelerator's records: its last quarter's first record and count.
    std::uint64_t first = 0, last = 0;
    bool damaged = false;
    // The real record count depends on the record size still being sought, so a huge limit stands
    // in for it and only the accelerator's own consistency is tested. The quarters follow each
    // other without gaps from record 1, so the end of the last one is the total. With a total of
    // 1000, a file of 32,000 bytes is short and one of 88,000 is full.
    if (quarterRange(zone, ~std::uint64_t(0) / 2, 0, Quarters - 1, first, last, damaged) && last > 0) {
        if (std::uint64_t(size) == last * brief)
            m_recordSize = brief;
        return;
    }
    // Reached when the accelerator is absent, damaged or counts no records. 3200 bytes leave 32
    // over when divided by 88 but are exactly 100 short records. A size both divide, such as 352,
    // stays with the full edition.
    if (size % std::int64_t(full) != 0 && size % std::int64_t(brief) == 0)
        m_recordSize = brief;
}

// The second word counts from the south pole: 44,442,000 in USNO-B units is 123.45 degrees, hence
// declination 33.45.
void AccZoneCatalogue::place(const unsigned char *p, double &ra, double &dec) const
{
    ra = double(le32(p)) / m_layout.unitsPerDegree;
    dec = double(le32(p + 4)) / m_layout.unitsPerDegree - 90.0;
}

bool AccZoneCatalogue::parseIdentifier(const std::string &text, int &zone, int &number)
{
    const auto dash = text.find('-');
    if (dash == std::string::npos)
        return false;
    // Nine digits at most keep atoi within the range of int. A blank or empty part ends up empty
    // and is refused, and so is a sign. The output may already be written when the limit test
    // fails, so zone and number mean something only after a true result.
    auto digits = [](std::string s, int &out, int max) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::atoi(s.c_str());
        return out <= max;
    };
    return digits(text.substr(0, dash), zone, Zones - 1) && digits(text.substr(dash + 1), number, 99999999) &&
           number >= 1;
}

// The caller's buffer must hold recordSize() bytes. Returns 0 on success, otherwise one of the
// catalogue's error codes.
std::int16_t AccZoneCatalogue::lookUpRaw(int zone, int number, unsigned char *record)
{
    if (zone < 0 || zone >= Zones || number < 1)
        return m_errors.notFound;
    const std::string path = zonePath(zone, "cat");
    const std::int64_t size = m_files.size(path);
    const auto rs = std::int64_t(m_recordSize);
    if (size < 0)
        return m_errors.notFound;
    // A size that is not a whole number of records means a truncated file or the wrong record
    // size, so no offset in it can be relied on.
    if (size % rs != 0)
        return m_errors.dataRead;
    if (std::int64_t(number) > size / rs)
        return m_errors.notFound;
    // Numbers start at 1 and offsets at 0: record 56 of 80 bytes starts at byte 4400.
    if (!m_files.read(path, std::uint64_t(number - 1) * m_recordSize, record, m_recordSize))
        return m_errors.dataRead;
    return 0;
}

std::int64_t AccZoneCatalogue::recordCount(int zone)
{
    if (zone < 0 || zone >= Zones)
        return -1;
    const std::int64_t size = m_files.size(zonePath(zone, "cat"));
    if (size < 0)
        return -1;
    return size % std::int64_t(m_recordSize) == 0 ? size / std::int64_t(m_recordSize) : -2;
}

// Gives the records of quarters q0 to q1 as a range from 0, with last excluded. A false result
// leaves first and last untouched; damaged is then set for an unusable accelerator and left alone
// for a missing one, so the caller must start it at false. All 96 lines are checked even when one
// quarter is wanted.
bool AccZoneCatalogue::quarterRange(int zone, std::uint64_t count, int q0, int q1, std::uint64_t &first,
                                    std::uint64_t &last, bool &damaged)
{
    const std::string path = zonePath(zone, "acc");
    const std::int64_t size = m_files.size(path);
    if (size < 0)
        return false;
    if (size == 0 || size > MaxAcceleratorBytes) {
        damaged = true;
        return false;
    }
    std::string text(std::size_t(size), '\0');
    if (!m_files.read(path, 0, text.data(), text.size())) {
        damaged = true;
        return false;
    }
    // 96 lines "hours first count", each quarter after the one before it.
    std::uint64_t starts[Quarters], counts[Quarters];
    const char *p = text.c_str();
    std::uint64_t expected = 1;
    for (int q = 0; q < Quarters; ++q) {
        char *end = nullptr;
        const double hours = std::strtod(p, &end);
        if (end == p || std::fabs(hours - q * 0.25) > 0.01) {
            damaged = true;
            return false;
        }
        p = end;
        const long long s = std::strtoll(p, &end, 10);
        if (end == p) {
            damaged = true;
            return false;
        }
        p = end;
        const long long n = std::strtoll(p, &end, 10);
        // The order matters: s is known to be at least 1 before s - 1 becomes unsigned, and n is
        // compared with what remains after s - 1 rather than added to it, so a huge number cannot
        // wrap round and pass.
        if (end == p || s < 1 || n < 0 || std::uint64_t(s) != expected || std::uint64_t(s - 1) > count ||
            std::uint64_t(n) > count - std::uint64_t(s - 1)) {
            damaged = true;
            return false;
        }
        p = end;
        starts[q] = std::uint64_t(s - 1);
        counts[q] = std::uint64_t(n);
        // If a quarter starts at record 1 and holds 250, the next must start at 251, even when it
        // is empty.
        expected = std::uint64_t(s + n);
    }
    first = starts[q0];
    last = starts[q1] + counts[q1];
    return true;
}

bool AccZoneCatalogue::lowerBound(const std::string &path, std::uint64_t count, std::int64_t raUnits,
                                std::uint64_t &at)
{
    return lowerBoundRecords(m_files, path, count, m_recordSize, raUnits, at);
}

// Both ways of narrowing the range may let in records outside the field, so each record is still
// tested against the limits before the visit. raMin must not exceed raMax here.
std::int16_t AccZoneCatalogue::readZone(int zone, double raMin, double raMax, double decMin, double decMax,
                                        const RawVisit &visit)
{
    const std::string path = zonePath(zone, "cat");
    const std::int64_t size = m_files.size(path);
    if (size < 0)
        return 0;  // a partial copy or extraction
    const std::size_t rs = m_recordSize;
    if (size % std::int64_t(rs) != 0)
        return m_errors.dataRead;
    const std::uint64_t count = std::uint64_t(size) / rs;
    std::uint64_t first = 0, last = count;
    bool damaged = false;
    // A quarter hour is 3.75 degrees: 83.6 falls in quarter 22. The clamp puts 360 degrees in
    // quarter 95 instead of past the end of the table.
    const int q0 = std::clamp(int(std::floor(raMin / 3.75)), 0, Quarters - 1);
    const int q1 = std::clamp(int(std::floor(raMax / 3.75)), 0, Quarters - 1);
    if (!quarterRange(zone, count, q0, q1, first, last, damaged)) {
        if (damaged)
            return m_errors.accelerator;
        const auto lo = std::int64_t(std::floor(raMin * m_layout.unitsPerDegree));
        // The bisection finds the first record at or after a value, so one unit past raMax makes
        // last exclude nothing that lies on the limit.
        const auto hi = std::int64_t(std::floor(raMax * m_layout.unitsPerDegree)) + 1;
        if (!lowerBound(path, count, lo, first) || !lowerBound(path, count, hi, last))
            return m_errors.dataRead;
        // Keeps last - first from wrapping round, as both are unsigned.
        last = std::max(last, first);
    }
    if (last > first) {
        // A null view is no error: the same records are then read in pieces by the loop below.
        if (const unsigned char *run = m_files.view(path, first * rs, std::size_t((last - first) * rs))) {
            for (std::uint64_t i = first; i < last; ++i) {
                const unsigned char *p = run + (i - first) * rs;
                double ra, dec;
                place(p, ra, dec);
                if (ra >= raMin && ra <= raMax && dec >= decMin && dec <= decMax)
                    visit(p, zone, int(i + 1));
            }
            return 0;
        }
    }
    for (std::uint64_t done = first; done < last;) {
        const std::uint64_t n = std::min(RecordsPerRead, last - done);
        // The visitor gets pointers into this shared buffer. They hold only during the call, and a
        // visitor must not start another search on the same catalogue, which could overwrite the
        // records still to come.
        m_buffer.resize(std::size_t(n) * rs);
        if (!m_files.read(path, done * rs, m_buffer.data(), m_buffer.size()))
            return m_errors.dataRead;
        for (std::uint64_t i = 0; i < n; ++i) {
            const unsigned char *p = m_buffer.data() + i * rs;
            double ra, dec;
            place(p, ra, dec);
            if (ra >= raMin && ra <= raMax && dec >= decMin && dec <= decMax)
                visit(p, zone, int(done + i + 1));
        }
        done += n;
    }
    return 0;
}

std::int16_t AccZoneCatalogue::readRaw(double decMin, double decMax, double raMin, double raMax,
                                       const RawVisit &visit)
{
    // Written as a negation so that a NaN declination is refused too. Such a request finds nothing
    // and returns 0, not an error.
    if (!(decMin <= decMax) || !std::isfinite(raMin) || !std::isfinite(raMax))
        return 0;
    // Declination 33.45 is 123.45 degrees from the south pole and so zone 1234. The clamp puts +90
    // in the last zone, 1799.
    const int z0 = std::clamp(int(std::floor((decMin + 90.0) * 10.0)), 0, Zones - 1);
    const int z1 = std::clamp(int(std::floor((decMax + 90.0) * 10.0)), 0, Zones - 1);
    return readZonesAcrossRa(z0, z1, raMin, raMax, [&](int z, double from, double to) {
        return readZone(z, from, to, decMin, decMax, visit);
    });
}

// Takes the packed decimal digits apart by division and remainder. The zone, number and tycho2
// fields are not touched, so they remain the caller's to fill.
void decodeUsnoB(const unsigned char *p, UsnoBStar &s)
{
    for (int i = 0; i < 20; ++i)
        s.words[i] = le32(p + 4 * i);
    s.ra = double(s.words[0]) / UsnoBLayout.unitsPerDegree;
    s.dec = double(s.words[1]) / UsnoBLayout.unitsPerDegree - 90.0;
    // Unsigned, because ten-digit values can exceed the signed range and a negative remainder
    // would spoil every digit group.
    const std::uint32_t pm = std::uint32_t(s.words[2]);
    // Four digits of 5010 mean (5010 - 5000) * 2 = 20 mas/yr, and 5000 means no motion.
    s.pmRa = float(int(pm % 10000u) - 5000) * 2.0f;
    s.pmDec = float(int(pm / 10000u % 10000u) - 5000) * 2.0f;
    s.pmProbability = int(pm / 100000000u % 10u);
    s.motionFlag = int(pm / 1000000000u);
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t w = std::uint32_t(s.words[5 + i]);
        const int mag = int(w % 10000u);
        // The digits 1534 give magnitude 15.34.
        s.magnitudes[i] = mag > 0 ? scaledValue(mag, 100.0) : -1000.0f;
        s.fields[i] = int(w / 10000u % 1000u);
        s.surveys[i] = int(w / 10000000u % 10u);
        s.starGalaxy[i] = int(w / 100000000u % 100u);
    }
    const std::uint32_t w3 = std::uint32_t(s.words[3]), w4 = std::uint32_t(s.words[4]);
    s.pmRaError = int(w3 % 1000u);
    s.pmDecError = int(w3 / 1000u % 1000u);
    // The two digits between the errors and this one are skipped; they remain available in
    // words[3].
    s.detections = int(w3 / 100000000u % 10u);
    s.diffractionSpike = int(w3 / 1000000000u);
    s.raError = int(w4 % 1000u);
    s.decError = int(w4 / 1000u % 1000u);
    // Tenths of a year after 1950: 500 gives 2000.0.
    s.epoch = 1950.0 + double(w4 / 1000000u % 1000u) * 0.1;
    s.ys4 = int(w4 / 1000000000u);
}

namespace {

// The flags word (the last of both NOMAD records): sources in bits 0-11, flags from 12.
void decodeNomadFlags(std::int32_t flags, NomadStar &s)
{
    s.flags = flags;
    // Shifting an unsigned copy brings in zeros, whatever the top bit. That bit has no entry of
    // its own and is kept only in s.flags.
    const auto f = std::uint32_t(flags);
    for (int i = 0; i < 4; ++i)
        s.sources[i] = std::int16_t(f >> (3 * i) & 7u);
    for (int i = 0; i < 19; ++i)
        s.flagEntries[i] = std::int16_t(f >> (12 + i) & 1u);
}

// Treats large negative values as missing as well as 30000, so both editions give -1000 for them.
float nomadMagnitude(std::int32_t mmag)
{
    return (mmag == 30000 || mmag <= -30000) ? -1000.0f : scaledValue(mmag, 1000.0);
}

} // namespace

void decodeNomadShort(const unsigned char *p, NomadStar &s)
{
    s.ra = double(le32(p)) / NomadLayout.unitsPerDegree;
    s.dec = double(le32(p + 4)) / NomadLayout.unitsPerDegree - 90.0;
    s.pmRa = scaledValue(le32(p + 8), 10.0);
    s.pmDec = scaledValue(le32(p + 12), 10.0);
    for (int i = 0; i < 6; ++i)
        s.magnitudes[i] = nomadMagnitude(le16(p + 16 + 2 * i));
    // Every field the short record lacks is set explicitly, so a star structure reused from an
    // earlier record keeps nothing of it.
    s.raError = s.decError = 999.0f;
    s.epochRa = s.epochDec = 0.0f;
    s.pmRaError = s.pmDecError = 0.0f;
    s.usnoB = s.twoMass = s.yb6 = s.ucac2 = s.tycho2 = 0;
    decodeNomadFlags(le32(p + 28), s);
}

// The 22 words of the full record, in the order of the catalogue's description: RA and
// SPD at J2000 (mas); their standard errors at the central epoch (mas); proper motions
// in RA*cos(Dec) and SPD (0.1 mas/yr); their standard errors (0.1 mas/yr); the central
// epochs of RA and SPD (0.001 yr); B V R J H K (mmag); the USNO-B1.0, 2MASS, YB6, UCAC-2
// and Tycho-2 identifiers; the flags.
void decodeNomad(const unsigned char *p, NomadStar &s)
{
    s.ra = double(le32(p)) / NomadLayout.unitsPerDegree;
    s.dec = double(le32(p + 4)) / NomadLayout.unitsPerDegree - 90.0;
    s.raError = float(le32(p + 8));
    s.decError = float(le32(p + 12));
    s.pmRa = scaledValue(le32(p + 16), 10.0);
    s.pmDec = scaledValue(le32(p + 20), 10.0);
    s.pmRaError = scaledValue(le32(p + 24), 10.0);
    s.pmDecError = scaledValue(le32(p + 28), 10.0);
    s.epochRa = scaledValue(le32(p + 32), 1000.0);
    s.epochDec = scaledValue(le32(p + 36), 1000.0);
    // Magnitudes are 4-byte words here, against 2-byte ones in the short record.
    for (int i = 0; i < 6; ++i)
        s.magnitudes[i] = nomadMagnitude(le32(p + 40 + 4 * i));
    s.usnoB = le32(p + 64);
    s.twoMass = le32(p + 68);
    s.yb6 = le32(p + 72);
    s.ucac2 = le32(p + 76);
    s.tycho2 = le32(p + 80);
    decodeNomadFlags(le32(p + 84), s);
}

} // namespace vur::catalog
