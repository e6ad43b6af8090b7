#pragma once
// The stars of the published catalogues on the chart, and their look-ups by
// identifier. The library keeps each catalogue's folder from the last chart request,
// as it keeps its own catalogue folder (see computeobjects.h).
#include <cstdint>
#include <string>

#include "vur/chartrecords.h"
#include "vur/ucac4.h"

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

// Right-ascension interval and declination band (degrees) holding every point within
// `radius` (radians) of a centre (radians); raMin > raMax runs through 0h, and a band
// that reaches a pole takes every right ascension.
void fieldBounds(double centreRA, double centreDE, double radius, double &raMin, double &raMax,
                 double &decMin, double &decMax);
} // namespace detail

// The UCAC4 star of a chart designation "zzz-nnnnnn" in the folder of the last chart
// request (or `folder` when not empty). Result 0 when found; else -1 with `error` the
// UI-text number (Ucac4Error).
std::int16_t LookUpUcac4(const std::string &identifier, const std::string &folder,
                         catalog::Ucac4Star &star, std::int32_t &error);

// True when the chart can read the stars of published catalogue `code` (28 UCAC4, 22
// UCAC3, 15 UCAC2) from
// the folder the request names.
bool PublishedCatalogueReadable(std::int16_t code, const ChartRequest &request);

// The UCAC4 record of a star for the information window: zone (1..900) and running
// number from its designation; the position (radians) is not needed by this reader.
// Result 0 when found; else -1 with `error` the UI-text number (Ucac4Error).
std::int16_t InfoUcac4(std::int16_t zone, std::int32_t number, float rightAscension,
                       float declination, catalog::Ucac4Star &star, std::int32_t &error);

// Sets the file layer that the published-catalogue readers use (a test's counting
// layer); nullptr restores the system's. Drops the open catalogues.
void SetPublishedFileLayer(catalog::FileLayer *layer);

} // namespace vur
