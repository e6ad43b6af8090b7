/*
 * Reads Gaia source tables, plain or gzipped CSV, from one folder and answers searches by
 * identifier or by field. Opening a folder only lists the file names and the sky pixels they
 * announce; a file's text is read and parsed when a search first needs it, then kept in a small
 * cache. Parsing moves each star back to epoch 2000.0 and orders the stars by declination. The
 * pixel numbers computed from a place and those taken from identifiers share one scheme, which is
 * how a search skips files that cannot hold its stars. The variability summary is a separate
 * table, read once per opened folder on first demand.
 */
#include "vur/gaia.h"
#include "vur/regularfile.h"

#include "vur/textzones.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <dirent.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vur::catalog {

namespace {

constexpr double Deg = M_PI / 180.0;
// When this many files are held, the next one loaded empties the whole cache first; see content.
constexpr std::size_t MaxCachedFiles = 16;
// A Gaia bulk file holds at most a few hundred megabytes of text.
constexpr std::size_t MaxCsvBytes = std::size_t(2) << 30;

// The fields of a CSV line into `out` (reused from line to line, so a file costs no
// allocation per line). Commas are found 16 bytes at a time; from the first double quote
// on, the rest of the line is walked byte by byte, commas between quotes belonging to
// their field, and a field loses the quotes around it. Only the first `keep` fields are
// stored; the result is the number of fields of the line.
std::size_t splitCsv(std::string_view line, std::vector<std::string_view> &out,
                     std::size_t keep = std::size_t(-1))
{
    out.clear();
    std::size_t count = 0;
    const char *const data = line.data();
    const std::size_t size = line.size();
    std::size_t start = 0, i = 0;
    // The count grows even for fields past `keep`, so the caller can still compare a line's full
    // width with the header's.
    auto emit = [&](std::size_t end) __attribute__((always_inline)) {
        if (count++ < keep) {
            std::string_view f(data + start, end - start);
            if (f.size() >= 2 && f.front() == '"' && f.back() == '"')
                f = f.substr(1, f.size() - 2);
            out.push_back(f);
        }
        start = end + 1;
    };
    bool quote = false;
#if defined(__SSE2__)
    const __m128i commas = _mm_set1_epi8(','), quotes = _mm_set1_epi8('"');
    for (; i + 16 <= size && !quote; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        unsigned c = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, commas)));
        const unsigned q = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quotes)));
        // Commas before the block's first quote, if any.
        if (q != 0) {
            // Keeps the comma bits below the first quote: with a quote at byte 5 the mask is 31,
            // bytes 0 to 4. Later commas may lie inside quotes and are left to the byte loop.
            c &= (1u << __builtin_ctz(q)) - 1u;
            quote = true;
        }
        // Past the fields kept, the commas are only counted.
        if (count >= keep) {
            // Only the last comma of the block matters for `start`: its highest set bit gives the
            // position, and the next field begins one byte after it.
            const int n = __builtin_popcount(c);
            count += std::size_t(n);
            if (n != 0)
                start = i + std::size_t(31 - __builtin_clz(c)) + 1;
            continue;
        }
        while (c != 0) {
            emit(i + std::size_t(__builtin_ctz(c)));
            c &= c - 1u;
        }
    }
    // The block loop has stepped past the block with the quote. Going back to the start of the
    // unfinished field lets the byte loop meet that quote itself, with `quoted` rightly false.
    if (quote)
        i = start;
#endif
    bool quoted = false;
    for (; i < size; ++i) {
        if (data[i] == '"')
            quoted = !quoted;
        else if (data[i] == ',' && !quoted)
            emit(i);
    }
    // The last field has no comma after it; an empty line therefore counts as one empty field.
    emit(size);
    return count;
}

