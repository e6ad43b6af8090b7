#pragma once
// The chart computation and the catalogue calls of the chart.
//
// Conventions: angles in radians, right ascensions and declinations on the J2000
// equator (the chart's frame), chart-plane coordinates as Equa2XY gives them (|x|,
// |y| <= 1 is the square of the larger field side, y up). Results are 16-bit statuses,
// negative on failure with a UI-text number as the error.
//
// The library keeps state between calls, as its callers expect: the catalogue folder,
// epoch and view of the last chart request, which the look-ups (InfoSao,
// GetExtendedObject, ...) use since they receive no folder of their own. Calls come
// from one thread at a time.
#include <cstdint>
#include <string>

#include "vur/chartrecords.h"
#include "vur/vurtypes.h"

namespace vur {

// Grid_type of the request.
namespace GridType {
constexpr std::int16_t Equatorial = 0;
constexpr std::int16_t Azimuthal = 1;
}

// Computes every object, line and outline of the chart described by `request`.
//
// Inputs: the request (catalogue flags, folders, view, magnitude limits, the five
// buffer capacities, FieldOnly); siderealTime, the local apparent sidereal time of the
// chart instant (radians); epoch, the chart date as a decimal year (proper motions are
// carried to it; the horizon and the zenith follow the equator of that date); the
// observer's site (refraction and horizon). Every place, in the object records as on
// the plane, is astrometric in the J2000 frame (no aberration), the frame of the Sun,
// the Moon and the planets.
// Outputs, never beyond the capacities of the request:
//  objects          ChartObject records (stars first, then deep-sky objects);
//  gridPoints       the coordinate grid: x, y pairs; -1000 lifts the pen; -1001 (next
//                   value: a right ascension to label in hours, centred), -1002 and
//                   -1004 (next value: an angle to label in degrees beside the line),
//                   -1003 (degrees, centred); -1010 grid colour, -1011 equator colour;
//  constellationLinePoints  the figures as x, y pairs with -1000 between polylines,
//                   then one -2000, then the IAU boundaries the same way;
//  horizonPoints    records x, y, x2, y2 (x2 = -1000: no second point; the second point
//                   is where the user horizon stands above the true horizon), single
//                   -1000 values between pieces of the line;
//  milkyWayPoints   open segments of x, y pairs separated by -1000; from the first -2000
//                   on, the Milky Way lies on the left of the segments (before it, on
//                   the right), as seen on the picture.
// The request receives the counts, the star count and, on failure, the error number
// (ChartError, or a "cannot open or find the catalogue" UI-text number) with the file
// name in ErrorDetailText. A full buffer is reported by its own error (109, 110, 111,
// 425, 5831) with the count left at what was written, so the caller can grow that
// buffer and call again.
std::int16_t ComputeObjectsPositions(ChartRequest &request, double siderealTime, double epoch,
                                     const ObserverSite &site, ChartObject *objects,
                                     double *gridPoints, double *constellationLinePoints,
                                     double *horizonPoints, double *milkyWayPoints);

// The chart date as the decimal year ComputeObjectsPositions receives (proper motions and
// the equator of the horizon): year + (month - 1) / 12 + day / days in the year.
double ChartEpoch(const DateRecord &date);
// The Julian day at which a chart of that epoch places the meteor-shower radiants
// (MeteorRadiantAt).
double MeteorRadiantJulianDay(double epoch);

// Chart-plane positions of the 88 constellation name labels for a view (raised by the
// refraction of the last chart computation, as its lines were), in the
// alphabetical order of the three-letter abbreviations (codes 0..87). A constellation
// whose label point lies behind the view gets -1000, -1000. Result 0, or the error
// number negated when the constellation data cannot be read.
std::int16_t ConstellationNamesPosition(double centreRA, double centreDE, double largerField,
                                        double rotation, std::int16_t mirrorBits,
                                        float *labelX, float *labelY);

// The names of the extended objects, joined by "#", NUL-terminated in `buffer` of
// `capacity` bytes. Result 0 on success; below 0 with `error` set on failure.
std::int16_t BuildExtendedObjectList(std::int32_t capacity, std::int16_t &nameCount,
                                     char *buffer, std::int32_t &error);

// The outline of one extended object, projected with the view (and raised by the
// refraction) of the last chart computation: parts that each begin with a code -1000..-1004 (-1002: filled, seed on
// the right; -1003: filled, seed on the left; others: drawn only) followed by at least
// 4 x, y pairs. `name` may carry trailing blanks. Also gives the object's J2000 centre
// and a label point (-1000 when none). Result 0 when an outline was written, 1 when the
// object is known but lies wholly outside the view, below 0 on failure.
std::int16_t GetExtendedObject(const char *name, std::int32_t capacity, double *outline,
                               std::int16_t &valueCount, float &rightAscension,
                               float &declination, double &labelX, double &labelY,
                               std::int32_t &error);

// "path : reason" of the data file whose reading made the last call of the extended-object
// functions above fail; empty when they succeeded.
std::string LastDataFileFailure();

// Details of one SAO star: the record, its proper name (32 bytes, NUL-padded; French
// when known) and HD number. Result 0 when filled; -1 on failure with `error` set;
// 1 when no such SAO star is known (the HD number is 0).
std::int16_t InfoSao(std::int32_t saoNumber, SaoStarRecord &record, char *name,
                     std::int32_t &hdNumber, std::int32_t &error);

// Number of files matching a pattern "folder\*.*" or "folder/*.*" (either separator);
// 0 when none or the folder does not exist.
std::int16_t CheckValidPath(const char *pattern);

// 2 when the NOMAD folder holds the short edition, 1 for the full one, 0 when it holds
// neither.
std::int16_t NOMADcatalogType(const char *folder);

} // namespace vur
