#pragma once
// The Guide Star Catalog on the chart (catalogue 2) and in Find. The library keeps the
// Guide Star folder of the last chart request (every request names it, displayed or not),
// as it keeps its other catalogue folders.
#include <cstdint>
#include <string>

#include "vur/chartrecords.h"
#include "vur/gsc.h"

namespace vur {

namespace detail {
struct ChartFrame;
struct StarOutput;

// The GSC entries of the view from the request's GuideStar_path, brighter than `limit`,
// the non-stellar ones when Staradv_gscnso is set, one entry per object of several plates
// (the latest) when Staradv_gscemo is set. Each record carries, beyond the common fields:
// attribute 2 = 1 for a non-stellar object, attribute 3 the position error and the number
// the magnitude error in hundredths (-1 when none), attribute 4 the magnitude band (-1
// when none), the third value the plate's epoch (0 when unknown), the designation "PPPP
// rrrr-nnnn" (plate, region and number) and the flag byte the MULTIPLE character ("T" or
// "F"). Returns 0, 164 (no catalogue, a damaged file) or 226 / 227 (a disc missing) with
// the folder or file in `detail`; the stars read before an error stay.
std::int16_t writeGscStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                           std::string &detail);
} // namespace detail

// True when the Guide Star region index of `folder` reads (the regions themselves are
// looked for when a field needs them).
bool GscCatalogueReadable(const std::string &folder);

// The Guide Star folder of a chart request, kept for Find.
void UseGscFolder(const std::string &folder);

// Find: the GSC object `number` of region `region` (1..9537) in the folder of the last chart
// request: 0 with its place (radians, J2000; the latest plate's entry of an object of
// several plates); else -1 with `error` 164 (no catalogue, a damaged file, no such object)
// or 226 / 227 (its disc is not there).
std::int16_t SearchGsc(std::int16_t region, std::int16_t number, double &ra, double &dec, std::int32_t &error);

// The designation a chart record of the GSC carries: the plate's four characters, a blank,
// then region and number as "rrrr-nnnn" (24 bytes, NUL-padded).
void SetGscDesignation(char *designation, const catalog::GscEntry &entry);

// Sets the file layer of the Guide Star reader (a test's counting layer); nullptr restores
// the system's. Drops the open catalogue.
void SetGscFileLayer(catalog::FileLayer *layer);

} // namespace vur
