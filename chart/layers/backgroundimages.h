#pragma once
// The user's background images (sky-survey and other pictures) painted under the chart in
// the field projection: each image that can overlap the field is loaded from its cached
// file, turned to the chart's rotation and mirror state and stretched over its field.
#include "chart/layers/layercontext.h"

#include <QString>
#include <vector>

namespace qor::chart {

struct BackgroundImageEntry {
    std::int16_t InUse = 0;   // -1 when the entry is in use
    QString CachedFile;
    float CentreRA = 0;       // radians
    float CentreDE = 0;
    float FieldWidth = 0;     // radians
    float FieldHeight = 0;
    float Rotation = 0;       // radians
    std::int16_t Visible = 0; // 1 when shown
};

struct BackgroundImageOptions {
    std::int16_t mapField = 0;       // Map_field: drawn only in the field projection (1)
    float mapFieldRotation = 0;      // Map_field_rotation, degrees
    std::int16_t symmetryH = 0;      // Map_symmetry_H
    std::int16_t symmetryV = 0;      // Map_symmetry_V
};

// The angle by which an image is turned before it is laid on the chart (radians).
double BackgroundTurningAngle(float imageRotation, float mapFieldRotationDeg, std::int16_t mirrorBits);

// The picture turned by `angle` (counter-clockwise on the screen) about its centre and
// mirrored as asked, on a black picture of the same size.
QImage TurnPicture(const QImage &source, bool mirrorH, bool mirrorV, double angle);

// Paints every visible entry that may overlap the field; returns how many were painted.
// A missing cached file, or one that does not load as a picture, is skipped.
int DrawBackgroundImages(const LayerContext &ctx, const std::vector<BackgroundImageEntry> &entries,
                         const BackgroundImageOptions &options);

} // namespace qor::chart
