#pragma once
// The designation under which the user's images and observation notes of a chart object are
// filed, plus a second designation by Messier number for deep-sky objects.
#include <QString>
#include <cstdint>
#include <functional>

namespace qor::core {
class UiTexts;
}

namespace qor::chart {

struct DesignationSources {
    // Names by index for the objects that the chart knows by table position: solar-system
    // bodies 0..9, asterisms (1-based), extended objects (1-based), artificial satellites. An
    // empty function or an index outside the table gives "". A natural satellite carries its
    // name in its designation.
    std::function<QString(int)> solarSystemName;
    std::function<QString(int)> asterismName;
    std::function<QString(int)> extendedObjectName;
    std::function<QString(int)> artificialSatelliteName;
};

struct ObjectDesignation {
    bool written = false; // false for the catalogues that are not filed by designation
    QString designation;
    QString alias; // "M" and the Messier number, or empty
};

// From the object's catalogue code, its 24-byte designation (up to the first NUL, read as
// core::decodeCatalogueField reads it), its first 16-bit value (a table index for codes 7,
// 13, 26, 29, 35) and its last byte (the Messier number of a deep-sky object). Codes 2, 3,
// 5, 8, 9, 10, 16, 18, 30 and unknown codes write nothing: `written` is false and the
// designation is empty.
ObjectDesignation FormatObjectDesignation(std::int16_t catalogueCode, const char designation[24],
                                          std::int16_t firstValue, std::uint8_t messierByte,
                                          const qor::core::UiTexts &texts, const DesignationSources &sources);

} // namespace qor::chart
