#pragma once
// Reader of the Gaia archive's bulk CSV files (Gaia Collaboration, DR2 2018, EDR3 2021):
// "GaiaSource_*.csv" or "GaiaSource_*.csv.gz" in the Gaia folder, a header line naming
// the columns, then one source a line. The edition comes from the columns: EDR3 files
// have "ruwe", DR2 files do not. The file names give the sky they cover: EDR3
// "GaiaSource_000000-003111" is the range of HEALPix level-8 nested pixels, DR2
// "GaiaSource_<first source_id>_<last source_id>" a range of source identifiers, whose
// level-8 pixel is source_id / 2^43 (Gaia source_id definition, DR2 documentation
// 14.1.1). A name without a range is read for every field.
//
// A file is parsed once, the first time a field or look-up touches it, and kept in memory
// as its stars sorted by declination (a few files at a time); positions are carried by
// proper motion from the file's ref_epoch (else 2015.5 for DR2, 2016.0 for EDR3) to 2000.0.
//
// The variability file "vari_summary*.csv[.gz]" (Gaia DR3 vari_summary, with the
// classification columns best_class_name and best_class_score of vari_classifier_result
// joined to it) gives the variability records of InfoTrovikVar.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vur::catalog {

struct GaiaStar {
    std::uint64_t sourceId = 0;
    double ra = 0.0, dec = 0.0;                  // degrees, ICRS at epoch 2000.0
    double raError = 0.0, decError = 0.0;        // mas (RA with cos Dec)
    bool hasParallax = false, hasPmRa = false, hasPmDec = false;
    double parallax = 0.0, parallaxError = 0.0;  // mas
    double pmRa = 0.0, pmDec = 0.0;              // mas/yr, RA with cos Dec
    double pmRaError = 0.0, pmDecError = 0.0;
    bool hasRuwe = false;
    double ruwe = 0.0;
    bool hasG = false, hasBp = false, hasRp = false;
    double g = 0.0, bp = 0.0, rp = 0.0;
    bool hasAstrophysics = false;                // DR2: radial velocity, teff, radius, luminosity
    double radialVelocity = 0.0, teff = 0.0, radius = 0.0, luminosity = 0.0;
};

struct GaiaVariability {
    std::uint64_t sourceId = 0;
    std::int16_t bestClass = 0;       // 1..25 in the class list, 0 none
    std::int16_t score255 = 0;        // best_class_score * 255
    std::int16_t flags[11] = {};      // in_vari_rrlyrae .. in_vari_compact_companion
    // G, BP, RP: count, minimum, maximum, mean, median (thousandths of a magnitude).
    std::int16_t stats[3][5] = {};
};

// The class number of a Gaia best_class_name ("RR", "ECL", "DSCT|GDOR|SXPHE", ...); 0
// when not in the list of 25.
std::int16_t gaiaClassNumber(std::string_view name);

namespace GaiaError {
constexpr std::int16_t CannotAccess = 8793;
constexpr std::int16_t NotFound = 9100;    // "Source Gaia introuvable dans les fichiers du catalogue"
constexpr std::int16_t Variability = 8952;
}

// A parsed Gaia CSV text: the edition (1 DR2, 2 EDR3, 0 no header) and the stars that read;
// `damaged` counts lines that do not. The text may be cut anywhere.
struct GaiaFileContent {
    std::int16_t edition = 0;
    std::vector<GaiaStar> stars;   // sorted by declination
    std::size_t damaged = 0;
};
void parseGaiaCsv(std::string_view text, GaiaFileContent &content);
// Reads a plain or gzip-compressed file into text; false when it cannot be read.
bool readCsvFile(const std::string &path, std::string &text);

// HEALPix nested pixel of level `order` (nside = 2^order) holding a direction (degrees).
std::int64_t healpixNested(int order, double raDeg, double decDeg);

class GaiaCatalogue {
public:
    // False when the folder holds no GaiaSource file.
    bool open(const std::string &folder);
    const std::string &folder() const { return m_folder; }
    // The edition of the first file that reads (1 DR2, 2 EDR3), 0 when none.
    std::int16_t edition();
    // Every star with declination in [decMin, decMax] and right ascension in [raMin,
    // raMax] (degrees; raMin > raMax runs through 0h). Returns 0 or CannotAccess when a
    // chosen file does not read.
    template <class Visit>
    std::int16_t visit(double decMin, double decMax, double raMin, double raMax, Visit &&v);
    // The source `sourceId` in the files whose HEALPix range holds it, else in the files
    // about the place (degrees): 0, NotFound or CannotAccess.
    std::int16_t lookUp(std::uint64_t sourceId, double raDeg, double decDeg, GaiaStar &star);
    std::int16_t variability(std::uint64_t sourceId, GaiaVariability &record, bool &listed);
    // The files a field reads (tests): names in the folder.
    std::vector<std::string> filesFor(double decMin, double decMax, double raMin, double raMax) const;

private:
    struct File {
        std::string name;
        std::int64_t first = -1, last = -1;   // level-8 pixels, -1: unknown
    };
    const GaiaFileContent *content(const std::string &name);
    std::string m_folder;
    std::vector<File> m_files;
    std::map<std::string, std::unique_ptr<GaiaFileContent>> m_cache;
    std::unique_ptr<std::map<std::uint64_t, GaiaVariability>> m_variability;
    bool m_variabilityRead = false;
};

template <class Visit>
std::int16_t GaiaCatalogue::visit(double decMin, double decMax, double raMin, double raMax, Visit &&v)
{
    std::int16_t error = 0;
    for (const std::string &name : filesFor(decMin, decMax, raMin, raMax)) {
        const GaiaFileContent *c = content(name);
        if (!c) {
            error = GaiaError::CannotAccess;
            continue;
        }
        auto it = c->stars.begin();
        {
            std::size_t lo = 0, hi = c->stars.size();
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (c->stars[mid].dec < decMin)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            it += std::ptrdiff_t(lo);
        }
        for (; it != c->stars.end() && it->dec <= decMax; ++it) {
            const bool in = raMin <= raMax ? (it->ra >= raMin && it->ra <= raMax) : (it->ra >= raMin || it->ra <= raMax);
            if (in)
                v(*it);
        }
    }
    return error;
}

} // namespace vur::catalog