bool real(std::string_view s, double &v)
{
    // Blanks and the carriage return of a CRLF line are dropped, then the whole remainder must be
    // one number: "12.5x", "null" and an empty field all fail. from_chars accepts "nan" and "inf",
    // hence the final isfinite test.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool unsignedId(std::string_view s, std::uint64_t &v)
{
    // The identifier is read as an integer, since a double cannot hold all 64 bits exactly. A
    // sign, a leading blank or a value beyond 64 bits makes it fail.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool truth(std::string_view s)
{
    // Any other spelling, and an empty field, counts as false.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s == "True" || s == "true" || s == "TRUE" || s == "1" || s == "t";
}


// Column indices by name from a header line; -1 when absent.
struct Columns {
    // Views into the header line, not copies: the text they were split from must outlive this
    // object.
    std::vector<std::string_view> names;
    long at(std::string_view name) const
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return long(i);
        return -1;
    }
};

// Column names may stand in any order, so the header is recognised by this name anywhere in the
// line.
bool isHeader(std::string_view line) { return line.find("source_id") != std::string_view::npos; }

// "GaiaSource_000000-003111" (level-8 pixels) or "GaiaSource_<id>_<id>" (source ids).
bool rangeOfName(const std::string &name, std::int64_t &first, std::int64_t &last)
{
    // The range is the part between the first underscore and the first dot:
    // "GaiaSource_000000-003111.csv.gz" gives pixels 0 to 3111. On false the outputs are
    // untouched.
    const std::size_t under = name.find('_');
    const std::size_t dot = name.find('.');
    if (under == std::string::npos || dot == std::string::npos || dot <= under)
        return false;
    const std::string_view body(name.data() + under + 1, dot - under - 1);
    for (const char sep : {'-', '_'}) {
        const std::size_t at = body.find(sep);
        if (at == std::string_view::npos)
            continue;
        std::uint64_t a = 0, b = 0;
        if (!unsignedId(body.substr(0, at), a) || !unsignedId(body.substr(at + 1), b) || a > b)
            return false;
        // Bounds given as source ids are brought down to pixel numbers, so both name forms compare
        // alike afterwards.
        if (sep == '_') {
            a >>= 43;
            b >>= 43;
        }
        // Level 8 has 12 faces of 256 x 256 pixels, 786432 in all; a larger number means the name
        // is not a range of pixels.
        if (b >= 12u * 65536u)
            return false;
        first = std::int64_t(a);
        last = std::int64_t(b);
        return true;
    }
    return false;
}

bool endsWith(const std::string &s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isCsv(const std::string &name) { return endsWith(name, ".csv") || endsWith(name, ".csv.gz"); }

// Moves bit i to bit 2i, leaving a gap after each: 5 (binary 101) becomes 17 (binary 10001).
// healpixNested fills the gaps with the other coordinate.
std::uint64_t spreadBits(std::uint64_t v)
{
    std::uint64_t out = 0;
    for (int i = 0; i < 32; ++i)
        out |= ((v >> i) & 1u) << (2 * i);
    return out;
}

} // namespace

std::int16_t gaiaClassNumber(std::string_view name)
{
    // The result is the place in this table plus one, so "AGN" gives 3 and the order must not
    // change. A joined entry such as "DSCT|GDOR|SXPHE" matches only as the whole string, not by
    // one of its parts.
    static const char *const classes[25] = {
        "ACV|CP|MCP|ROAM|ROAP|SXARI", "ACYG", "AGN", "BCEP", "BE|GCAS|SDOR|WR", "CEP", "CV", "DSCT|GDOR|SXPHE",
        "ECL", "ELL", "EP", "LPV", "MICROLENSING", "RCB", "RR", "RS", "S", "SDB", "SN", "SOLAR_LIKE", "SPB",
        "SYST", "WD", "YSO", "GALAXY"};
    for (int i = 0; i < 25; ++i)
        if (name == classes[i])
            return std::int16_t(i + 1);
    return 0;
}

// HEALPix nested indexing (Gorski et al. 2005, ApJ 622, 759, section 4 and the
// ang2pix_nest routine of its appendix): face from the polar or equatorial regime,
// then the pixel's (x, y) in the face interleaved bit by bit.
std::int64_t healpixNested(int order, double raDeg, double decDeg)
{
    // nside is the number of pixels along a face's edge, 256 for order 8. It is a power of two,
    // which lets `& (nside - 1)` below stand for the remainder.
    const std::int64_t nside = std::int64_t(1) << order;
    const double z = std::sin(decDeg * Deg), za = std::fabs(z);
    double phi = std::fmod(raDeg, 360.0);
    if (phi < 0.0)
        phi += 360.0;
    const double tt = phi / 90.0;  // in [0, 4)
    std::int64_t face, ix, iy;
    // Equatorial belt: jp and jm count the pixel edge lines that rise and fall across the place.
    // For order 8 at 0, 0 both are 128, so face 4, ix 128, iy 127, and the pixel is 289450.
    if (za <= 2.0 / 3.0) {
        const double t1 = double(nside) * (0.5 + tt), t2 = double(nside) * z * 0.75;
        const std::int64_t jp = std::int64_t(t1 - t2), jm = std::int64_t(t1 + t2);
        const std::int64_t ifp = jp / nside, ifm = jm / nside;
        // Equal quotients mean one of the belt faces 4 to 7; otherwise the smaller one tells a
        // northern face, 0 to 3, from a southern one, 8 to 11.
        face = ifp == ifm ? (ifp | 4) : (ifp < ifm ? ifp : ifm + 8);
        ix = jm & (nside - 1);
        iy = nside - (jp & (nside - 1)) - 1;
    } else {
        // Adding 360 to a tiny negative angle can round to 360 itself, making tt 4; the limit
        // keeps the face in range.
        const std::int64_t ntt = std::min<std::int64_t>(3, std::int64_t(tt));
        const double tp = tt - double(ntt);
        const double tmp = double(nside) * std::sqrt(3.0 * (1.0 - za));
        // On a face's edge the product can reach nside, one past the last pixel, so both indices
        // are held at nside - 1.
        const std::int64_t jp = std::min(nside - 1, std::int64_t(tp * tmp));
        const std::int64_t jm = std::min(nside - 1, std::int64_t((1.0 - tp) * tmp));
        if (z >= 0) {
            face = ntt;
            ix = nside - jm - 1;
            iy = nside - jp - 1;
        } else {
            face = ntt + 8;
            ix = jp;
            iy = jm;
        }
    }
    // ix takes the even bits and iy the odd ones, so neighbouring pixels of a face mostly have
    // close numbers and a file can cover a patch of sky with one range.
    return face * nside * nside + std::int64_t(spreadBits(std::uint64_t(ix)) | (spreadBits(std::uint64_t(iy)) << 1));
}

// Replaces `text` with the unpacked content. On false it may hold a part of the file and must not
// be used.
bool readCsvFile(const std::string &path, std::string &text)
{
    const int fd = files::OpenRegular(path);
    if (fd < 0)
        return false;
    gzFile f = gzdopen(fd, "rb");  // reads plain files as they are
    // Once gzdopen succeeds the descriptor belongs to the gzFile and gzclose closes it; only on
    // failure is it still ours to close.
    if (!f) {
        ::close(fd);
        return false;
    }
    text.clear();
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const int n = gzread(f, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The limit is on unpacked bytes, which the size of a gzipped file does not tell
        // beforehand.
        if (text.size() + std::size_t(n) > MaxCsvBytes) {
            ok = false;
            break;
        }
        text.append(buffer, std::size_t(n));
    }
    // A gzip stream cut short can end with an ordinary zero from gzread; the error state shows it.
    // It must be asked for before gzclose frees the stream.
    int err = Z_OK;
    gzerror(f, &err);
    if (err != Z_OK && err != Z_STREAM_END)
        ok = false;
    gzclose(f);
    return ok;
}

void parseGaiaCsv(std::string_view text, GaiaFileContent &content)
{
    // The header decides everything that follows: lines before it are skipped, and it fixes the
    // column numbers, the edition and the default epoch. Each later line becomes one star or adds
    // to `damaged`.
    content = GaiaFileContent{};
    Columns columns;
    bool header = false;
    long cId = -1, cRa = -1, cDec = -1, cRaE = -1, cDecE = -1, cPlx = -1, cPlxE = -1, cPmRa = -1, cPmRaE = -1,
         cPmDec = -1, cPmDecE = -1, cRuwe = -1, cG = -1, cBp = -1, cRp = -1, cRv = -1, cTeff = -1, cRadius = -1,
         cLum = -1, cEpoch = -1;
    double defaultEpoch = 2015.5;
    std::vector<std::string_view> f;
    std::size_t keep = 0;  // the fields up to the last column read
    forEachTextLine(text, [&](std::string_view line) {
        if (line.empty() || line.front() == '#')
            return true;
        if (!header) {
            if (!isHeader(line))
                return true;
            splitCsv(line, columns.names);
            cId = columns.at("source_id");
            cRa = columns.at("ra");
            cDec = columns.at("dec");
            cRaE = columns.at("ra_error");
            cDecE = columns.at("dec_error");
            cPlx = columns.at("parallax");
            cPlxE = columns.at("parallax_error");
            cPmRa = columns.at("pmra");
            cPmRaE = columns.at("pmra_error");
            cPmDec = columns.at("pmdec");
            cPmDecE = columns.at("pmdec_error");
            cRuwe = columns.at("ruwe");
            cG = columns.at("phot_g_mean_mag");
            cBp = columns.at("phot_bp_mean_mag");
            cRp = columns.at("phot_rp_mean_mag");
            cRv = columns.at("radial_velocity");
            // The radial velocity goes by a second name in some tables; the plain name wins when
            // both are there.
            if (cRv < 0)
                cRv = columns.at("dr2_radial_velocity");
            cTeff = columns.at("teff_val");
            cRadius = columns.at("radius_val");
            cLum = columns.at("lum_val");
            cEpoch = columns.at("ref_epoch");
            // The ruwe column tells the two editions apart, and with them the epoch assumed when a
            // line gives none.
            content.edition = cRuwe >= 0 ? 2 : 1;
            defaultEpoch = cRuwe >= 0 ? 2016.0 : 2015.5;
            // A header lacking the identifier or a coordinate is refused: the edition returns to
            // 0, which makes content reject the file, unless a later line proves a usable header.
            header = cId >= 0 && cRa >= 0 && cDec >= 0;
            if (!header)
                content.edition = 0;
            // Absent columns are -1 and do not affect the maximum. If the last wanted column is
            // number 40, 41 fields are stored per line and the rest only counted.
            keep = std::size_t(1 + std::max({cId, cRa, cDec, cRaE, cDecE, cPlx, cPlxE, cPmRa, cPmRaE, cPmDec, cPmDecE,
                                             cRuwe, cG, cBp, cRp, cRv, cTeff, cRadius, cLum, cEpoch}));
            return true;
        }
        const std::size_t count = splitCsv(line, f, keep);
        // Room for the file's lines as long as the first (at most 2^18 before growing).
        if (content.stars.empty())
            content.stars.reserve(std::min<std::size_t>(text.size() / (line.size() + 1) + 1, std::size_t(1) << 18));
        // An absent column yields an empty field, which `real` refuses, so missing columns and
        // blank values both end as a false `has` flag.
        auto field = [&](long c) { return c >= 0 && std::size_t(c) < f.size() ? f[std::size_t(c)] : std::string_view(); };
        auto get = [&](long c, double &v) { return real(field(c), v); };
        GaiaStar s;
        // The full field count is compared, so a line cut short is dropped even when the columns
        // wanted are intact.
        if (count != columns.names.size() || !unsignedId(field(cId), s.sourceId) || !get(cRa, s.ra) ||
            !get(cDec, s.dec) || s.ra < 0.0 || s.ra >= 360.0 || s.dec < -90.0 || s.dec > 90.0) {
            ++content.damaged;
            return true;
        }
        get(cRaE, s.raError);
        get(cDecE, s.decError);
        s.hasParallax = get(cPlx, s.parallax);
        get(cPlxE, s.parallaxError);
        s.hasPmRa = get(cPmRa, s.pmRa);
        get(cPmRaE, s.pmRaError);
        s.hasPmDec = get(cPmDec, s.pmDec);
        get(cPmDecE, s.pmDecError);
        s.hasRuwe = get(cRuwe, s.ruwe);
        s.hasG = get(cG, s.g);
        s.hasBp = get(cBp, s.bp);
        s.hasRp = get(cRp, s.rp);
        const bool rv = get(cRv, s.radialVelocity), teff = get(cTeff, s.teff), radius = get(cRadius, s.radius),
                   lum = get(cLum, s.luminosity);
        s.hasAstrophysics = rv || teff || radius || lum;
        double epoch = defaultEpoch;
        // The epoch is set again on failure because reading "nan" or a far-off year has already
        // overwritten it.
        if (!get(cEpoch, epoch) || std::fabs(epoch - 2000.0) > 100.0)
            epoch = defaultEpoch;
        // Back to 2000.0, the epoch the chart carries every catalogue from.
        const double years = 2000.0 - epoch, cd = std::cos(s.dec * Deg);
        // Motions are in milliarcseconds a year, 3.6e6 to the degree. From 2016.0, 16 years back
        // at 9000 a year is -0.04 degree.
        if (s.hasPmDec)
            s.dec = std::clamp(s.dec + s.pmDec * years / 3.6e6, -90.0, 90.0);
        // Gaia's pmra is measured along the sky, cosine of the declination included, so it is
        // divided out to give a change of right ascension. At the pole itself that has no meaning
        // and the step is left out.
        if (s.hasPmRa && cd > 1e-9) {
            s.ra = std::fmod(s.ra + s.pmRa / cd * years / 3.6e6, 360.0);
            if (s.ra < 0.0)
                s.ra += 360.0;
        }
        content.stars.push_back(s);
        return true;
    });
    // By declination, sorting keys rather than the large records, then one gather.
    std::vector<std::pair<double, std::uint32_t>> keys(content.stars.size());
    // The index as second member makes equal declinations keep their file order.
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {content.stars[i].dec, std::uint32_t(i)};
    std::sort(keys.begin(), keys.end());
    std::vector<GaiaStar> sorted;
    sorted.reserve(keys.size());
    for (const auto &k : keys)
        sorted.push_back(content.stars[k.second]);
    content.stars.swap(sorted);
}

bool GaiaCatalogue::open(const std::string &folder)
{
    // Everything tied to the previous folder is dropped first, so pointers from content do not
    // survive this call. No catalogue file is read yet; false means the folder cannot be listed or
    // holds no matching name.
    m_folder = folder;
    m_files.clear();
    m_cache.clear();
    m_variability.reset();
    m_variabilityRead = false;
    DIR *d = opendir(folder.c_str());
    if (!d)
        return false;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("GaiaSource", 0) != 0 || !isCsv(name))
            continue;
        File f{name};
        // A first pixel of -1 marks a file whose name tells no range; searches then have to
        // consider it every time.
        if (!rangeOfName(name, f.first, f.last))
            f.first = f.last = -1;
        m_files.push_back(f);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes edition and lookUp try the files in the same
    // order on each run.
    std::sort(m_files.begin(), m_files.end(), [](const File &a, const File &b) { return a.name < b.name; });
    return !m_files.empty();
}

