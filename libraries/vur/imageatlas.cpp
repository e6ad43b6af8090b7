#include "vur/imageatlas.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "vur/atomicfile.h"
#include "vur/catalogstore.h"
#include "vur/regularfile.h"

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
    std::string_view f[14];
    std::size_t n = 0;
    for (;;) {
        if (n == 14)
            return false; // more than 14 fields
        const std::size_t bar = line.find('|');
        f[n++] = line.substr(0, bar);
        if (bar == std::string_view::npos)
            break;
        line.remove_prefix(bar + 1);
    }
    if (n < 13)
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
    if (!(text(f[8], 23, o.designation) && text(f[9], 8, o.name) && text(f[10], 9, o.otherName) &&
          text(f[11], 13, o.comment) && text(f[12], 8, o.image)))
        return false;
    o.designations.clear();
    if (n == 14) {
        std::string_view all = trimmed(f[13]);
        while (!all.empty()) {
            const std::size_t semi = all.find(';');
            const std::string_view one = trimmed(all.substr(0, semi));
            if (one.size() > 23 || one.find('\0') != std::string_view::npos)
                return false;
            if (!one.empty())
                o.designations.emplace_back(one);
            if (semi == std::string_view::npos)
                break;
            all.remove_prefix(semi + 1);
        }
    }
    return true;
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
    std::string textOfFile;
    if (files::ReadWhole(path, textOfFile, MaxAtlasIndexBytes) != files::ReadStatus::Read)
        return nullptr;
    auto index = std::make_unique<AtlasIndex>();
    parseAtlasIndex(textOfFile, *index);
    c.index = std::move(index);
    c.path = path;
    c.size = st.st_size;
    c.time = std::int64_t(st.st_mtime);
    return c.index.get();
}

namespace {

// The atlas object nearest to (ra, dec) within 1'.
const AtlasObject *nearestObject(const AtlasIndex &index, double ra, double dec)
{
    // Within 1': the chart's places and the index's agree to its rounding; a place found
    // by a search may carry some arcseconds of aberration.
    const double cd = std::cos(dec);
    const double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
    double bestCos = std::cos(M_PI / 10800.0);
    const AtlasObject *best = nullptr;
    for (const AtlasObject &o : index.objects) {
        const double c = std::cos(o.dec) * std::cos(o.ra) * v[0] + std::cos(o.dec) * std::sin(o.ra) * v[1] +
                         std::sin(o.dec) * v[2];
        if (c >= bestCos) {
            bestCos = c;
            best = &o;
        }
    }
    return best;
}

const char *prefixOf(const std::string &catalogue)
{
    for (const AtlasCatalogue &c : AtlasCatalogues())
        if (catalogue == c.name)
            return c.prefix;
    return nullptr;
}

// The number part of an object name for ordering: leading digits as a number.
long leadingNumber(const std::string &s)
{
    long v = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000L)
        v = v * 10 + (s[i++] - '0');
    return i == 0 ? -1 : v;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y))
            return false;
    }
    return true;
}

} // namespace

const std::vector<AtlasCatalogue> &AtlasCatalogues()
{
    // The prefixes are those the data tool writes from the designations of its source.
    static const std::vector<AtlasCatalogue> list = {
        {"Abell", "Abell "}, {"Abell South", ""}, {"Arp-Madore", ""}, {"Arp", "Arp "}, {"Barnard", "B "},
        {"Basel", ""}, {"Berkeley", ""}, {"Biurakan", ""}, {"Cederblad", "Ced "}, {"Clusters of galaxies", ""},
        {"Cohen", ""}, {"Collinder", "Cr "}, {"Czernik", ""}, {"David Dunlap Observatory", ""}, {"Divers", ""},
        {"Dorschner-Gurtler", ""}, {"Dolidze", ""}, {"Dolidze-Dzimselejsvili", ""}, {"Dickel-Wendker-Bieritz", ""},
        {"Gum", ""}, {"Haffner", ""}, {"Haro", ""}, {"Harvard", ""}, {"Herbig-Haro", ""}, {"Hickson", "HCG "},
        {"Haute-Provence", ""}, {"Index Catalogue (IC)", "IC "}, {"King", ""},
        {"Lynds Catalogue of Bright Nebulae", "LBN "}, {"Lynds Catalogue of Dark Nebulae", "LDN "},
        {"Messier", "M "}, {"Maffei", ""}, {"Morphological Catalogue of Galaxies", ""}, {"Melotte", "Mel "},
        {"Markarian", ""}, {"Marsalkova", ""}, {"New", ""}, {"New General Catalogue (NGC)", "NGC "},
        {"Palomar", ""}, {"Perek & Kohoutek", "PK "}, {"Ruprecht", ""}, {"Selected non-UGC Galaxies", ""},
        {"Sharpless", "Sh2-"}, {"Sandqvist and Lindroos", ""}, {"Stock", ""}, {"Terzan", ""}, {"Tombaugh", ""},
        {"Trumpler", ""}, {"Uppsala General Catalogue (UGC)", "UGC "}, {"van den Bergh", "vdB "},
        {"Vorontsov-Velyaminov", "VV "},
    };
    return list;
}

