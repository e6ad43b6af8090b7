// Fitting, writing and reading of the planetary theory files.
#include "vur/theoryfile.h"

#include "vur/atomicfile.h"
#include "vur/regularfile.h"

#include <libnova/libnova.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace vur::theory {

namespace {
constexpr char Magic[8] = {'Q', 'O', 'R', 'T', 'H', 'Y', '0', '1'};
constexpr std::uint32_t Version = 1;
constexpr std::size_t HeaderBytes = 64;
constexpr std::size_t DescriptorBytes = 24;
constexpr double KmPerAU = 149597870.7;
constexpr double Pi = 3.14159265358979323846;
constexpr double ArcsecToRad = Pi / (180.0 * 3600.0);
// Mean obliquity of J2000 in the FK5 system (IAU 1976), the frame of VSOP87 after
// its FK5 correction (Meeus, Astronomical Algorithms, 2nd ed., eq. 32.3).
constexpr double ObliquityJ2000 = 84381.448 * ArcsecToRad;
// Truncation of ELP2000-82B: terms below 1e-7 of libnova's scale are left out
// (0.35" at most against the full series, 20 times faster).
constexpr double LunarTruncation = 1e-7;

// Segment length (days) and Chebyshev coefficients per coordinate of each series,
// chosen so that the fitting error stays far below the theories' own accuracy.
struct Layout {
    int segmentDays;
    int coefficients;
};
constexpr Layout Layouts[SeriesCount] = {
    {16, 12}, // Earth
    {32, 16}, // Mercury
    {32, 12}, // Venus
    {32, 10}, // Mars
    {64, 10}, // Jupiter
    {64, 10}, // Saturn
    {128, 9}, // Uranus
    {128, 9}, // Neptune
    {128, 8}, // Pluto
    {16, 18}, // Moon
};

void eclipticToEquator(const double ecl[3], double eq[3])
{
    const double c = std::cos(ObliquityJ2000), s = std::sin(ObliquityJ2000);
    eq[0] = ecl[0];
    eq[1] = c * ecl[1] - s * ecl[2];
    eq[2] = s * ecl[1] + c * ecl[2];
}

void sphericalToRect(const ln_helio_posn &h, double out[3])
{
    const double l = h.L * Pi / 180.0, b = h.B * Pi / 180.0;
    out[0] = h.R * std::cos(b) * std::cos(l);
    out[1] = h.R * std::cos(b) * std::sin(l);
    out[2] = h.R * std::sin(b);
}

template <typename T> void put(std::vector<unsigned char> &buf, const T &value)
{
    const auto *p = reinterpret_cast<const unsigned char *>(&value);
    buf.insert(buf.end(), p, p + sizeof(T));
}

template <typename T> T get(const std::vector<unsigned char> &buf, std::size_t offset)
{
    T value;
    std::memcpy(&value, buf.data() + offset, sizeof(T));
    return value;
}

int segmentCount(int series, double first, double last)
{
    const double span = std::max(last - first, 1.0);
    return static_cast<int>(std::ceil(span / Layouts[series].segmentDays)) ;
}
} // namespace

std::uint64_t checksum(const unsigned char *data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ULL;
    }
    return h;
}

bool writeFileReplacing(const std::string &path, const std::vector<unsigned char> &bytes, std::string *error)
{
    int e = 0;
    // A data file that takes minutes to make again: flushed like the user's files.
    if (files::WriteFileWhole(path, bytes.data(), bytes.size(), files::Durability::Kept, &e))
        return true;
    if (error)
        *error = "cannot write " + path + ": "
                 + (e == files::NotRegularError ? std::string("not a regular file")
                    : e == files::ReadOnlyError ? std::string("the file is read-only")
                                                : std::string(std::strerror(e)));
    return false;
}

void theoryPosition(int series, double jdTT, double xyz[3])
{
    double ecl[3] = {0, 0, 0};
    ln_helio_posn h{};
    bool vsop = true;
    switch (series) {
    case 0: ln_get_earth_helio_coords(jdTT, &h); break;
    case 1: ln_get_mercury_helio_coords(jdTT, &h); break;
    case 2: ln_get_venus_helio_coords(jdTT, &h); break;
    case 3: ln_get_mars_helio_coords(jdTT, &h); break;
    case 4: ln_get_jupiter_helio_coords(jdTT, &h); break;
    case 5: ln_get_saturn_helio_coords(jdTT, &h); break;
    case 6: ln_get_uranus_helio_coords(jdTT, &h); break;
    case 7: ln_get_neptune_helio_coords(jdTT, &h); break;
    case 8:
        // Meeus ch. 37 (Chapront's series), already referred to the FK5 J2000 ecliptic.
        ln_get_pluto_helio_coords(jdTT, &h);
        vsop = false;
        break;
    default: {
        ln_rect_posn moon{};
        ln_get_lunar_geo_posn(jdTT, &moon, LunarTruncation);
        ecl[0] = moon.X / KmPerAU;
        ecl[1] = moon.Y / KmPerAU;
        ecl[2] = moon.Z / KmPerAU;
        eclipticToEquator(ecl, xyz);
        return;
    }
    }
    if (vsop) {
        // VSOP87 dynamical ecliptic J2000 to FK5 (the correction at T = 0).
        ln_vsop87_to_fk5(&h, 2451545.0);
    }
    sphericalToRect(h, ecl);
    eclipticToEquator(ecl, xyz);
}