// The pointer belongs to the cache and holds only until a later call that loads another file, or
// open. A failed file is not remembered, so it is read again at the next request.
const GaiaFileContent *GaiaCatalogue::content(const std::string &name)
{
    if (auto it = m_cache.find(name); it != m_cache.end())
        return it->second.get();
    std::string text;
    if (!readCsvFile(m_folder + "/" + name, text))
        return nullptr;
    auto c = std::make_unique<GaiaFileContent>();
    parseGaiaCsv(text, *c);
    if (c->edition == 0)
        return nullptr;
    if (m_cache.size() >= MaxCachedFiles)
        m_cache.clear();
    return m_cache.emplace(name, std::move(c)).first->second.get();
}

std::int16_t GaiaCatalogue::edition()
{
    // The first file that can be read speaks for the folder, at the cost of parsing it whole; 0
    // when none can.
    for (const File &f : m_files)
        if (const GaiaFileContent *c = content(f.name))
            return c->edition;
    return 0;
}

std::vector<std::string> GaiaCatalogue::filesFor(double decMin, double decMax, double raMin, double raMax) const
{
    // The level-8 pixels (about 0.23 degree) of the field: points every 0.05 degree over
    // the field widened by a quarter of a degree, so that no pixel touching it is missed.
    std::vector<std::int64_t> pixels;
    const double margin = 0.25, step = 0.05;
    const double d0 = std::max(-90.0, decMin - margin), d1 = std::min(90.0, decMax + margin);
    // A field across 0h comes with raMin above raMax: 350 to 10 gives a span of 20.
    double span = raMin <= raMax ? raMax - raMin : raMax + 360.0 - raMin;
    // Close to a pole a small field can touch all right ascensions, so the whole circle is
    // sampled.
    const bool whole = span >= 359.0 || d0 <= -89.0 || d1 >= 89.0;
    // The loop runs one step beyond d1 while `dd` is held at d1, so the field's edge is sampled
    // even if the steps do not land on it.
    for (double dec = d0; dec <= d1 + step; dec += step) {
        const double dd = std::min(dec, d1);
        // The floor keeps the right ascension steps finite at the poles, where the cosine
        // vanishes.
        const double cd = std::max(std::cos(dd * Deg), 0.01);
        const double r0 = whole ? 0.0 : raMin - margin / cd;
        const double r1 = whole ? 360.0 : raMin + span + margin / cd;
        const double rs = std::min(step / cd, 1.0);
        // These angles may lie below 0 or above 360; healpixNested brings them back into one turn.
        for (double ra = r0; ra <= r1 + rs; ra += rs)
            pixels.push_back(healpixNested(8, std::min(ra, r1), dd));
    }
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    std::vector<std::string> out;
    for (const File &f : m_files) {
        if (f.first < 0) {
            out.push_back(f.name);
            continue;
        }
        // The first sampled pixel not below the file's range decides: with pixels 5 and 90, a file
        // of 10 to 80 finds 90, beyond its end, and is left out.
        const auto it = std::lower_bound(pixels.begin(), pixels.end(), f.first);
        if (it != pixels.end() && *it <= f.last)
            out.push_back(f.name);
    }
    return out;
}

