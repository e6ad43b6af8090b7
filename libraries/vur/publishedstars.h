#pragma once
// The stars of the published catalogues on the chart, and their look-ups by
// identifier. The library keeps each catalogue's folder from the last chart request,
// as it keeps its own catalogue folder (see computeobjects.h).
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "vur/chartrecords.h"
#include "vur/ucac4.h"
#include "vur/acczones.h"
#include "vur/cmc15.h"
#include "vur/gaia.h"
#include "vur/ppmxl.h"
#include "vur/urat1.h"
#include "vur/ucac23.h"
#include "vur/ucac1.h"
#include "vur/loneos.h"

namespace vur {

namespace detail {
struct ChartFrame;

// Where the chart computation's star writers put their records.
struct StarOutput {
    ChartObject *objects;
    std::int32_t capacity;
    std::int32_t &count;
    bool &full;
};

// The UCAC4 stars of the view, carried by proper motion to the chart epoch and brighter
// than `limit`, written as catalogue 28. Returns 0 or an error number (Ucac4Error) with
// the folder or file in `detail`.
std::int16_t writeUcac4Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);

// The same for UCAC3 (catalogue 22, errors 6729, 6734, 6727) and UCAC2 (catalogue 15,
// errors 5679, 5685), zone files "z001".. of 0.5 degree in their folders.
std::int16_t writeUcac3Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
std::int16_t writeUcac2Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
// URAT1 (catalogue 33, errors 8485, 8534), zone files "z001".. of 0.2 degree.
std::int16_t writeUrat1Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
// PPMXL (catalogue 27, error 7121), the 720 quarter-degree text files, through the
// accelerator of the request's PpmxlIndexPath when it is current.
std::int16_t writePpmxlStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
// NOMAD (catalogue 18, errors 6144, 6234, 6217) from Nomad_path and USNO-B1.0 (catalogue
// 16, errors 329, 6013, 6014) from UsnobPath: 0.1-degree zones with their accelerators.
// CMC15 (catalogue 32, errors 8235, 8241, 8245), the 36 five-degree text files, through
// the accelerator of the request's Cmc15IndexPath when it is current.
std::int16_t writeCmc15Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
// Gaia (catalogue 36, error 8793), the archive's CSV files of the request's Gaia_path.
std::int16_t writeGaiaStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                            std::string &detail);
// Gliese (catalogue 31, errors 7929, 7930): catalog.dat, else the data build's subset,
// in the data folder of the request.
std::int16_t writeGlieseStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                              std::string &detail);
std::int16_t writeNomadStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
std::int16_t writeUsnoBStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
// UCAC1 (catalogue 12, error 5006) from the file Ucac1_path, designated by its number.
std::int16_t writeUcac1Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail);
// LONEOS (catalogue 20, errors 6429, 6431) from "loneos.phot" of the data folder,
// designated by its name.
std::int16_t writeLoneosStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                              StarOutput out, std::string &detail);

// Keeps the folders of the catalogues searched by identifier (UCAC3, UCAC4, URAT1, NOMAD)
// from a chart request, whichever catalogue it draws: the searches read them.
void keepSearchFolders(const ChartRequest &request);

// A star that a catalogue's own reader gives the chart: place (degrees, J2000, without
// proper motion) and magnitude (20 or more: none); `complete` then sets the record's
// fields of that catalogue (designation, attributes, flags) over the common ones.
struct OwnStar {
    double ra = 0.0, dec = 0.0;
    float magnitude = 20.0f;
    void (*complete)(const void *context, ChartObject &record) = nullptr;
    const void *context = nullptr;
};
using OwnEmit = std::function<void(const OwnStar &)>;
// Gives every star of the band and interval (degrees; raMin > raMax runs through 0h) to
// emit; returns 0 or an error number.
using OwnReader =
    std::function<std::int16_t(double decMin, double decMax, double raMin, double raMax, const OwnEmit &emit)>;
// The stars a reader gives for the view, brighter than `limit` (those without magnitude
// only when `withoutMagnitude`), written as catalogue `code` like those of the zoned
// catalogues. Returns the reader's error.
std::int16_t writeOwnStars(const ChartFrame &frame, std::int16_t code, bool withoutMagnitude, float limit,
                           StarOutput out, const OwnReader &read);

// Right-ascension interval and declination band (degrees) holding every point within
// `radius` (radians) of a centre (radians); raMin > raMax runs through 0h, and a band
// that reaches a pole takes every right ascension.
void fieldBounds(double centreRA, double centreDE, double radius, double &raMin, double &raMax,
                 double &decMin, double &decMax);

