// Find searches: objects of the catalogue files looked up by number or by name through
// indexes built once per opened file (sorted number arrays; hashes of folded names, the
// first record in file order kept for a repeated key). Every search answers the place
// the last chart computation gives the object: stars carried by proper motion to the
// epoch of that computation exactly as the star loop carries them, deep-sky objects at
// their J2000 place, so that a selection by those coordinates (compared as singles)
// finds the drawn object.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vur/catalogstore.h"
#include "vur/findsearch.h"
#include "vur/gcvsinfo.h"
#include "vur/gcvstext.h"
#include "vur/gliese.h"
#include "vur/vur.h"

namespace vur {

namespace {

struct ConstellationRow {
    const char *latin, *abbreviation, *genitive, *french;
};
constexpr ConstellationRow kConstellationRows[88] = {
#include "vur/constellationtable.inc"
};

const char *const kGreekNames[24] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                     "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi",
                                     "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega"};

// Key of a number index: the number and the record it leads to.
using NumberIndex = std::vector<std::pair<std::int32_t, std::uint32_t>>;

void sortKeepFirst(NumberIndex &index)
{
    // By number, then record: among equal numbers the record first in file order comes first.
    // A stable least-significant-digit radix sort on the number (11-bit digits, the sign bit
    // flipped so negative numbers come first; digits equal in every key are skipped), then
    // each run of one number ordered by record: the same order as sorting the pairs, in
    // linear time. Runs are short and usually already ordered (records pushed in file order).
    const std::size_t n = index.size();
    if (n < 2 || std::is_sorted(index.begin(), index.end()))
        return;
    NumberIndex buffer(n);
    NumberIndex *from = &index, *to = &buffer;
    auto key = [](const std::pair<std::int32_t, std::uint32_t> &e) { return std::uint32_t(e.first) ^ 0x80000000u; };
    for (int shift = 0; shift < 32; shift += 11) {
        std::size_t count[2048 + 1] = {};
        for (const auto &e : *from)
            ++count[((key(e) >> shift) & 2047u) + 1];
        if (count[((key((*from)[0]) >> shift) & 2047u) + 1] == n)
            continue; // one digit value for every key: this pass would not move anything
        for (std::size_t d = 1; d <= 2048; ++d)
            count[d] += count[d - 1];
        for (const auto &e : *from)
            (*to)[count[(key(e) >> shift) & 2047u]++] = e;
        std::swap(from, to);
    }
    if (from != &index)
        index.swap(buffer);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && index[j].first == index[i].first)
            ++j;
        if (j - i > 1 && !std::is_sorted(index.begin() + std::ptrdiff_t(i), index.begin() + std::ptrdiff_t(j)))
            std::sort(index.begin() + std::ptrdiff_t(i), index.begin() + std::ptrdiff_t(j));
        i = j;
    }
}

bool lookUp(const NumberIndex &index, std::int32_t number, std::uint32_t &record)
{
    auto it = std::lower_bound(index.begin(), index.end(), number,
                               [](const auto &e, std::int32_t n) { return e.first < n; });
    if (it == index.end() || it->first != number)
        return false;
    record = it->second;
    return true;
}

using NameIndex = std::unordered_map<std::string, std::uint32_t>;

void addName(NameIndex &index, const std::string &folded, std::uint32_t record)
{
    if (!folded.empty())
        index.emplace(folded, record); // an existing key (first in file order) is kept
}

