#pragma once
// The rules of the field-marker dialog that do not need a window: how a setting is shown in
// a box and stored back, the check made when the user leaves a box, the A/B switching of the
// fixed markers and the sampling and field shown for a CCD camera.
#include "chart/fieldmarkers/fieldmarkersettings.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace qor::chart {

// A number as the dialog writes it: the single in the user's number format.
QString FieldMarkerNumberText(float value, const QLocale &locale = QLocale());

// Shown in a box.
QString ShowPositive(float v, const QLocale &locale = QLocale());       // empty unless > 0
QString ShowAngle(float v, const QLocale &locale = QLocale());          // "0" unless 0 <= v < 360
QString ShowOffset(float v, const QLocale &locale = QLocale());         // empty unless > -1000
QString ShowWhole(std::int16_t v, int limit);                            // empty unless 0 <= v <= limit
// Stored from a box.
float StorePositive(const QString &text, const QLocale &locale = QLocale());  // -1 when not a number
float StoreAngle(const QString &text, const QLocale &locale = QLocale());     // -1 unless 0 <= v < 360
float StoreOffset(const QString &text, const QLocale &locale = QLocale());     // -1000 when not a number
std::int16_t StoreWhole(const QString &text, int limit);                        // 0 unless an integer 0..limit

// Which numeric box the user left.
enum class FmPanel { Eyepiece, Finder, Ccd };

struct BoxCheck {
    int message = 0;         // 0 none, 814 not a number, 815 out of range
    QString rangeText;       // "0 et 100" for 815
    bool clearBox = false;
    bool clearSampling = false;
    bool clearField = false;
    bool computeCcd = false; // recompute the sampling and field displays
};

// The check of box `index` of a panel when the user leaves it (texts 815/816 joined by the
// caller: "0", " ", UI text 816, " ", the upper bound).
BoxCheck CheckFieldMarkerBox(FmPanel panel, int index, const QString &text, const QLocale &locale = QLocale());

// Upper bound shown by the check, or nullopt when the box has no range.
std::optional<float> FieldMarkerBoxUpperBound(FmPanel panel, int index);

// Sampling ("1,85" arcsec per pixel, format ".00") and field ("2° 3' 46\"") of a camera from
// the texts of the boxes; an output stays nullopt when its inputs are missing.
struct CcdDisplays {
    std::optional<QString> samplingX, samplingY, fieldX, fieldY;
};
CcdDisplays ComputeCcdSamplingAndField(const QString &focal, const QString &pixelX, const QString &pixelY,
                                       const QString &sizeX, const QString &sizeY,
                                       const QLocale &locale = QLocale());

// A/B switching of the fixed markers: boxes (degrees, minutes, seconds; for the CCD width
// then height, and the rotation) into the shown marker of a working array, and back.
void StoreCircleBoxes(std::array<std::int16_t, 6> &values, int shown, const std::array<QString, 3> &boxes);
std::array<QString, 3> ShowCircleBoxes(const std::array<std::int16_t, 6> &values, int shown);
void StoreRectangleBoxes(std::array<std::int16_t, 12> &values, std::array<float, 2> &rotations, int shown,
                         const std::array<QString, 6> &boxes, const QString &rotation,
                         const QLocale &locale = QLocale());
std::array<QString, 6> ShowRectangleBoxes(const std::array<std::int16_t, 12> &values, int shown);
QString ShowRectangleRotation(const std::array<float, 2> &rotations, int shown, const QLocale &locale = QLocale());

} // namespace qor::chart
