#pragma once
// The text of a star's or deep-sky object's label on the chart, and the distance in
// light-years that the painter (and the printed chart) may write after it.
#include "chart/compute/referencelists.h"
#include "vur/chartrecords.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace qor::chart {

// Lower-case name of a Bayer letter as the star library numbers them (1 alpha .. 24
// omega); empty for any other code.
QString GreekId(int bayerLetter);

// The SAO star look-up, shaped as the computation library's vur::InfoSao: status 0 when
// the record and the 32-byte proper name (Windows-1252, NUL-padded) are filled, -1 on
// failure, any other value when the star has no details.
using SaoLookup = std::function<std::int16_t(std::int32_t sao, vur::SaoStarRecord &record, char *name,
                                             std::int32_t &hdNumber, std::int32_t &error)>;

struct LabelTextSources {
    // Constellation names by library code; the abbreviation ("Ori") follows a Bayer
    // letter or a Flamsteed number, as charts write them. Null: no constellation text.
    const ConstellationNameTable *constellations = nullptr;
    // Stars_label_cnst = 1: Bayer and Flamsteed labels end with the constellation.
    bool appendConstellation = true;
    // Empty: vur::InfoSao on the library's current catalogue folder.
    SaoLookup infoSao;
};

// The label of a chart object. `distance` receives the distance in light-years to show
// after the label, -1 when the record gives none (0 or less is never shown):
//  - SAO stars: the proper name, else the Bayer letter (with its superscript) or the
//    Flamsteed number followed by the constellation's abbreviation, else the designation;
//    the distance of the star's details record;
//  - deep-sky catalogues 6 and 11: "M n" for a Messier object, else the designation;
//    the distance of the record (parsecs) in whole light-years;
//  - Hipparcos: the designation and the distance from the parallax (micro-arcseconds),
//    to the light-year from 100 ly, to 0.1 ly from 10 ly, to 0.01 ly below;
//  - any other catalogue: the designation.
QString GetObjectLabelText(const vur::ChartObject &object, double &distance, const LabelTextSources &sources);

} // namespace qor::chart