// Narrows those bounds (degrees) to the field's rectangle of the frame widened by `margin`
// degrees on the sky, when the rectangle keeps clear of both poles; else leaves them.
void narrowToView(const ChartFrame &frame, double margin, double &raMin, double &raMax, double &decMin,
                  double &decMax);

// The record of a star of catalogue `code` shown at plane (x, y): its right ascension and
// declination (radians, J2000) those given, the place carried to the chart's epoch, whether
// or not refraction moved the plane position (from the shown direction `v`); kind star,
// every other field zero. nullptr when the output is full (and marked so).
ChartObject *starRecord(const ChartFrame &frame, StarOutput &out, std::int16_t code, double x, double y,
                        const double v[3], double ra, double dec);

// Size class 1 (faint) .. 25 (bright) of a star's disc: 13 at magnitude 6.5, 1.5 classes a
// magnitude, as for the library's own stars.
inline std::int16_t starSizeClass(float mag)
{
    const int c = int(23.25f - 1.5f * mag + 100.0f) - 100;
    return std::int16_t(c < 1 ? 1 : (c > 25 ? 25 : c));
}

// Sine and cosine of ref + d from those of ref: a Taylor series for |d| < 0.05 rad
// (the first neglected terms, d^8 / 40320 and d^9 / 362880, stay below 1e-15), sincos beyond.
struct NearAngle {
    double ref, sinRef, cosRef;
    explicit NearAngle(double r) : ref(r) { ::sincos(r, &sinRef, &cosRef); }
    void sinCos(double angle, double &s, double &c) const
    {
        double d = angle - ref;
        if (d > M_PI)
            d -= 2.0 * M_PI;
        else if (d < -M_PI)
            d += 2.0 * M_PI;
        if (std::fabs(d) >= 0.05) {
            ::sincos(angle, &s, &c);
            return;
        }
        const double d2 = d * d;
        constexpr double s3 = 1.0 / 6.0, s5 = 1.0 / 120.0, s7 = 1.0 / 5040.0;
        constexpr double c2 = 0.5, c4 = 1.0 / 24.0, c6 = 1.0 / 720.0;
        const double sd = d * (1.0 - d2 * (s3 - d2 * (s5 - d2 * s7)));
        const double cd = 1.0 - d2 * (c2 - d2 * (c4 - d2 * c6));
        s = sinRef * cd + cosRef * sd;
        c = cosRef * cd - sinRef * sd;
    }
};
} // namespace detail

// The UCAC4 star of a chart designation "zzz-nnnnnn" in the folder of the last chart
// request (or `folder` when not empty). Result 0 when found; else -1 with `error` the
// UI-text number (Ucac4Error).
std::int16_t LookUpUcac4(const std::string &identifier, const std::string &folder,
                         catalog::Ucac4Star &star, std::int32_t &error);

// True when the chart can read the stars of published catalogue `code` (28 UCAC4, 22
// UCAC3, 15 UCAC2, 33 URAT1, 27 PPMXL, 32 CMC15, 36 Gaia, 18 NOMAD, 16 USNO-B, 3 USNO-A,
// 31 Gliese) from the folder the request names (Gliese: the data folder; USNO-A: either of
// its two folders).
bool PublishedCatalogueReadable(std::int16_t code, const ChartRequest &request);

// The UCAC4 record of a star for the information window: zone (1..900) and running
// number from its designation; the position (radians) is not needed by this reader.
// Result 0 when found; else -1 with `error` the UI-text number (Ucac4Error).
std::int16_t InfoUcac4(std::int16_t zone, std::int32_t number, float rightAscension,
                       float declination, catalog::Ucac4Star &star, std::int32_t &error);

// The URAT1 star of a designation "zzz-nnnnnn" (folder as for LookUpUcac4), and its
// record for the information window by zone (1..900) and running number. Result 0 when
// found; else -1 with `error` 8485 (no catalogue or a damaged zone) or 8534 (not found).
std::int16_t LookUpUrat1(const std::string &identifier, const std::string &folder, catalog::Urat1Star &star,
                         std::int32_t &error);
std::int16_t InfoUrat1(std::int16_t zone, std::int32_t number, float rightAscension, float declination,
                       catalog::Urat1Star &star, std::int32_t &error);

// The UCAC3 record of a star for the information window by zone (1..360) and running
// number, in the folder of the last chart request. Result 0 when found; else -1 with
// `error` 6729 (no catalogue), 6812 (not found) or 6727 (a damaged zone file).
std::int16_t InfoUcac3(std::int16_t zone, std::int32_t number, float rightAscension, float declination,
                       catalog::Ucac3Star &star, std::int32_t &error);
