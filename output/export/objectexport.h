#pragma once
// Export of the chart field's objects to a delimited text file: one line per object with
// its right ascension and declination as sexagesimal texts, its type, its magnitude
// (optionally followed by one catalogue's magnitude bands) and its name. The objects of the
// last computation that the chart shows come first in list order, then the Sun, Moon and
// planets, the asteroids and comets, the asterisms and the artificial satellites inside the
// field frame the picture shows (not under the mask that covers the rest of the field on a
// picture wider than high), each group when its layer is shown.
//
// File format: Windows-1252, CR LF after every line (the last one too), the user's
// decimal separator in the seconds, magnitudes and band values; nothing quoted.
#include "chart/painter/shownobjects.h"
#include "core/orbitalelementtable.h"
#include "output/export/magnitudebands.h"
#include "vur/chartrecords.h"
#include "vur/refraction.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::output {

// The chart view the row groups are tested against (radians; the view's singles widened).
struct ExportView {
    double centreRA = 0.0, centreDE = 0.0;
    double largerField = 1.0;
    double rotation = 0.0;
    std::int16_t mirrorBits = 0;
    chart::ShownFrame frame;       // the part of the chart the picture shows
    vur::SkyRefraction refraction; // the chart's: a place is in the field where it is drawn
};

// A named place of a row group (an asterism, an artificial satellite).
struct ExportPlace {
    QString name;
    double ra = 0.0, de = 0.0; // radians, J2000
};

// The settings the export reads.
struct ExportSettings {
    std::int16_t separator = 0;    // Export_separator: 0 blank, 1 ", ", 2 tab, 3 "; ", else none
    std::int16_t header = 1;       // Export_header
    std::int16_t magBands = 1;     // Export_mag_bands
    std::int16_t solsysDisplay = 1;  // Solsys_display
    std::int16_t solsysAc = 1;       // Solsys_ac
    std::int16_t displayAsterisms = 0;  // Display_asterisms
    std::int16_t displayArtificialSatellites = 0; // Display_artificial_satellites
    char decimalSeparator = ',';   // the user's, read once
};

struct ExportInputs {
    std::span<const vur::ChartObject> objects; // the chart's field: the objects it shows
    ExportView view;
    // Sun, Mercury .. Pluto, Moon: places (radians), magnitudes and names.
    std::array<double, 10> bodyRA{}, bodyDE{}, bodyMagnitude{};
    std::array<QString, 10> bodyName{};
    std::span<const core::OrbitalElementRecord> elements;
    std::vector<ExportPlace> asterisms;
    std::vector<ExportPlace> satellites;
    // Names of the natural-satellite list (0-based) and of the extended objects (entry n at
    // index n - 1).
    QStringList naturalSatelliteNames;
    QStringList extendedObjectNames;
    // The image-atlas texts at a place: object name, hour folder, image name; false when
    // the look-up fails. Unset: the look-up fails.
    std::function<bool(float ra, float de, QString &object, QString &hourFolder, QString &image)> atlasName;
    ExportSettings settings;
    BandLookup *bands = nullptr;
};

// The separator of an Export_separator value.
std::string ExportSeparator(std::int16_t value);

// The whole file's bytes.
std::string FormatFieldObjects(const ExportInputs &inputs, const core::UiTexts &texts);

// Writes the file through a temporary file in its folder renamed over the old one on
// success: a failure leaves the old file (or no file) and shows UI text 6049 (the file
// cannot be written) or 6048 (an existing file cannot be replaced). True on success.
bool ExportFieldObjects(const QString &path, const ExportInputs &inputs, core::Messages &messages);

// Writes bytes to a file the same way; 0 on success, else the UI text to show (6049 or
// 6048).
int WriteExportFile(const QString &path, const std::string &bytes, int *error = nullptr);

} // namespace qor::output
