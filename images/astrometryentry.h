#pragma once
// The astrometry boxes of the picture window: the approximate scales and the centre of the
// image as typed, checked in order, and the size an image takes when it is laid under the
// chart.
#include <QString>

namespace qor::images {

struct AstrometricEntryText {
    QString xScale, yScale;
    QString raH, raM, raS;
    QString deD, deM, deS;
};

struct AstrometricEntry {
    bool ok = false;
    int failureText = 0; // the UI text of the first failure
    double xScale = 0, yScale = 0; // arc seconds per pixel
    double ra = 0;  // hours
    double dec = 0; // degrees
};

// Scales (6249..6252), right ascension (6253, 6254 for seconds that are no integer) and
// declination (6255, 6256). A declination beyond 90 degrees in all (90° 30' among them) is
// refused with 6255; "-0" gives a southern declination.
AstrometricEntry ReadAstrometricEntry(const AstrometricEntryText &t);

// The boxes filled from a centre (hours, degrees) and the two scales: whole seconds,
// rounded with the carries; the declination's box carries its sign when it is southern.
AstrometricEntryText AstrometricEntryFor(double raHours, double decDegrees, double xScale, double yScale);

// The size on the chart of an image of imageWidth x imageHeight pixels laid inside a field
// of fieldWidth x fieldHeight (any angle unit): it fills the field's width when the field
// is not wider than the image's shape, else its height.
void BackgroundSizeOnChart(int imageWidth, int imageHeight, double fieldWidth, double fieldHeight, double &width,
                           double &height);

} // namespace qor::images
