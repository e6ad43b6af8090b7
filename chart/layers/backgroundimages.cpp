#include "chart/layers/backgroundimages.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>
#include <cmath>

namespace qor::chart {

double BackgroundTurningAngle(float imageRotation, float mapFieldRotationDeg, std::int16_t mirrorBits)
{
    double a = -(mapFieldRotationDeg * 3.14159265358979323846 / 180.0);
    if (mirrorBits == 1 || mirrorBits == 3)
        a = 6.28318530718 - a;
    if (mirrorBits == 2 || mirrorBits == 3)
        a = -a;
    return imageRotation + a;
}

QImage TurnPicture(const QImage &source, bool mirrorH, bool mirrorV, double angle)
{
    QImage out(source.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform t;
    t.translate(source.width() / 2.0, source.height() / 2.0);
    // Screen y points down: a counter-clockwise turn is a negative Qt angle.
    t.rotateRadians(-angle);
    t.scale(mirrorH ? -1 : 1, mirrorV ? -1 : 1);
    t.translate(-source.width() / 2.0, -source.height() / 2.0);
    p.setTransform(t);
    p.drawImage(0, 0, source);
    return out;
}

int DrawBackgroundImages(const LayerContext &ctx, const std::vector<BackgroundImageEntry> &entries,
                         const BackgroundImageOptions &options)
{
    if (options.mapField != 1)
        return 0;
    const ChartView &v = ctx.view;
    DrawSurface *picture = ctx.picture();
    if (!picture)
        return 0;
    DrawSurface &s = *picture;
    int painted = 0;
    for (const BackgroundImageEntry &e : entries) {
        if (e.Visible != 1 || e.InUse != -1 || e.CachedFile.isEmpty() || !QFileInfo::exists(e.CachedFile))
            continue;
        const float d = float(AngularDistance(e.CentreRA, e.CentreDE, v.CentreRA, v.CentreDE));
        const float imageHalfDiagonal = std::sqrt((e.FieldWidth / 2) * (e.FieldWidth / 2) +
                                                  (e.FieldHeight / 2) * (e.FieldHeight / 2));
        const float chartHalfDiagonal = std::sqrt((v.FieldWidth / 2) * (v.FieldWidth / 2) +
                                                  (v.FieldHeight / 2) * (v.FieldHeight / 2));
        if (!(chartHalfDiagonal >= d - imageHalfDiagonal))
            continue;
        QImage picture(e.CachedFile);
        if (picture.isNull())
            continue;
        const QImage turned = TurnPicture(picture, options.symmetryH != 0, options.symmetryV != 0,
                                          BackgroundTurningAngle(e.Rotation, options.mapFieldRotation, v.MirrorBits));
        const double rw = e.FieldWidth / v.FieldWidth;
        const double rh = e.FieldHeight / v.FieldHeight;
        const QPointF c = ctx.project(e.CentreRA, e.CentreDE);
        const double tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
        const QRect target(int(std::nearbyint((c.x() - v.RadiusX * rw) / tx)),
                           int(std::nearbyint((c.y() - v.RadiusY * rh) / ty)),
                           int(std::nearbyint(v.RadiusX * 2 * rw / tx)), int(std::nearbyint(v.RadiusY * 2 * rh / ty)));
        QPainter &p = s.painter();
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target, turned);
        p.restore();
        ++painted;
    }
    return painted;
}

} // namespace qor::chart
