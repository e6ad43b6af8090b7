#pragma once
// The user's background images (sky-survey and other pictures) painted under the chart in
// the field projection: each image that can overlap the field is loaded from its cached
// file, turned to the chart's rotation and mirror state and stretched over its field.
#include "chart/layers/layercontext.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <map>
#include <vector>

namespace qor::chart {

struct BackgroundImageEntry {
    std::int16_t InUse = 0;   // -1 when the entry is in use
    QString Name;             // shown in the manager's list
    QString CachedFile;
    QString SourceFile;       // the cached 16-bit PIC source; empty when none
    float CentreRA = 0;       // radians
    float CentreDE = 0;
    float FieldWidth = 0;     // radians
    float FieldHeight = 0;
    float Rotation = 0;       // radians
    std::int16_t Visible = 0; // 1 when shown
};

// Pictures decoded from the cached files, kept by path and modification time, and each
// one's last rendering turned and scaled for the chart, so that a redraw with an unchanged
// view only copies pixels. Entries not drawn in a pass are dropped at its end.
class BackgroundPictureCache {
public:
    struct Item {
        QDateTime modified;
        qint64 size = -1;
        QImage decoded;
        // The last rendering: turned, mirrored and scaled to `scaledSize`.
        double angle = 0;
        bool mirrorH = false, mirrorV = false;
        QSize scaledSize;
        QImage scaled;
        bool used = false;
    };
    // The decoded picture of `path`, read again when its time or size changed; null when it
    // does not load.
    Item *picture(const QString &path);
    void beginPass();
    void endPass();
    int decodes() const { return m_decodes; }
    void clear() { m_items.clear(); }

private:
    std::map<QString, Item> m_items;
    int m_decodes = 0;
};

struct BackgroundImageOptions {
    std::int16_t mapField = 0;       // Map_field: drawn only in the field projection (1)
    float mapFieldRotation = 0;      // Map_field_rotation, degrees
    std::int16_t symmetryH = 0;      // Map_symmetry_H
    std::int16_t symmetryV = 0;      // Map_symmetry_V
    BackgroundPictureCache *cache = nullptr; // none: every picture decoded at each pass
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
