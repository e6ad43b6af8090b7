#pragma once
// The CCD field marker as a frame declaration of the user-catalogue format, placed on the
// clipboard by the Edit menu: "frame, 05h 34m 32s, +22° 00' 52", 0° 27' 18", ...;".
#include <QString>
#include <cstdint>

namespace qor::app {

struct FieldMarkerExportInput {
    std::int16_t type = 0;  // Fm_type: 2 for the CCD marker
    std::int16_t ccd0 = 0;  // Fm_ccd_0: 1 when the first CCD is set up
    float focal = 0;        // Fm_ccd_foc, mm
    float sensorX = 0;      // Fm_ccd_x, µm units of the dialog (x / (2000 f) is the half-angle tangent)
    float sensorY = 0;      // Fm_ccd_y
    float rotation = 0;     // Fm_ccd_rot, degrees
    double centreRa = 0;    // chart centre, radians
    double centreDe = 0;
};

// The frame line, without a line end; empty when the CCD marker is not fully set up.
QString FieldMarkerFrameLine(const FieldMarkerExportInput &in);

} // namespace qor::app
