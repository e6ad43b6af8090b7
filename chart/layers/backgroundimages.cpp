/*
 * Paints the user's pictures under the chart by stretching each one over the rectangle its field
 * covers. For each entry DrawBackgroundImages tests the overlap with the chart, gets the decoded
 * picture, computes the turning angle and target rectangle, then paints. With a cache, the loop
 * runs between beginPass and endPass, and the cache holds both the decoded file and its last
 * turned and scaled rendering. Without one, each picture is decoded and turned again at each call.
 */
#include "chart/layers/backgroundimages.h"

#include "core/fileio.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>
#include <cmath>

namespace qor::chart {

// The chart's rotation is subtracted from the image's own, and each mirror bit reverses its sense.
// With a 30 degree map rotation a starts at -0.5236; bits 1 give 6.8068, which is +0.5236 plus a
// full turn, and bits 2 give +0.5236. Bits 3 give -6.8068, equal to -0.5236 modulo a turn, because
// two mirrors cancel. The result is not reduced to one turn, which a rotation does not need.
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
    // Qt applies the last transform added to the points first: the centre moves to the origin, the
    // picture is mirrored, then turned, then moved back. Mirroring after the turn would reverse
    // its direction.
    t.translate(source.width() / 2.0, source.height() / 2.0);
    // Screen y points down: a counter-clockwise turn is a negative Qt angle.
    t.rotateRadians(-angle);
    t.scale(mirrorH ? -1 : 1, mirrorV ? -1 : 1);
    t.translate(-source.width() / 2.0, -source.height() / 2.0);
    p.setTransform(t);
    p.drawImage(0, 0, source);
    return out;
}

// A file that is gone returns before its item is marked, so endPass drops what was kept for it.
// The pointer returned stays valid while other paths are added, since map nodes do not move, but
// not after its item is erased.
BackgroundPictureCache::Item *BackgroundPictureCache::picture(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    Item &item = m_items[path];
    item.used = true;
    // Resetting the whole item also discards the old rendering, which would otherwise be copied
    // from outdated pixels. A file that did not decode leaves a null picture and is therefore
    // tried again at each request.
    if (item.decoded.isNull() || item.modified != info.lastModified() || item.size != info.size()) {
        item = Item{};
        item.used = true;
        item.modified = info.lastModified();
        item.size = info.size();
        item.decoded = core::ReadRegularImage(path);
        ++m_decodes;
    }
    return item.decoded.isNull() ? nullptr : &item;
}

void BackgroundPictureCache::beginPass()
{
    for (auto &[path, item] : m_items)
        item.used = false;
}

// Erases each item that no picture() call has marked since beginPass. Without that beginPass the
// marks of earlier passes would keep every item alive.
void BackgroundPictureCache::endPass()
{
    for (auto it = m_items.begin(); it != m_items.end();)
        it = it->second.used ? std::next(it) : m_items.erase(it);
}

namespace {

// The picture turned about its centre (as TurnPicture) and stretched to `size` in one
// resampling: the same pixels as TurnPicture followed by a scaled copy, without the
// intermediate picture.
QImage TurnAndScale(const QImage &source, bool mirrorH, bool mirrorV, double angle, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The turned picture keeps the source's frame (its corners are cut off); clip to it.
    p.setClipRect(QRect(QPoint(0, 0), size));
    QTransform t;
    // Added first, so applied last: the stretch to the target acts on the picture already turned
    // in its own proportions. Scaling before the turn would skew it when the two ratios differ.
    t.scale(double(size.width()) / source.width(), double(size.height()) / source.height());
    t.translate(source.width() / 2.0, source.height() / 2.0);
    t.rotateRadians(-angle);
    t.scale(mirrorH ? -1 : 1, mirrorV ? -1 : 1);
    t.translate(-source.width() / 2.0, -source.height() / 2.0);
    p.setTransform(t);
    p.drawImage(0, 0, source);
    return out;
}

} // namespace