void TheoryData::position(int series, double jdTT, double xyz[3]) const
{
    const Series &s = m_series[series];
    double k = std::floor((jdTT - m_first) / s.segmentDays);
    if (k < 0)
        k = 0;
    if (k > s.segments - 1)
        k = s.segments - 1;
    const double start = m_first + k * s.segmentDays;
    const double tau = 2.0 * (jdTT - start) / s.segmentDays - 1.0;
    const double *c = m_values.data() + s.offset + static_cast<std::size_t>(k) * 3 * s.coefficients;
    for (int axis = 0; axis < 3; ++axis, c += s.coefficients) {
        // Clenshaw's recurrence.
        double b1 = 0.0, b2 = 0.0;
        for (int j = s.coefficients - 1; j >= 1; --j) {
            const double b0 = 2.0 * tau * b1 - b2 + c[j];
            b2 = b1;
            b1 = b0;
        }
        xyz[axis] = tau * b1 - b2 + c[0];
    }
}

ReadStatus TheoryData::read(const std::string &path, std::shared_ptr<const TheoryData> &out)
{
    // A theory file holds a few megabytes of coefficients.
    constexpr std::uint64_t Limit = std::uint64_t(1) << 30;
    std::vector<unsigned char> buf;
    switch (files::ReadWhole(path, buf, Limit)) {
    case files::ReadStatus::Read: break;
    case files::ReadStatus::Missing:
    case files::ReadStatus::NotRegular: return ReadStatus::Missing;
    case files::ReadStatus::TooLarge:
    case files::ReadStatus::Unreadable:
    case files::ReadStatus::CannotOpen: return ReadStatus::Damaged;
    }
    const std::size_t minimum = HeaderBytes + SeriesCount * DescriptorBytes + 8;
    if (buf.size() < minimum || std::memcmp(buf.data(), Magic, 8) != 0)
        return ReadStatus::Damaged;
    const std::size_t body = buf.size() - 8;
    if (checksum(buf.data(), body) != get<std::uint64_t>(buf, body))
        return ReadStatus::Damaged;
    if (get<std::uint32_t>(buf, 8) != Version || get<std::uint32_t>(buf, 12) != SeriesCount)
        return ReadStatus::Damaged;
    auto data = std::make_shared<TheoryData>();
    data->m_first = get<double>(buf, 16);
    data->m_last = get<double>(buf, 24);
    if (!(data->m_last > data->m_first))
        return ReadStatus::Damaged;
    const std::size_t dataStart = HeaderBytes + SeriesCount * DescriptorBytes;
    // A file without a single coefficient is damaged (and memcpy takes no null pointer).
    if (body == dataStart || (body - dataStart) % sizeof(double) != 0)
        return ReadStatus::Damaged;
    data->m_values.resize((body - dataStart) / sizeof(double));
    std::memcpy(data->m_values.data(), buf.data() + dataStart, body - dataStart);
    for (int i = 0; i < SeriesCount; ++i) {
        const std::size_t d = HeaderBytes + i * DescriptorBytes;
        Series &s = data->m_series[i];
        s.segmentDays = get<std::int32_t>(buf, d);
        s.coefficients = get<std::int32_t>(buf, d + 4);
        s.segments = get<std::int32_t>(buf, d + 8);
        const std::int64_t offset = get<std::int64_t>(buf, d + 16);
        if (s.segmentDays <= 0 || s.coefficients <= 0 || s.coefficients > 64 || s.segments <= 0)
            return ReadStatus::Damaged;
        if (offset < static_cast<std::int64_t>(dataStart) || (offset - dataStart) % sizeof(double) != 0)
            return ReadStatus::Damaged;
        s.offset = static_cast<std::size_t>(offset - dataStart) / sizeof(double);
        const std::size_t count = static_cast<std::size_t>(s.segments) * 3 * s.coefficients;
        if (s.offset + count > data->m_values.size())
            return ReadStatus::Damaged;
        if (data->m_first + static_cast<double>(s.segments) * s.segmentDays < data->m_last)
            return ReadStatus::Damaged;
    }
    out = std::move(data);
    return ReadStatus::Ok;
}

namespace {
std::mutex lastPathMutex;
std::string lastPath;
void rememberPath(const std::string &path)
{
    std::lock_guard<std::mutex> lock(lastPathMutex);
    lastPath = path;
}
} // namespace

std::string lastLoadedPath()
{
    std::lock_guard<std::mutex> lock(lastPathMutex);
    return lastPath;
}