std::string fixedText(const char *p, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

// A star's place at the epoch of the last chart computation, as LoadedStars::carry
// computes it, with the star loop's wrap of the right ascension.
template <typename File>
void starPlace(const catalog::LoadedStars<File> &stars, std::uint32_t i, double &ra, double &dec)
{
    const double t = catalog::libraryStore().lastEpoch - 2000.0;
    const double *ra0 = stars.angles.ra.data();
    const double *dec0 = stars.angles.dec.data();
    const float *raRate = stars.angles.raRate.data();
    const float *decRate = stars.angles.decRate.data();
    ra = ra0[i] + raRate[i] * t;
    dec = dec0[i] + decRate[i] * t;
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    else if (ra >= 2.0 * M_PI)
        ra -= 2.0 * M_PI;
}

void deepSkyPlace(const catalog::LoadedDeepSky &d, std::uint32_t i, double &ra, double &dec)
{
    ra = d.angles.ra[i];
    dec = d.angles.dec[i];
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    else if (ra >= 2.0 * M_PI)
        ra -= 2.0 * M_PI;
}

// ------------------------------------------------------------------ the indexes

struct StarIndexes {
    const void *hipFile = nullptr, *details = nullptr;
    NumberIndex sao, hip;          // -> vur.hip record
    NumberIndex hdToSao;           // from vur.sai
    NameIndex names;               // folded proper name -> SAO number
};

struct NamedIndexes {
    const void *file = nullptr;
    NameIndex names;
};

struct DeepSkyIndexes {
    const void *file = nullptr;
    NumberIndex ngcIc;   // NGC n, IC -n
    NumberIndex messier; // Messier number
    NumberIndex pgc;
    NameIndex designations;
};

int constellationByName(const std::string &name);

// A designation "greek Abb" (the lowest component), "n Abb" or "HIP n" read once, then
// matched against the star details in one pass shared by every designation.
struct DesignationQuery {
    int constellation = -1, letter = 0, flamsteed = 0;
    std::int32_t hip = 0;
    bool valid = false;
    std::int32_t sao = 0; // the answer; 0 when none
    int bestIndex = 1000;

    explicit DesignationQuery(const std::string &designation)
    {
        const std::size_t blank = designation.find(' ');
        if (blank == std::string::npos)
            return;
        const std::string first = designation.substr(0, blank);
        if (first == "HIP") {
            // A star known by its Hipparcos number (Latin-letter designations, other names).
            hip = std::atoi(designation.c_str() + blank + 1);
            valid = hip > 0;
            return;
        }
        constellation = constellationByName(designation.substr(blank + 1));
        for (int k = 0; k < 24; ++k)
            if (first == kGreekNames[k])
                letter = k + 1;
        if (!letter)
            flamsteed = std::atoi(first.c_str());
        valid = constellation >= 0 && (letter || flamsteed > 0);
    }

    // Records in file order: the first match kept, for a letter the lowest component.
    void consider(const catalog::StarDetailsRecord &d)
    {
        if (!valid)
            return;
        if (hip > 0) {
            if (d.hip == hip && bestIndex == 1000) {
                bestIndex = 0;
                sao = d.sao;
            }
            return;
        }
        if (d.constellation != constellation || (letter ? d.bayer != letter : d.flamsteed != flamsteed))
            return;
        const int index = letter ? std::max<int>(d.bayerIndex, 0) : 0;
        if (index < bestIndex) {
            bestIndex = index;
            sao = d.sao;
        }
    }
};

StarIndexes &starIndexes(std::string *why)
{
    static StarIndexes ix;
    auto &store = catalog::libraryStore();
    auto *stars = store.hipparcos(why);
    const catalog::StarDetailsFile *details = store.starDetails(why);
    if (stars && stars->file.get() != ix.hipFile) {
        ix.sao.clear();
        ix.hip.clear();
        const catalog::StarRecord *r = stars->file->records();
        const std::uint32_t n = stars->file->count();
        ix.sao.reserve(n);
        ix.hip.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (r[i].id > 0)
                ix.sao.emplace_back(r[i].id, i);
            if (r[i].hip > 0)
                ix.hip.emplace_back(r[i].hip, i);
        }
        sortKeepFirst(ix.sao);
        sortKeepFirst(ix.hip);
        ix.hipFile = stars->file.get();
    }
    if (details && details != ix.details) {
        ix.hdToSao.clear();
        ix.names.clear();
        const catalog::StarDetailsRecord *d = details->records();
        const std::uint32_t n = details->count();
        ix.hdToSao.reserve(n);
        ix.names.reserve(8192);
        std::vector<DesignationQuery> aliases;
        aliases.reserve(ProperNameAliases().size());
        // Each record is offered only to the designations of its constellation and to those
        // given by Hipparcos number.
        std::vector<std::size_t> byConstellation[88], byHip;
        for (const ProperNameAlias &a : ProperNameAliases()) {
            aliases.emplace_back(a.designation);
            const DesignationQuery &q = aliases.back();
            if (q.valid && q.hip > 0)
                byHip.push_back(aliases.size() - 1);
            else if (q.valid && q.constellation < 88)
                byConstellation[q.constellation].push_back(aliases.size() - 1);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            if (d[i].constellation >= 0 && d[i].constellation < 88)
                for (std::size_t k : byConstellation[d[i].constellation])
                    aliases[k].consider(d[i]);
            for (std::size_t k : byHip)
                aliases[k].consider(d[i]);
            if (d[i].hd > 0)
                ix.hdToSao.emplace_back(d[i].hd, std::uint32_t(d[i].sao));
            if (d[i].nameOffset >= 0) {
                const std::size_t at = std::size_t(details->extra()) + std::size_t(d[i].nameOffset);
                if (at < details->size()) {
                    const char *p = reinterpret_cast<const char *>(details->base() + at);
                    addName(ix.names, FoldName(fixedText(p, details->size() - at)), std::uint32_t(d[i].sao));
                }
            }
        }
        sortKeepFirst(ix.hdToSao);
        for (std::size_t k = 0; k < aliases.size(); ++k) {
            const ProperNameAlias &a = ProperNameAliases()[k];
            const std::int32_t sao = aliases[k].sao;
            if (sao > 0 && ix.names.find(FoldName(a.name)) == ix.names.end())
                addName(ix.names, FoldName(a.name), std::uint32_t(sao));
        }
        ix.details = details;
    }
    return ix;
}

