#pragma once
// Planetary theory files (vur.b98, vur.bdl): Chebyshev fits of VSOP87 (planets,
// libnova, Bretagnon & Francou 1988) and ELP2000-82B (Moon, libnova, Chapront-Touze &
// Chapront 1983), so that a position costs a few hundred floating-point operations
// instead of thousands of series terms.
//
// Series 0 is the Earth, 1..8 Mercury..Pluto (heliocentric), 9 the Moon (geocentric),
// all rectangular, astronomical units, equator and equinox J2000 (FK5 axes), time
// argument TT as a Julian day. Fitting error below 1e-9 AU for the planets (0.0002"
// seen from the Earth) and 5 m for the Moon; the file adds nothing to the theories'
// own accuracy (VSOP87 < 1" for 1900-2100; ELP2000-82B truncated at 1e-7 of its
// terms: 0.35" at most against the full series).
//
// File layout (little-endian): 64-byte header {char magic[8] "QORTHY01"; uint32
// version 1; uint32 series count 10; double first JD; double last JD; 32 reserved
// bytes}, then per series {int32 segment days; int32 coefficients per coordinate;
// int32 segment count; int32 reserved; int64 byte offset of its doubles}, the
// coefficients (segment-major, then x, y, z), and a trailing uint64 FNV-1a checksum of
// every byte before it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vur::theory {

inline constexpr int SeriesCount = 10;
inline constexpr int EarthSeries = 0;
inline constexpr int MoonSeries = 9;

// Outcome of reading a file.
enum class ReadStatus { Ok, Missing, Damaged };

class TheoryData {
public:
    // Reads and checks a whole file.
    static ReadStatus read(const std::string &path, std::shared_ptr<const TheoryData> &out);

    double firstJd() const { return m_first; }
    double lastJd() const { return m_last; }
    bool covers(double jdTT) const { return jdTT >= m_first && jdTT <= m_last; }
    // Position (AU) of a series at a TT Julian day inside the range.
    void position(int series, double jdTT, double xyz[3]) const;

private:
    struct Series {
        int segmentDays = 0;
        int coefficients = 0;
        int segments = 0;
        std::size_t offset = 0; // index into m_values
    };
    double m_first = 0.0;
    double m_last = 0.0;
    Series m_series[SeriesCount];
    std::vector<double> m_values;
};

// Cached read: the same file (path, size and modification time) is read once.
ReadStatus loadCached(const std::string &path, std::shared_ptr<const TheoryData> &out);
// Path of the file that loadCached read successfully last (empty before any).
std::string lastLoadedPath();

// Writes a theory file covering at least [firstJd, lastJd] (TT Julian days), through
// a temporary file renamed over the target. threads <= 0 uses every core. Returns
// false with a message on failure.
bool writeTheoryFile(const std::string &path, double firstJd, double lastJd, int threads, std::string *error);

// True when the file exists, is undamaged and covers [firstJd, lastJd].
bool theoryFileUpToDate(const std::string &path, double firstJd, double lastJd);

// EphemerisBdLEquatorial (vur.h) on a file already read: for callers that ask for
// many instants of one file and would otherwise check the file at every call.
std::int16_t ephemerisFromData(const TheoryData &data, double firstJd, double lastJd, std::int16_t body,
                               double julianDay, std::int16_t frame, double *ra, double *dec, double *phase,
                               double *diameter, double *magnitude, double *distance, std::int16_t &error);

// FNV-1a checksum of the library's data files (64 bits).
std::uint64_t checksum(const unsigned char *data, std::size_t size);
// Writes bytes to a temporary file beside `path` and renames it over `path`, so a
// failed write never leaves a cut file. Returns false with a message on failure.
bool writeFileReplacing(const std::string &path, const std::vector<unsigned char> &bytes, std::string *error);

// The unfitted theory (libnova) in the file's frame, for checks.
void theoryPosition(int series, double jdTT, double xyz[3]);

} // namespace vur::theory