std::int16_t QueryBTObjectList(const std::string &catalogue, std::int16_t, std::int16_t &count, char *buffer,
                               std::int32_t &error, const std::string &numberFilter)
{
    count = 0;
    if (buffer)
        std::memset(buffer, 0, kAtlasListBufferSize);
    const char *prefix = prefixOf(catalogue);
    if (!prefix) {
        error = AtlasError::UnknownObject;
        return -1;
    }
    const AtlasIndex *index = LoadAtlasIndex(catalog::libraryStore().folder());
    if (!index) {
        error = AtlasError::CannotOpen;
        return -1;
    }
    error = 0;
    const std::string_view p(prefix);
    if (p.empty())
        return 0;
    std::vector<std::string> names;
    for (const AtlasObject &o : index->objects)
        for (const std::string &d : o.designations)
            if (d.size() > p.size() && d.compare(0, p.size(), p) == 0) {
                std::string n = d.substr(p.size());
                if (numberFilter.empty() || n.compare(0, numberFilter.size(), numberFilter) == 0)
                    names.push_back(std::move(n));
            }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const long x = leadingNumber(a), y = leadingNumber(b);
        return x != y ? x < y : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::size_t at = 0;
    for (const std::string &n : names) {
        if (at + n.size() + 1 > kAtlasListBufferSize || count == 32767)
            break;
        if (buffer)
            std::memcpy(buffer + at, n.data(), n.size());
        at += n.size() + 1;
        ++count;
    }
    return 0;
}

std::int16_t SearchBTobject(const std::string &number, const std::string &catalogue, const std::string &object,
                            std::int16_t, double &ra, double &dec, std::int32_t &error)
{
    std::string wanted;
    if (catalogue.empty()) {
        wanted = std::string("NGC ") + std::string(trimmed(number));
    } else {
        const char *prefix = prefixOf(catalogue);
        if (!prefix || !*prefix || trimmed(object).empty()) {
            error = AtlasError::UnknownObject;
            return -1;
        }
        wanted = std::string(prefix) + std::string(trimmed(object));
    }
    const AtlasIndex *index = LoadAtlasIndex(catalog::libraryStore().folder());
    if (!index) {
        error = AtlasError::CannotOpen;
        return -1;
    }
    for (const AtlasObject &o : index->objects)
        for (const std::string &d : o.designations)
            if (equalNoCase(d, wanted)) {
                ra = o.ra;
                dec = o.dec;
                error = 0;
                return 0;
            }
    error = AtlasError::UnknownObject;
    return -1;
}

std::int16_t InfoBTinCatalog(float ra, float dec, char *name, char *otherName, char *comment, char *image,
                             std::int32_t &unused, std::int32_t &error)
{
    std::int16_t number = 0;
    unused = 0;
    const std::int16_t r = InfoBTinField(ra, dec, 0, name, otherName, comment, image, number, error);
    if (r != 0 && error == AtlasError::NotFound)
        error = AtlasError::UnknownObject;
    return r;
}

std::int16_t QueryOstraObjectList(const std::string &catalogue, std::int16_t english, std::int16_t &count,
                                  char *buffer, std::int32_t &error, const std::string &numberFilter)
{
    return QueryBTObjectList(catalogue, english, count, buffer, error, numberFilter);
}

std::int16_t SearchOstraobject(const std::string &number, const std::string &catalogue, const std::string &object,
                               std::int16_t english, double &ra, double &dec, std::int32_t &error)
{
    return SearchBTobject(number, catalogue, object, english, ra, dec, error);
}

std::vector<std::string> AtlasListNames(const char *buffer, std::int16_t count)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (int i = 0; i < count && at < kAtlasListBufferSize; ++i) {
        const char *start = buffer + at;
        const std::size_t len = strnlen(start, kAtlasListBufferSize - at);
        out.emplace_back(start, len);
        at += len + 1;
    }
    return out;
}

std::int16_t ExtractInfFile(const std::string &indexPath, const std::string &outputPath, const std::string &imageBase)
{
    std::string all;
    if (files::ReadWhole(indexPath, all, MaxAtlasIndexBytes) != files::ReadStatus::Read)
        return -1;
    std::string inf;
    if (!FindInfInIndex(all, imageBase, inf))
        return -1;
    // The atlas's work file, read at once and remade from the index at each picture.
    if (!files::WriteFileWhole(outputPath, inf.data(), inf.size(), files::Durability::Scratch))
        return -2;
    return 0;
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
    const AtlasObject *best = nearestObject(*index, double(ra), double(dec));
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
