#pragma once
// Exposure time and gain of the service platform's all-sky camera: from the cloud sensor's
// sky-brightness reading when it has a usable one, else from the Sun's altitude, corrected
// for a bright Moon above the horizon. Pure; the caller computes the sky.
#include <QString>

#include <cstdint>

namespace qor::observatory {

struct AllSkySky {
    std::int32_t brightness = -1000; // raw reading of the cloud sensor, -1000 none
    double sunAltitude = 0;          // topocentric, degrees
    double moonAltitude = -90;       // topocentric, degrees; only its sign matters
    int moonIllumination = 0;        // signed percentage (negative waning), -1000 unknown
};

struct AllSkyExposure {
    float exposure = 0; // seconds
    std::int16_t gain = 1;
};

AllSkyExposure ChooseAllSkyExposure(const AllSkySky &sky);

// The single-precision value as the platform's commands carry it: at most 7 significant
// digits, "." as the decimal point, exponent form below 1E-04 ("1E-05") and from 1E+07.
QString SingleText(float value);
// The exposure as the console's log writes it: "0.00000" below 0.001 s, "0.0000" below
// 0.01 s, "0.000" below 0.1 s, "0.00" below 1 s, "0.0" from 1 s.
QString ExposureLogText(float seconds);

} // namespace qor::observatory