// The UCAC2 record of a star by its catalogue number (the running number over the zone
// files, as the chart designates it). Result 0 when found; else -1 with `error` 5679 (no
// catalogue), 5684 (not found) or 5685 (a damaged zone file).
std::int16_t InfoUcac2(std::int32_t number, float rightAscension, float declination, catalog::Ucac2Star &star,
                       std::int32_t &error);

// The PPMXL star of identifier (its digits) near the place (radians) the chart showed
// it, in the folder of the last chart request. Result 0 when found; else -1 with `error`
// 7121 (no catalogue, damaged file), 7156 (damaged accelerator) or 7161 (not found).
std::int16_t InfoPpmxl(const std::string &identifier, float rightAscension, float declination,
                       catalog::PpmxlStar &star, std::int32_t &error);

// One piece of the PPMXL accelerator: the row of file hemisphere (0 n, 1 s), band (0..89),
// part (0..3, a..d) of the folder of the last chart request, written to the accelerator
// path of that request + ".part"; the last call (lastCall 1) renames it over the
// accelerator. Result 0, else -1 with `error` 7158 (piece out of range), 7155 (cannot
// write) or 7121 (no file of the catalogue in the folder, a damaged data file). A rebuild
// stopped early or refused leaves the old one.
std::int16_t ComputePpmxlAccelerator(std::int16_t lastCall, std::int16_t hemisphere, std::int16_t band,
                                     std::int16_t part, std::int32_t &error);
// The PPMXL folder and accelerator, as a chart request would set them.
void UsePpmxlFolders(const std::string &folder, const std::string &accelerator);

// The CMC15 star of identifier ("J000000.26+000015.1") near the place (radians) the chart
// showed it, in the folder of the last chart request. Result 0 when found; else -1 with
// `error` 8235 (no catalogue), 8241 (damaged file), 8245 (damaged accelerator) or 8255 (not
// found).
std::int16_t InfoCmc15(const std::string &identifier, float rightAscension, float declination,
                       catalog::Cmc15Star &star, std::int32_t &error);

// One piece of the CMC15 accelerator: the row of five-degree zone 0..35 of the folder of
// the last chart request, written to that request's accelerator path + ".part"; the last
// call (lastCall 1) renames it over the accelerator, so a rebuild stopped early leaves the
// old one. Result 0, else -1 with `error` 8246 (zone out of range, no accelerator path),
// 8244 (cannot write), 8235 (no file of the catalogue in the folder: the old index stays)
// or 8241 (a damaged data file).
std::int16_t ComputeCmc15Accelerator(std::int16_t lastCall, std::int16_t zone, std::int32_t &error);
// The CMC15 folder and accelerator, as a chart request would set them.
void UseCmc15Folders(const std::string &folder, const std::string &accelerator);

// The edition of the Gaia files of the last chart request's folder: 1 DR2, 2 EDR3, 0 when
// none reads.
std::int16_t GetGaiaCatalogueType();
// The Gaia source of identifier (the source_id digits), found by the identifier (the
// files of its HEALPix pixel), else near the place (radians). Result 0 when found; else
// -1 with `error` 8793 (no catalogue, a file that does not read) or 9100 (not found).
std::int16_t InfoGaia(const std::string &identifier, double rightAscension, double declination,
                      catalog::GaiaStar &star, std::int32_t &error);
// The variability record of a source: 1 when listed, 0 when not, -1 with `error` 8952
// when the folder has no readable vari_summary file.
std::int16_t InfoTrovikVar(const std::string &identifier, catalog::GaiaVariability &record, std::int32_t &error);
// The Gaia folder, as a chart request would set it.
void UseGaiaFolder(const std::string &folder);

// The NOMAD or USNO-B1.0 star of a designation "zzzz-nnnnnnn" in `folder`, or in the
// folder of the last chart request when empty. Result 0 when found; else -1 with `error`
// the catalogue's text: no catalogue (6144, 329), a designation that does not read
// (6193, 6015), not found (6217, 6015), a damaged zone (6234, 6013).
std::int16_t LookUpNomad(const std::string &identifier, const std::string &folder, catalog::NomadStar &star,
                         std::int32_t &error);
std::int16_t LookUpUsnoB(const std::string &identifier, const std::string &folder, catalog::UsnoBStar &star,
                         std::int32_t &error);

// The edition of the NOMAD zone files of `folder`: 2 the short edition, 1 the full
// catalogue, 0 when the folder holds no zone file.
std::int16_t NomadEdition(const std::string &folder);