std::int16_t GaiaCatalogue::lookUp(std::uint64_t sourceId, double raDeg, double decDeg, GaiaStar &star)
{
    // By the identifier first: a star of large proper motion stands far from its
    // catalogue place on a chart of another epoch (Barnard's star moves 10" a year). The
    // source_id holds the star's HEALPix pixel (level 8: source_id / 2^43, Gaia DR2
    // documentation 14.1.1), which names the files that can hold it.
    const std::int64_t pixel = std::int64_t(sourceId >> 43);
    std::int16_t error = 0;
    for (const File &f : m_files) {
        if (f.first >= 0 && (pixel < f.first || pixel > f.last))
            continue;
        const GaiaFileContent *c = content(f.name);
        if (!c) {
            // An unreadable file does not end the search, but it is remembered: the star might be
            // in it, so a miss then reports the access error rather than NotFound.
            error = GaiaError::CannotAccess;
            continue;
        }
        for (const GaiaStar &s : c->stars)
            if (s.sourceId == sourceId) {
                // The star is copied out, so the caller does not depend on the cache keeping its
                // file.
                star = s;
                return 0;
            }
    }
    // Then the files about the place (a file whose name's range does not follow the
    // identifiers it holds).
    bool found = false;
    const double reach = 0.05, cd = std::max(std::cos(decDeg * Deg), 0.01);
    // Adding 360 before the remainder keeps both limits in 0 to 360. For a place at 0.01 on the
    // equator they are 359.96 and 0.06, a field across 0h.
    const double raMin = std::fmod(raDeg - reach / cd + 360.0, 360.0), raMax = std::fmod(raDeg + reach / cd + 360.0, 360.0);
    const std::int16_t e = visit(decDeg - reach, decDeg + reach, raMin, raMax, [&](const GaiaStar &s) {
        if (!found && s.sourceId == sourceId) {
            star = s;
            found = true;
        }
    });
    if (found)
        return 0;
    return error != 0 ? error : e != 0 ? e : GaiaError::NotFound;
}

