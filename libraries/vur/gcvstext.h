#pragma once
// Reader of the General Catalogue of Variable Stars, version 5 (Samus et al., Sternberg
// Astronomical Institute), file "gcvs5.txt": one star a line, fields separated by '|'.
// Fields by order (1-based bytes of the published file in brackets):
//
//    0 [1-7]     GCVS number: constellation (2 digits), number (4); byte 7 the component
//    1 [9-19]    designation ("R     And"), then '*' when a remark exists
//    2 [21-40]   J2000 place "hhmmss.ss +ddmmss.s", then ':' when it is imprecise
//    3 [42-51]   type of variability
//    4 [53-61]   maximum: '<' bright limit, '>' faint limit or '(' amplitude, the
//                magnitude, ':' uncertain, letters of another photometric system, ')'
//    5 [63-74]   minimum (or amplitude between brackets), flags as above
//    6 [76-87]   secondary minimum (not kept)
//    7 [89-90]   photometric system of the magnitudes
//    8 [92-103]  epoch of maximum light, JD - 2400000; then ':' uncertain, '+' possibly
//                later, '-' possibly earlier
//    9 [105-109] year of outburst of a nova or supernova, ':' uncertain
//   10 [111-]    period in days: before it '<' upper limit, '>' lower limit, '(' mean
//                cycle; after it ':' uncertain, "*N" a multiple, "/N" a fraction of P
//   11           rise time or eclipse duration (M-m)/D, percent of the period, ':'
//   12 [138-154] spectral type
//   13, 14       references to a study and to a chart
//   last         the star's other name: the last field that is not blank, kept when it
//                is not the designation
//
// Fields are read by their separators, each trimmed, so that the reader does not
// depend on widths inside a field. The constellation comes from the designation's
// abbreviation, its number from the letters (GcvsNameNumber). The data build's subset
// "gcvs-subset.txt" (the Hipparcos stars of the GCVS) is written in the same layout.
#include <cstdint>
#include <string>
#include <string_view>

#include "vur/gcvsinfo.h"

namespace vur {

// Decodes one line into the library's record; `name` receives the designation with
// its blanks collapsed ("R And"). False for a line without a designation.
bool decodeGcvs5Line(std::string_view line, std::string &name, GcvsRecord &record);

// The record of `designation` (blanks and letter case do not matter) in a whole file's
// text. 0 when found; else -1 with `error` 6352.
std::int16_t InfoGcvs5Text(std::string_view text, const std::string &designation, GcvsRecord &record,
                           std::int32_t &error);

// The same in the folder's gcvs5.txt, else its gcvs-subset.txt (the data folder of the
// last chart request when `folder` is empty), read once per file and indexed. -1 with
// `error` 6345 when neither can be read (or a file is over 64 MB), 6352 when the name
// is not in it.
std::int16_t InfoGcvs5(const std::string &designation, const std::string &folder, GcvsRecord &record,
                       std::int32_t &error);

} // namespace vur