NamedIndexes &namedIndexes(bool wds, catalog::LoadedStars<catalog::NamedStarFile> *&stars, std::string *why)
{
    static NamedIndexes gcvsIx, wdsIx;
    NamedIndexes &ix = wds ? wdsIx : gcvsIx;
    auto &store = catalog::libraryStore();
    stars = wds ? store.wds(why) : store.gcvs(why);
    if (stars && stars->file.get() != ix.file) {
        ix.names.clear();
        const std::uint32_t n = stars->file->count();
        ix.names.reserve(n);
        const catalog::NamedStarRecord *r = stars->file->records();
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::string key = FoldName(fixedText(r[i].name, 16));
            if (key.empty())
                continue;
            // A WDS identifier names every star of its system in the file (alpha Cen A and
            // Proxima, two degrees apart): the search finds the brightest, the AB pair's
            // primary, whatever zone comes first in the file.
            const auto [at, added] = ix.names.emplace(key, i);
            if (!added && wds && r[i].star.vmag < r[at->second].star.vmag)
                at->second = i;
        }
        ix.file = stars->file.get();
    }
    return ix;
}

enum class DeepSkyFileId { Ngc, Pgc, Sac };

DeepSkyIndexes &deepSkyIndexes(DeepSkyFileId id, const catalog::LoadedDeepSky *&d, std::string *why)
{
    static DeepSkyIndexes ixs[3];
    DeepSkyIndexes &ix = ixs[int(id)];
    auto &store = catalog::libraryStore();
    d = id == DeepSkyFileId::Ngc ? store.ngc(why) : id == DeepSkyFileId::Pgc ? store.pgc(why) : store.sac(why);
    if (d && d->file.get() != ix.file) {
        ix = DeepSkyIndexes{};
        const catalog::DeepSkyRecord *r = d->file->records();
        const std::uint32_t n = d->file->count();
        if (id == DeepSkyFileId::Pgc)
            ix.pgc.reserve(n);
        else if (id == DeepSkyFileId::Sac)
            ix.designations.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (id == DeepSkyFileId::Pgc) {
                if (r[i].number > 0)
                    ix.pgc.emplace_back(r[i].number, i);
                continue;
            }
            if (id == DeepSkyFileId::Ngc && (r[i].flags & 1) && r[i].number != 0)
                ix.ngcIc.emplace_back(r[i].number, i);
            if (r[i].messier > 0)
                ix.messier.emplace_back(r[i].messier, i);
            if (id == DeepSkyFileId::Sac)
                addName(ix.designations, FoldName(NormaliseDesignation(fixedText(r[i].designation, 24))), i);
        }
        sortKeepFirst(ix.ngcIc);
        sortKeepFirst(ix.messier);
        sortKeepFirst(ix.pgc);
        ix.file = d->file.get();
    }
    return ix;
}