std::int16_t GaiaCatalogue::variability(std::uint64_t sourceId, GaiaVariability &record, bool &listed)
{
    listed = false;
    if (!m_variabilityRead) {
        // Set before the attempt, so a missing or unreadable summary is not looked for again at
        // each star; open clears it.
        m_variabilityRead = true;
        DIR *d = opendir(m_folder.c_str());
        std::string file;
        if (d) {
            while (dirent *e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.rfind("vari_summary", 0) == 0 && isCsv(name))
                    file = name;
            }
            closedir(d);
        }
        std::string text;
        if (file.empty() || !readCsvFile(m_folder + "/" + file, text))
            return GaiaError::Variability;
        // Filled aside and handed to the member only at the end. A source listed twice keeps its
        // last line.
        auto table = std::make_unique<std::map<std::uint64_t, GaiaVariability>>();
        Columns columns;
        bool header = false;
        long cId = -1, cClass = -1, cScore = -1, cFlags[11] = {}, cStats[3][5] = {};
        static const char *const flagNames[11] = {
            "in_vari_rrlyrae", "in_vari_cepheid", "in_vari_planetary_transit", "in_vari_short_timescale",
            "in_vari_long_period_variable", "in_vari_eclipsing_binary", "in_vari_rotation_modulation",
            "in_vari_ms_oscillator", "in_vari_agn", "in_vari_microlensing", "in_vari_compact_companion"};
        static const char *const bands[3] = {"g_fov", "bp", "rp"};
        static const char *const stats[5] = {"num_selected_", "min_mag_", "max_mag_", "mean_mag_", "median_mag_"};
        std::vector<std::string_view> f;
        forEachTextLine(text, [&](std::string_view line) {
            if (line.empty() || line.front() == '#')
                return true;
            if (!header) {
                if (!isHeader(line))
                    return true;
                splitCsv(line, columns.names);
                cId = columns.at("source_id");
                cClass = columns.at("best_class_name");
                cScore = columns.at("best_class_score");
                for (int i = 0; i < 11; ++i)
                    cFlags[i] = columns.at(flagNames[i]);
                for (int b = 0; b < 3; ++b)
                    for (int s = 0; s < 5; ++s)
                        cStats[b][s] = columns.at(std::string(stats[s]) + bands[b]);
                // Only the identifier is required; other absent columns leave their values as a
                // new record has them.
                header = cId >= 0;
                return true;
            }
            splitCsv(line, f);
            auto field = [&](long c) {
                return c >= 0 && std::size_t(c) < f.size() ? f[std::size_t(c)] : std::string_view();
            };
            GaiaVariability v;
            if (f.size() != columns.names.size() || !unsignedId(field(cId), v.sourceId))
                return true;
            v.bestClass = gaiaClassNumber(field(cClass));
            double x = 0.0;
            if (real(field(cScore), x) && x >= 0.0 && x <= 1.0)
                v.score255 = std::int16_t(std::lround(x * 255.0));
            for (int i = 0; i < 11; ++i)
                v.flags[i] = truth(field(cFlags[i])) ? 1 : 0;
            for (int b = 0; b < 3; ++b)
                for (int s = 0; s < 5; ++s)
                    if (real(field(cStats[b][s]), x)) {
                        // Entry 0 is a count and stays as it is; the magnitudes become
                        // thousandths, 12.345 giving 12345.
                        const double scaled = s == 0 ? x : x * 1000.0;
                        // A value too large for 16 bits is left unset: magnitude 33 would be
                        // 33000.
                        if (scaled > -32768.0 && scaled < 32768.0)
                            v.stats[b][s] = std::int16_t(std::lround(scaled));
                    }
            (*table)[v.sourceId] = v;
            return true;
        });
        if (!header)
            return GaiaError::Variability;
        m_variability = std::move(table);
    }
    // Reached on later calls after a failed first read, which gets the same error again.
    if (!m_variability)
        return GaiaError::Variability;
    // A source that is not in the table is no error: the result is 0 with `listed` false and
    // `record` untouched.
    const auto it = m_variability->find(sourceId);
    if (it != m_variability->end()) {
        record = it->second;
        listed = true;
    }
    return 0;
}

} // namespace vur::catalog