// The NOMAD record for the information window by zone (0..1799) and running number, in
// the folder of the last chart request: 0, else -1 with `error` 6144, 6217 or 6234.
std::int16_t InfoNOMAD(std::int16_t zone, std::int32_t number, float rightAscension, float declination,
                       catalog::NomadStar &star, std::int32_t &error);
// The USNO-B1.0 record of a chart star by its place (radians, as the chart shows it) and
// its source index (the running number in its zone), in `folder` (the work folder's
// "usnob"; the last chart request's when empty): 0, else -1 with `error` 329 (no
// extraction), 6015 (not found) or 6013 (a damaged zone file).
std::int16_t InfoUsnoB(float rightAscension, float declination, std::int32_t sourceIndex, const std::string &folder,
                       catalog::UsnoBStar &star, std::int32_t &error);

// The UCAC1 record of a star by its number, from the file of the last chart request (or
// the one UseUcac1File names). 0 when found; else -1 with `error` 5006 (no file, not
// found, a read error).
std::int16_t InfoUcac1(std::int32_t number, float rightAscension, float declination, catalog::Ucac1Star &star,
                       std::int32_t &error);
void UseUcac1File(const std::string &path);

// The LONEOS star of a designation (its name) nearest the place (radians), from
// "loneos.phot" of the data folder of the last chart request. 0 when found; else -1 with
// `error` 6429 (no file), 6431 (unreadable) or 6434 (not found).
std::int16_t InfoLoneos(const std::string &identifier, float rightAscension, float declination,
                        catalog::LoneosStar &star, std::int32_t &error);
// Find: the LONEOS star called `name` (case and blanks at the ends ignored): 0 with its
// place (radians, J2000), else -1 with `error` as for InfoLoneos.
std::int16_t SearchLoneos(const char *name, double &ra, double &dec, std::int32_t &error);

// Find: stars of the published catalogues by their identifiers. UCAC3 and UCAC4 take `form`
// 1, a zone and the running number in it, or 0, the running number over the whole catalogue
// (the zones counted from the south pole, each zone's stars in its right-ascension order;
// `zone` unused; a number no star of these files has when a zone before the star's is
// missing); URAT1 and NOMAD (zone 0..1799) a zone and running number. They read the folders
// of the last chart request (keepSearchFolders). USNO-B1.0 takes a zone (0..1799) and the
// star's number in it, in `folder`: the remote query's cache "usnob" of the work folder, whose
// records keep their stars' numbers (usnobcache.h), or a copy of the published zones.
// The place written (radians, J2000 equator) is the one the chart gives the star: its
// catalogue place (J2000; URAT1: at the record's mean epoch) carried by its proper motion to
// the epoch of the last chart computation, exactly as the chart's star loop carries it, when
// `properMotion` is not 0 (always for USNO-B1.0, which has no such option); the catalogue
// place otherwise. Result 0 when found; else -1 with `error` the catalogue's "cannot open"
// text (findsearch.h) when no zone file is there, the reader's error for a damaged zone file,
// 0 when the files hold no such star. A search reads one record (form 0: the zone files'
// sizes once per folder; the cache: a bisection of the zone on the kept numbers).
std::int16_t SearchUCAC3ByID(std::int16_t form, std::int16_t zone, std::int32_t number, std::int16_t properMotion,
                             double &ra, double &dec, std::int32_t &error);
std::int16_t SearchUCAC4ByID(std::int16_t form, std::int16_t zone, std::int32_t number, std::int16_t properMotion,
                             double &ra, double &dec, std::int32_t &error);
std::int16_t SearchURAT1(std::int16_t zone, std::int32_t number, std::int16_t properMotion, double &ra, double &dec,
                         std::int32_t &error);
std::int16_t SearchNOMAD(std::int16_t properMotion, std::int16_t zone, std::int32_t number, double &ra, double &dec,
                         std::int32_t &error);
std::int16_t SearchUsnoB(const char *folder, std::int16_t zone, std::int32_t number, double &ra, double &dec,
                         std::int32_t &error);

// Every function of this header may be called from any thread: the readers' shared
// state (open catalogues, folders of the last request, accelerators) is held under one
// lock, and an accelerator piece builds on its own files before replacing the old one
// under that lock.

// Sets the file layer that the published-catalogue readers use (a test's counting
// layer); nullptr restores the system's. Drops the open catalogues.
void SetPublishedFileLayer(catalog::FileLayer *layer);
// Forgets every published catalogue the library keeps open (their zones, accelerators and
// descriptors): the next chart and identification read the files as they stand. For a
// catalogue whose files the program itself rewrites (the USNO-B1.0 cache of the remote
// query, after each query and when it is emptied).
void ForgetPublishedCatalogues();

} // namespace vur