ReadStatus loadCached(const std::string &path, std::shared_ptr<const TheoryData> &out)
{
    struct Entry {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        std::shared_ptr<const TheoryData> data;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return ReadStatus::Missing;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return ReadStatus::Missing;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(path);
    if (it != cache.end() && it->second.size == size && it->second.time == time) {
        out = it->second.data;
        rememberPath(path);
        return ReadStatus::Ok;
    }
    std::shared_ptr<const TheoryData> data;
    const ReadStatus status = TheoryData::read(path, data);
    if (status != ReadStatus::Ok) {
        cache.erase(path);
        return status;
    }
    cache[path] = Entry{size, time, data};
    out = data;
    rememberPath(path);
    return ReadStatus::Ok;
}

bool writeTheoryFile(const std::string &path, double firstJd, double lastJd, int threads, std::string *error)
{
    if (!(lastJd > firstJd)) {
        if (error)
            *error = "empty date range";
        return false;
    }
    std::size_t offsets[SeriesCount];
    std::size_t total = 0;
    int segments[SeriesCount];
    for (int i = 0; i < SeriesCount; ++i) {
        segments[i] = segmentCount(i, firstJd, lastJd);
        offsets[i] = total;
        total += static_cast<std::size_t>(segments[i]) * 3 * Layouts[i].coefficients;
    }
    std::vector<double> values(total);

    // Tasks of up to 32 segments of one series, shared by the worker threads.
    struct Task {
        int series, firstSegment, lastSegment;
    };
    std::vector<Task> tasks;
    for (int i = 0; i < SeriesCount; ++i)
        for (int s = 0; s < segments[i]; s += 32)
            tasks.push_back({i, s, std::min(segments[i], s + 32)});
    std::atomic<std::size_t> next{0};
    auto worker = [&]() {
        std::vector<double> samples;
        for (;;) {
            const std::size_t t = next.fetch_add(1);
            if (t >= tasks.size())
                return;
            const Task &task = tasks[t];
            const int n = Layouts[task.series].coefficients;
            const int days = Layouts[task.series].segmentDays;
            samples.assign(static_cast<std::size_t>(3 * n), 0.0);
            for (int seg = task.firstSegment; seg < task.lastSegment; ++seg) {
                const double start = firstJd + static_cast<double>(seg) * days;
                // Chebyshev interpolation at the n roots of T_n.
                for (int k = 0; k < n; ++k) {
                    const double x = std::cos(Pi * (k + 0.5) / n);
                    double p[3];
                    theoryPosition(task.series, start + (x + 1.0) * 0.5 * days, p);
                    for (int a = 0; a < 3; ++a)
                        samples[a * n + k] = p[a];
                }
                double *c = values.data() + offsets[task.series] + static_cast<std::size_t>(seg) * 3 * n;
                for (int a = 0; a < 3; ++a)
                    for (int j = 0; j < n; ++j) {
                        double sum = 0.0;
                        for (int k = 0; k < n; ++k)
                            sum += samples[a * n + k] * std::cos(Pi * j * (k + 0.5) / n);
                        c[a * n + j] = sum * (j == 0 ? 1.0 : 2.0) / n;
                    }
            }
        }
    };
    unsigned count = threads > 0 ? static_cast<unsigned>(threads) : std::max(1u, std::thread::hardware_concurrency());
    count = std::min<unsigned>(count, static_cast<unsigned>(tasks.size()));
    if (count <= 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < count; ++i)
            pool.emplace_back(worker);
        for (auto &th : pool)
            th.join();
    }

    std::vector<unsigned char> buf;
    const std::size_t dataStart = HeaderBytes + SeriesCount * DescriptorBytes;
    buf.reserve(dataStart + total * sizeof(double) + 8);
    buf.insert(buf.end(), Magic, Magic + 8);
    put(buf, Version);
    put(buf, static_cast<std::uint32_t>(SeriesCount));
    put(buf, firstJd);
    put(buf, lastJd);
    buf.resize(HeaderBytes, 0);
    for (int i = 0; i < SeriesCount; ++i) {
        put(buf, static_cast<std::int32_t>(Layouts[i].segmentDays));
        put(buf, static_cast<std::int32_t>(Layouts[i].coefficients));
        put(buf, static_cast<std::int32_t>(segments[i]));
        put(buf, static_cast<std::int32_t>(0));
        put(buf, static_cast<std::int64_t>(dataStart + offsets[i] * sizeof(double)));
    }
    const auto *raw = reinterpret_cast<const unsigned char *>(values.data());
    buf.insert(buf.end(), raw, raw + total * sizeof(double));
    put(buf, checksum(buf.data(), buf.size()));

    return writeFileReplacing(path, buf, error);
}

bool theoryFileUpToDate(const std::string &path, double firstJd, double lastJd)
{
    std::shared_ptr<const TheoryData> data;
    if (TheoryData::read(path, data) != ReadStatus::Ok)
        return false;
    return data->firstJd() <= firstJd && data->lastJd() >= lastJd;
}

} // namespace vur::theory