// A whole number written in decimal digits, with an optional sign; false beyond 32 bits.
bool parseInt32(const std::string &text, std::int32_t &value)
{
    if (text.empty())
        return false;
    std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size())
        return false;
    long long v = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        v = v * 10 + (text[k] - '0');
        if (v > 2147483648LL)
            return false;
    }
    if (text[0] == '-')
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = std::int32_t(v);
    return true;
}

int constellationByName(const std::string &name)
{
    const std::string f = FoldName(name);
    if (f.empty())
        return -1;
    for (int i = 0; i < 88; ++i)
        if (FoldName(kConstellationRows[i].abbreviation) == f || FoldName(kConstellationRows[i].latin) == f ||
            FoldName(kConstellationRows[i].genitive) == f || FoldName(kConstellationRows[i].french) == f)
            return i;
    return -1;
}

} // namespace

// ------------------------------------------------------------------ helpers

std::string FoldName(const std::string &text)
{
    // Windows-1252 letters folded to their plain lower-case ASCII letter.
    static const char kFold[64 + 1] = "aaaaaaaceeeeiiiidnooooo*ouuuuyts"
                                      "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else if (c >= 0xC0)
            out += kFold[c - 0xC0];
        else if (c == 0x8A || c == 0x9A)
            out += 's';
        else if (c == 0x8E || c == 0x9E)
            out += 'z';
        else if (c == 0x9F)
            out += 'y';
        else if (c == 0x8C || c == 0x9C) {
            out += "oe";
        } else
            out += char(c);
    }
    return out;
}