int DrawBackgroundImages(const LayerContext &ctx, const std::vector<BackgroundImageEntry> &entries,
                         const BackgroundImageOptions &options)
{
    // The early returns come before beginPass, so they leave the cache's marks and pictures
    // untouched.
    if (options.mapField != 1)
        return 0;
    const ChartView &v = ctx.view;
    DrawSurface *picture = ctx.picture();
    if (!picture)
        return 0;
    DrawSurface &s = *picture;
    BackgroundPictureCache *cache = options.cache;
    if (cache)
        cache->beginPass();
    int painted = 0;
    const QPaintDevice *device = s.painter().device();
    const qint64 deviceArea = device ? qint64(device->width()) * device->height() : 0;
    for (const BackgroundImageEntry &e : entries) {
        if (e.Visible != 1 || e.InUse != -1 || e.CachedFile.isEmpty())
            continue;
        // The image's centre where the chart draws it (raised with the stars when refraction is
        // on), as a place of the drawn sky: the view's centre is one too.
        const PlanePoint drawnCentre = ctx.projection.toPlane(e.CentreRA, e.CentreDE);
        const SkyPoint shown = ctx.projection.toSky(drawnCentre.x, drawnCentre.y);
        const float d = float(AngularDistance(shown.first, shown.second, v.CentreRA, v.CentreDE));
        const float imageHalfDiagonal = std::sqrt((e.FieldWidth / 2) * (e.FieldWidth / 2) +
                                                  (e.FieldHeight / 2) * (e.FieldHeight / 2));
        const float chartHalfDiagonal = std::sqrt((v.FieldWidth / 2) * (v.FieldWidth / 2) +
                                                  (v.FieldHeight / 2) * (v.FieldHeight / 2));
        // Both fields are taken as circles through their corners, so a picture may be kept that
        // only comes near the chart. Half diagonals of 2.5 and 1.25 accept distances up to 3.75.
        // The negated test also skips an entry whose values give NaN.
        if (!(chartHalfDiagonal >= d - imageHalfDiagonal))
            continue;
        BackgroundPictureCache::Item *item = nullptr;
        QImage decoded;
        if (cache) {
            item = cache->picture(e.CachedFile);
            if (!item)
                continue;
        } else {
            decoded = core::ReadRegularImage(e.CachedFile);
            if (decoded.isNull())
                continue;
        }
        const QImage &source = item ? item->decoded : decoded;
        const bool mirrorH = options.symmetryH != 0, mirrorV = options.symmetryV != 0;
        const double angle = BackgroundTurningAngle(e.Rotation, options.mapFieldRotation, v.MirrorBits);
        // The share of the chart's field that the image covers scales the chart's full extent,
        // twice the radius. With a radius of 7500 twips, a ratio of 0.5 and 15 twips per pixel,
        // the target is 500 pixels wide; a centre at 7500 puts its left edge at pixel 250.
        const double rw = e.FieldWidth / v.FieldWidth;
        const double rh = e.FieldHeight / v.FieldHeight;
        const QPointF c = ctx.project(e.CentreRA, e.CentreDE);
        const double tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
        const QRect target(int(std::nearbyint((c.x() - v.RadiusX * rw) / tx)),
                           int(std::nearbyint((c.y() - v.RadiusY * rh) / ty)),
                           int(std::nearbyint(v.RadiusX * 2 * rw / tx)), int(std::nearbyint(v.RadiusY * 2 * rh / ty)));
        if (target.width() <= 0 || target.height() <= 0)
            continue;
        QPainter &p = s.painter();
        p.save();
        // Source mode replaces the pixels below, so a later entry covers an earlier one, black
        // corners included. The save and restore around it keep this mode from the layers drawn
        // afterwards.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // A rendering no larger than a few charts is kept, so that the next pass with the same
        // zoom only copies it; a deep zoom into an image draws it through the clip instead.
        const bool keep = item && qint64(target.width()) * target.height() <= 4 * std::max<qint64>(deviceArea, 1);
        // For a device of 1000 by 800 pixels the limit is 3,200,000 pixels, so a target of 2000 by
        // 1600 is still kept. The product is taken in 64 bits because a deep zoom can exceed 32.
        if (keep) {
            // The position is not compared: when only the target's place changes, the kept
            // rendering is copied there. Anything that alters its pixels must be part of this
            // test.
            if (item->scaled.isNull() || item->scaledSize != target.size() || item->angle != angle ||
                item->mirrorH != mirrorH || item->mirrorV != mirrorV) {
                item->scaled = TurnAndScale(source, mirrorH, mirrorV, angle, target.size());
                item->scaledSize = target.size();
                item->angle = angle;
                item->mirrorH = mirrorH;
                item->mirrorV = mirrorV;
            }
            p.drawImage(target.topLeft(), item->scaled);
        } else {
            p.drawImage(target, TurnPicture(source, mirrorH, mirrorV, angle));
        }
        p.restore();
        ++painted;
    }
    if (cache)
        cache->endPass();
    return painted;
}

} // namespace qor::chart
