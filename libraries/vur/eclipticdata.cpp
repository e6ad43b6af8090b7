// The Sun file vur.sun: points of the mean ecliptic of J2000 for drawing the ecliptic.
#include "vur/solarsystem.h"
#include "vur/regularfile.h"
#include "vur/theoryfile.h"

#include <erfa.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vur {

namespace {
constexpr char Magic[8] = {'Q', 'O', 'R', 'S', 'U', 'N', '0', '1'};
// Magic, 32-bit count, two 4-byte floats a point, then the 8-byte checksum. WriteSunFile and
// GetEclipticData both depend on this layout.
constexpr std::size_t FileBytes = 8 + 4 + EclipticPointCount * 8 + 8;

// Appends the value's raw bytes in the machine's own order; its type sets the width, hence the
// casts at the calls.
template <typename T> void put(std::vector<unsigned char> &buf, const T &value)
{
    const auto *p = reinterpret_cast<const unsigned char *>(&value);
    buf.insert(buf.end(), p, p + sizeof(T));
}
} // namespace

bool WriteSunFile(const char *sunPath, std::string *error)
{
    if (sunPath == nullptr) {
        if (error)
            *error = "no path";
        return false;
    }
    // Mean obliquity of J2000, IAU 2006 (eraObl06 at J2000: 84381.406").
    const double eps = eraObl06(2451545.0, 0.0);
    std::vector<unsigned char> buf(Magic, Magic + 8);
    buf.reserve(FileBytes);
    put(buf, static_cast<std::uint32_t>(EclipticPointCount));
    for (int i = 0; i < EclipticPointCount; ++i) {
        // Points are evenly spaced in longitude and the first is not repeated at the end.
        const double l = 2.0 * 3.14159265358979323846 * i / EclipticPointCount;
        // Turns the ecliptic point about the x axis by the obliquity: at longitude 90 degrees the
        // declination equals `eps`.
        const double x = std::cos(l), y = std::sin(l) * std::cos(eps), z = std::sin(l) * std::sin(eps);
        put(buf, static_cast<float>(eraAnp(std::atan2(y, x))));
        put(buf, static_cast<float>(std::asin(z)));
    }
    // The sum covers everything before it, so it must be appended last.
    put(buf, theory::checksum(buf.data(), buf.size()));
    return theory::writeFileReplacing(sunPath, buf, error);
}

std::int16_t GetEclipticData(const char *sunPath, float *ra, float *dec, std::int16_t &error)
{
    // Set first, so each early return reports this code; `ra` and `dec` are written only after the
    // checks pass.
    error = ErrSunFileMissing;
    if (sunPath == nullptr || ra == nullptr || dec == nullptr)
        return -1;
    std::vector<unsigned char> buf;
    // One byte above the exact size, so a longer file cannot pass as a complete one.
    if (files::ReadWhole(sunPath, buf, FileBytes + 1) != files::ReadStatus::Read)
        return -1;
    if (buf.size() != FileBytes || std::memcmp(buf.data(), Magic, 8) != 0)
        return -1;
    std::uint64_t sum = 0;
    std::memcpy(&sum, buf.data() + FileBytes - 8, 8);
    std::uint32_t count = 0;
    std::memcpy(&count, buf.data() + 8, 4);
    if (sum != theory::checksum(buf.data(), FileBytes - 8) || count != EclipticPointCount)
        return -1;
    for (int i = 0; i < EclipticPointCount; ++i) {
        // Pairs start after the 12-byte head: for i = 2 the right ascension is at byte 28 and the
        // declination at 32.
        std::memcpy(&ra[i], buf.data() + 12 + 8 * i, 4);
        std::memcpy(&dec[i], buf.data() + 16 + 8 * i, 4);
    }
    error = 0;
    return 0;
}

} // namespace vur