std::string NormaliseDesignation(const std::string &text)
{
    // Runs of blanks become one, leading and trailing blanks go: "M  31 " reads "M 31".
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::int16_t ConstellationIndex(const char *name) { return std::int16_t(constellationByName(name ? name : "")); }

// ------------------------------------------------------------------ star searches

std::int16_t SearchSaoNum(std::int32_t saoNumber, double &ra, double &dec)
{
    ra = dec = 0.0;
    std::string why;
    StarIndexes &ix = starIndexes(&why);
    auto *stars = catalog::libraryStore().hipparcos(&why);
    if (!stars)
        return -2;
    std::uint32_t i = 0;
    if (saoNumber <= 0 || !lookUp(ix.sao, saoNumber, i))
        return -1;
    starPlace(*stars, i, ra, dec);
    return 0;
}

std::int16_t SearchHipparcos(std::int16_t /*properMotion*/, std::int32_t hip, double &ra, double &dec,
                             std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    StarIndexes &ix = starIndexes(&why);
    auto *stars = catalog::libraryStore().hipparcos(&why);
    if (!stars) {
        error = CannotOpenHipparcos;
        return -1;
    }
    std::uint32_t i = 0;
    if (hip <= 0 || !lookUp(ix.hip, hip, i))
        return -1;
    starPlace(*stars, i, ra, dec);
    return 0;
}

std::int16_t SearchGliese(const char *text, double &ra, double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string_view t = text ? std::string_view(text) : std::string_view();
    // The Find window hands "gl " and the identifier as typed.
    if (t.size() >= 3 && (t[0] == 'g' || t[0] == 'G') && (t[1] == 'l' || t[1] == 'L') && t[2] == ' ')
        t.remove_prefix(3);
    GlieseStar star;
    if (FindGlieseStar(t, star, error) != 0) {
        if (error == GlieseError::NotFound)
            error = 0;
        return -1;
    }
    // As the chart carries it: degrees, mas/yr (RA with cos DE), Julian years from J2000.
    constexpr double Deg = M_PI / 180.0, MasToDeg = 1.0 / 3.6e6;
    const double years = catalog::libraryStore().lastEpoch - 2000.0;
    const double ra0 = star.ra2000 / Deg, dec0 = star.de2000 / Deg;
    const double cd0 = std::cos(dec0 * Deg);
    dec = (dec0 + star.pmDe2000 * MasToDeg * years) * Deg;
    ra = (ra0 + (cd0 > 1e-9 ? star.pmRa2000 / cd0 : 0.0) * MasToDeg * years) * Deg;
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    else if (ra >= 2.0 * M_PI)
        ra -= 2.0 * M_PI;
    return 0;
}

std::int16_t SearchHD(std::int32_t hd, double &ra, double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    StarIndexes &ix = starIndexes(&why);
    std::uint32_t sao = 0;
    if (hd <= 0 || !lookUp(ix.hdToSao, hd, sao))
        return -1;
    return SearchSaoNum(std::int32_t(sao), ra, dec) == 0 ? 0 : -1;
}

std::int16_t SearchProperName(const char *name, double &ra, double &dec, std::int32_t &saoNumber)
{
    ra = dec = 0.0;
    saoNumber = 0;
    if (!name)
        return -1;
    std::string why;
    StarIndexes &ix = starIndexes(&why);
    auto it = ix.names.find(FoldName(name));
    if (it == ix.names.end())
        return -1;
    if (SearchSaoNum(std::int32_t(it->second), ra, dec) != 0)
        return -1;
    saoNumber = std::int32_t(it->second);
    return 0;
}

std::int16_t SearchGCVSbyName(const char *name, double &ra, double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    catalog::LoadedStars<catalog::NamedStarFile> *stars = nullptr;
    NamedIndexes &ix = namedIndexes(false, stars, &why);
    if (!stars) {
        error = CannotOpenGcvs;
        return -1;
    }
    auto it = ix.names.find(FoldName(NormaliseDesignation(name ? name : "")));
    if (it == ix.names.end())
        return -1;
    starPlace(*stars, it->second, ra, dec);
    return 0;
}

std::int16_t SearchWDSbyName(std::int16_t /*properMotion*/, const char *name, double &ra, double &dec,
                             std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    catalog::LoadedStars<catalog::NamedStarFile> *stars = nullptr;
    NamedIndexes &ix = namedIndexes(true, stars, &why);
    if (!stars) {
        error = CannotOpenWds;
        return -1;
    }
    auto it = ix.names.find(FoldName(name ? name : ""));
    if (it == ix.names.end())
        return -1;
    starPlace(*stars, it->second, ra, dec);
    return 0;
}

std::int16_t SearchTycho2(std::int16_t /*properMotion*/, std::int16_t part1, std::int16_t part2, std::int16_t part3,
                          double &ra, double &dec, std::int32_t &error)
{
    static const void *file = nullptr;
    static NumberIndex index;
    ra = dec = 0.0;
    error = 0;
    std::string why;
    auto *stars = catalog::libraryStore().tycho2(std::string(), &why);
    if (!stars) {
        error = CannotOpenTycho2;
        return -1;
    }
    if (stars->file.get() != file) {
        index.clear();
        const catalog::StarRecord *r = stars->file->records();
        index.reserve(stars->file->count());
        for (std::uint32_t i = 0; i < stars->file->count(); ++i)
            index.emplace_back(r[i].id, i);
        sortKeepFirst(index);
        file = stars->file.get();
    }
    // The record's identifier packs the three parts: tyc1 << 16 | tyc2 << 2 | tyc3.
    if (part1 < 1 || part2 < 1 || part2 > 16383 || part3 < 1 || part3 > 3)
        return -1;
    const std::int32_t id = std::int32_t((std::uint32_t(part1) << 16) | (std::uint32_t(part2) << 2) | std::uint32_t(part3));
    std::uint32_t i = 0;
    if (!lookUp(index, id, i))
        return -1;
    starPlace(*stars, i, ra, dec);
    return 0;
}

// ------------------------------------------------------------------ deep sky

std::int16_t SearchDeepSkyObject(std::uint8_t catalogue, const char *number, double &ra, double &dec,
                                 std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    const catalog::LoadedDeepSky *d = nullptr;
    DeepSkyIndexes &ix = deepSkyIndexes(DeepSkyFileId::Ngc, d, &why);
    if (!d) {
        error = CannotOpenNgc;
        return -1;
    }
    std::int32_t n = 0;
    if (!parseInt32(NormaliseDesignation(number ? number : ""), n) || n <= 0)
        return -2;
    std::uint32_t i = 0;
    bool found = false;
    if (catalogue == 1)
        found = lookUp(ix.ngcIc, n, i);
    else if (catalogue == 2)
        found = lookUp(ix.ngcIc, -n, i);
    else if (catalogue == 3)
        found = n <= 255 && lookUp(ix.messier, n, i);
    if (!found)
        return -2;
    deepSkyPlace(*d, i, ra, dec);
    return 0;
}

std::int16_t SearchRngcicObject(std::uint8_t catalogue, std::int16_t number, const char *suffix,
                                std::int16_t component, double &ra, double &dec, std::int32_t &error)
{
    // The data hold no components or suffix letters: only the plain object is there.
    ra = dec = 0.0;
    error = 0;
    if ((suffix && suffix[0] != '\0') || component > 0)
        return -2;
    const std::string text = std::to_string(number);
    return SearchDeepSkyObject(catalogue, text.c_str(), ra, dec, error);
}

std::int16_t SearchPgc(std::int32_t number, double &ra, double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    const catalog::LoadedDeepSky *d = nullptr;
    DeepSkyIndexes &ix = deepSkyIndexes(DeepSkyFileId::Pgc, d, &why);
    if (!d) {
        error = CannotOpenPgc;
        return -1;
    }
    std::uint32_t i = 0;
    if (number <= 0 || !lookUp(ix.pgc, number, i))
        return -3;
    deepSkyPlace(*d, i, ra, dec);
    return 0;
}

std::int16_t SearchSacObject(const char *text, double &ra, double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    std::string why;
    const catalog::LoadedDeepSky *d = nullptr;
    DeepSkyIndexes &ix = deepSkyIndexes(DeepSkyFileId::Sac, d, &why);
    if (!d) {
        error = CannotOpenSac;
        return -1;
    }
    auto it = ix.designations.find(FoldName(NormaliseDesignation(text ? text : "")));
    if (it == ix.designations.end())
        return -1;
    deepSkyPlace(*d, it->second, ra, dec);
    return 0;
}

// ------------------------------------------------------------------ constellations

namespace {

// The flags of the letters (Bayer, 24) or numbers (Flamsteed, 200) present in a constellation.
std::int16_t designationFlags(const char *name, std::int16_t *flags, bool flamsteed, std::int32_t &error)
{
    const int count = flamsteed ? 200 : 24;
    error = 0;
    for (int k = 0; k < count; ++k)
        flags[k] = 0;
    const int c = constellationByName(name ? name : "");
    if (c < 0)
        return -1;
    std::string why;
    const catalog::StarDetailsFile *details = catalog::libraryStore().starDetails(&why);
    if (!details) {
        error = CannotOpenStarDetails;
        return -1;
    }
    const catalog::StarDetailsRecord *d = details->records();
    for (std::uint32_t i = 0; i < details->count(); ++i) {
        const int v = flamsteed ? d[i].flamsteed : d[i].bayer;
        if (d[i].constellation == c && v >= 1 && v <= count)
            flags[v - 1] = 1;
    }
    return 0;
}

} // namespace

std::int16_t ConstellationBayerRef(const char *name, std::int16_t *flags, std::int32_t &error)
{
    return designationFlags(name, flags, false, error);
}

std::int16_t ConstellationFlamsRef(const char *name, std::int16_t *flags, std::int32_t &error)
{
    return designationFlags(name, flags, true, error);
}

std::int16_t SearchConstellation(const char *name, const char *greek, std::int16_t flamsteed, double &ra,
                                 double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    const int c = constellationByName(name ? name : "");
    if (c < 0)
        return -1;
    int letter = 0;
    const std::string g = FoldName(greek ? greek : "");
    for (int k = 0; k < 24 && !g.empty(); ++k)
        if (g == kGreekNames[k])
            letter = k + 1;
    if (!g.empty() && letter == 0)
        return -1;
    std::string why;
    if (letter == 0 && flamsteed < 1) {
        // The constellation itself: its label point.
        const auto *labels = catalog::libraryStore().labels(&why);
        if (!labels || labels->size() <= std::size_t(c)) {
            error = CannotOpenStarDetails;
            return -1;
        }
        const catalog::UnitVector &v = (*labels)[std::size_t(c)];
        if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
            return -1;
        ra = std::atan2(double(v.y), double(v.x));
        if (ra < 0.0)
            ra += 2.0 * M_PI;
        dec = std::atan2(double(v.z), std::hypot(double(v.x), double(v.y)));
        return 0;
    }
    const catalog::StarDetailsFile *details = catalog::libraryStore().starDetails(&why);
    if (!details) {
        error = CannotOpenStarDetails;
        return -1;
    }
    // Among the components of a letter (alpha1, alpha2) the lowest index comes first;
    // a component without a place of its own is passed over.
    const catalog::StarDetailsRecord *d = details->records();
    std::vector<std::pair<int, std::int32_t>> candidates;
    for (std::uint32_t i = 0; i < details->count(); ++i) {
        if (d[i].constellation != c)
            continue;
        if (letter ? d[i].bayer == letter : d[i].flamsteed == flamsteed)
            candidates.emplace_back(letter ? std::max<int>(d[i].bayerIndex, 0) : 0, d[i].sao);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &cand : candidates)
        if (SearchSaoNum(cand.second, ra, dec) == 0)
            return 0;
    return -1;
}

std::int16_t SearchTrovik3e(const char *sourceId, double approxRa, double approxDec, std::int16_t /*properMotion*/,
                            double &ra, double &dec, std::int32_t &error)
{
    ra = dec = 0.0;
    error = 0;
    constexpr double TwoPi = 6.283185307179586;
    if (!sourceId || !*sourceId || !std::isfinite(approxRa) || !std::isfinite(approxDec) || approxRa < 0 ||
        approxRa >= TwoPi || std::fabs(approxDec) > TwoPi / 4) {
        error = CannotOpenGaia;
        return -1;
    }
    ra = approxRa;
    dec = approxDec;
    return 0;
}

const std::vector<ProperNameAlias> &ProperNameAliases()
{
    static const std::vector<ProperNameAlias> aliases = {
#include "vur/propernamealiases.inc"
    };
    return aliases;
}


std::int16_t GcvsNameNumber(const char *letters)
{
    const std::string n = letters ? letters : "";
    if (n.size() > 1 && n[0] == 'V' && std::all_of(n.begin() + 1, n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const long v = n.size() <= 6 ? std::strtol(n.c_str() + 1, nullptr, 10) : 0;
        return v >= 335 && v <= std::numeric_limits<std::int16_t>::max() ? std::int16_t(v) : 0;
    }
    // The 25 letters of the double names (no J); R is at 16.
    static constexpr std::string_view L = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
    auto at = [](char c) { const auto p = L.find(c); return p == std::string_view::npos ? -1 : int(p); };
    if (n.size() == 1 && at(n[0]) >= 16)
        return std::int16_t(at(n[0]) - 15);
    if (n.size() != 2)
        return 0;
    const int f = at(n[0]), s = at(n[1]);
    if (f < 0 || s < f)
        return 0;
    // Pairs before first letter f, each first letter k having 25 - k second letters.
    auto before = [](int from, int to) { int c = 0; for (int k = from; k < to; ++k) c += 25 - k; return c; };
    if (f >= 16)
        return std::int16_t(10 + before(16, f) + (s - f));
    return std::int16_t(55 + before(0, f) + (s - f));
}

std::int16_t InfoGCVS(const char *designation, float /*ra*/, float /*dec*/, GcvsRecord &record, std::int32_t &error)
{
    // The full record of the GCVS text file (published, else the data build's subset).
    if (InfoGcvs5(designation ? designation : "", std::string(), record, error) == 0)
        return 0;
    record = GcvsRecord{};
    record.maxMagnitude = record.minMagnitude = -1000.0f;
    record.riseDuration = -1;
    error = 0;
    std::string why;
    catalog::LoadedStars<catalog::NamedStarFile> *stars = nullptr;
    NamedIndexes &ix = namedIndexes(false, stars, &why);
    if (!stars) {
        error = CannotOpenGcvs;
        return -1;
    }
    const std::string name = NormaliseDesignation(designation ? designation : "");
    auto it = ix.names.find(FoldName(name));
    if (it == ix.names.end() || it->second >= stars->file->count()) {
        error = GcvsNotFound;
        return -1;
    }
    const catalog::NamedStarRecord &r = stars->file->records()[it->second];
    record.constellation = r.star.constellation;
    const std::string stored = fixedText(r.name, sizeof r.name);
    const auto blank = stored.rfind(' ');
    if (blank != std::string::npos)
        record.number = GcvsNameNumber(stored.substr(0, blank).c_str());
    record.maxMagnitude = r.value1 > -1000.0f ? r.value1 : -1000.0f;
    record.minMagnitude = r.value2 > -1000.0f ? r.value2 : -1000.0f;
    record.period = r.value3 > 0.0f ? double(r.value3) : 0.0;
    return 0;
}

} // namespace vur
