#include "vur/imageatlas.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "vur/catalogstore.h"

namespace vur {

namespace {

constexpr double Deg = M_PI / 180.0;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool real(std::string_view s, double &v)
{
    s = trimmed(s);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool int16(std::string_view s, std::int16_t &v)
{
    s = trimmed(s);
    int n = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || n < -32768 || n > 32767)
        return false;
    v = std::int16_t(n);
    return true;
}

bool text(std::string_view s, std::size_t longest, std::string &out)
{
    s = trimmed(s);
    if (s.size() > longest || s.find('\0') != std::string_view::npos)
        return false;
    out.assign(s);
    return true;
}

bool parseLine(std::string_view line, AtlasObject &o)
{
    std::string_view f[13];
    std::size_t n = 0;
    while (n < 13) {
        const std::size_t bar = line.find('|');
        f[n++] = line.substr(0, bar);
        if (bar == std::string_view::npos)
            break;
        line.remove_prefix(bar + 1);
    }
    if (n != 13 || line.find('|') != std::string_view::npos)
        return false;
    double ra = 0.0, dec = 0.0;
    if (!real(f[0], ra) || !real(f[1], dec) || ra < 0.0 || ra >= 360.0 || dec < -90.0 || dec > 90.0)
        return false;
    o.ra = ra * Deg;
    o.dec = dec * Deg;
    if (!int16(f[2], o.kind) || o.kind < 0 || o.kind > 28 || !int16(f[3], o.major) || o.major < 0 ||
        !int16(f[4], o.minor) || !int16(f[5], o.inclination) || !int16(f[6], o.messier) || o.messier < 0)
        return false;
    double mag = 0.0;
    if (trimmed(f[7]).empty())
        o.magnitude = -1000.0f;
    else if (real(f[7], mag) && mag > -30.0 && mag < 40.0)
        o.magnitude = float(mag);
    else
        return false;
    return text(f[8], 23, o.designation) && text(f[9], 8, o.name) && text(f[10], 9, o.otherName) &&
           text(f[11], 13, o.comment) && text(f[12], 8, o.image);
}

struct Cache {
    std::mutex mutex;
    std::string path;
    std::int64_t size = -1, time = 0;
    std::unique_ptr<AtlasIndex> index;
};

Cache &cache()
{
    static Cache c;
    return c;
}

void putText(char *buffer, std::size_t size, const std::string &t)
{
    if (!buffer)
        return;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, t.data(), std::min(t.size(), size - 1));
}

} // namespace

void parseAtlasIndex(std::string_view all, AtlasIndex &index)
{
    index = AtlasIndex{};
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        const std::string_view t = trimmed(line);
        if (t.empty() || t.front() == '#')
            continue;
        AtlasObject o;
        if (parseLine(line, o))
            index.objects.push_back(std::move(o));
        else
            ++index.rejected;
    }
}

const AtlasIndex *LoadAtlasIndex(const std::string &folder)
{
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/vur.bti";
    Cache &c = cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        c.index.reset();
        c.path.clear();
        return nullptr;
    }
    if (c.index && c.path == path && c.size == st.st_size && c.time == std::int64_t(st.st_mtime))
        return c.index.get();
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return nullptr;
    const std::string textOfFile((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto index = std::make_unique<AtlasIndex>();
    parseAtlasIndex(textOfFile, *index);
    c.index = std::move(index);
    c.path = path;
    c.size = st.st_size;
    c.time = std::int64_t(st.st_mtime);
    return c.index.get();
}

std::int16_t InfoBTinField(float ra, float dec, std::int16_t, char *name, char *otherName, char *comment,
                           char *image, std::int16_t &number, std::int32_t &error)
{
    putText(name, 9, {});
    putText(otherName, 10, {});
    putText(comment, 14, {});
    putText(image, 9, {});
    number = 0;
    const AtlasIndex *index = LoadAtlasIndex(catalog::libraryStore().folder());
    if (!index) {
        error = AtlasError::CannotOpen;
        return -1;
    }
    // Within 1': the chart's places and the index's agree to its rounding; a place found
    // by a search may carry some arcseconds of aberration.
    const double cd = std::cos(double(dec));
    const double v[3] = {cd * std::cos(double(ra)), cd * std::sin(double(ra)), std::sin(double(dec))};
    double bestCos = std::cos(M_PI / 10800.0);
    const AtlasObject *best = nullptr;
    for (const AtlasObject &o : index->objects) {
        const double c = std::cos(o.dec) * std::cos(o.ra) * v[0] + std::cos(o.dec) * std::sin(o.ra) * v[1] +
                         std::sin(o.dec) * v[2];
        if (c >= bestCos) {
            bestCos = c;
            best = &o;
        }
    }
    if (!best) {
        error = AtlasError::NotFound;
        return -1;
    }
    putText(name, 9, best->name);
    putText(otherName, 10, best->otherName);
    putText(comment, 14, best->comment);
    putText(image, 9, best->image);
    number = best->messier;
    error = 0;
    return 0;
}

} // namespace vur
