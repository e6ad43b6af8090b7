/*
 * Paints small marker pictures into the chart's back buffer and takes them away by painting them a
 * second time. The drawing methods reach the pixels through invertOnChart and invert; the blink
 * uses invert alone, on a copy. An X of -1000 stands for no marker, and the telescope and
 * pre-pointing markers also carry a flag, -1 while painted, that decides whether there is
 * something to erase. beginRedraw and chartDrawn bracket a redraw: both forget the positions
 * without touching pixels, because the chart beneath is replaced, and a target marker requested in
 * between waits for chartDrawn.
 */
#include "chart/view/chartmarkers.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace qor::chart {

namespace {

constexpr int kPictureSize = 25; // pixels; odd so that the centre is a pixel

// In these formats a scan line is an array of QRgb words that invert can change directly; other
// formats go through the slower setPixel.
bool is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
        || f == QImage::Format_ARGB32_Premultiplied;
}

// A new QImage has undefined contents, so the fill is needed: invert skips a pixel only when its
// alpha is 0.
QImage blankPicture()
{
    QImage img(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

QImage defaultTargetPicture(int index)
{
    QImage img = blankPicture();
    QPainter p(&img);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    // 25 / 2 gives 12, the middle of the pixels 0 to 24, so the figures lie evenly about it.
    const int c = kPictureSize / 2;
    switch (index) {
    case 0: // found object: circle with four ticks
        p.drawEllipse(QPoint(c, c), 8, 8);
        p.drawLine(c, 0, c, 3);
        p.drawLine(c, kPictureSize - 4, c, kPictureSize - 1);
        p.drawLine(0, c, 3, c);
        p.drawLine(kPictureSize - 4, c, kPictureSize - 1, c);
        break;
    case 1: // identified object: square corners
        // With sx = sy = -1 the corner is at (3, 3) and its arms run inwards to (7, 3) and (3, 7);
        // the other signs mirror this.
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const int x = c + sx * 9, y = c + sy * 9;
                p.drawLine(x, y, x - sx * 4, y);
                p.drawLine(x, y, x, y - sy * 4);
            }
        break;
    case 2: // centred point: cross with a gap
        p.drawLine(c, 2, c, c - 3);
        p.drawLine(c, c + 3, c, kPictureSize - 3);
        p.drawLine(2, c, c - 3, c);
        p.drawLine(c + 3, c, kPictureSize - 3, c);
        break;
    default: // focusing target: diamond
        p.drawLine(c, 2, kPictureSize - 3, c);
        p.drawLine(kPictureSize - 3, c, c, kPictureSize - 3);
        p.drawLine(c, kPictureSize - 3, 2, c);
        p.drawLine(2, c, c, 2);
        break;
    }
    return img;
}

QImage defaultTelescopePicture(int index)
{
    QImage img = blankPicture();
    QPainter p(&img);
    const int c = kPictureSize / 2;
    // Telescope pictures in a light green, the pre-pointing picture in a light orange.
    p.setPen(QPen(index == ChartMarkers::kPrepointPicture ? QColor(255, 190, 90) : QColor(120, 255, 120), 1));
    p.drawEllipse(QPoint(c, c), 10, 10);
    // The inner radius is 4 to 7 for the indices 0 to 3. Index 4 gives 4 again, like index 0, and
    // is told apart by its colour.
    p.drawEllipse(QPoint(c, c), 4 + (index % 4), 4 + (index % 4));
    p.drawLine(c, 0, c, 2);
    p.drawLine(c, kPictureSize - 3, c, kPictureSize - 1);
    return img;
}

ChartMarkers::ChartMarkers()
{
    for (int i = 0; i < kTargetPictures; ++i)
        m_target[i] = defaultTargetPicture(i);
    for (int i = 0; i < kTelescopePictures; ++i)
        m_telescope[i] = defaultTelescopePicture(i);
}

// A null buffer turns painting off. The pixel sizes are divisors in invert, so a size that is not
// positive becomes 1.
void ChartMarkers::setSurface(QImage *backBuffer, float twipsPerPixelX, float twipsPerPixelY)
{
    m_surface = backBuffer;
    m_tppX = twipsPerPixelX > 0.0f ? twipsPerPixelX : 1.0f;
    m_tppY = twipsPerPixelY > 0.0f ? twipsPerPixelY : 1.0f;
}

// The conversion is required because invert reads the picture's lines as QRgb and tests their
// alpha. A picture without transparency is inverted as a full rectangle.
void ChartMarkers::setTargetPicture(int index, const QImage &picture)
{
    if (index >= 0 && index < kTargetPictures)
        m_target[index] = picture.convertToFormat(QImage::Format_ARGB32);
}

void ChartMarkers::setTelescopePicture(int index, const QImage &picture)
{
    if (index >= 0 && index < kTelescopePictures)
        m_telescope[index] = picture.convertToFormat(QImage::Format_ARGB32);
}

// Equal coordinates round to the same corner each time, so a second call with the same picture
// meets the same pixels and undoes the first. For x = 1500 at 15 units per pixel and a width of
// 25, 100 - 12.5 = 87.5 rounds to 88, which covers the pixels 88 to 112 around 100.
void ChartMarkers::invert(QImage &image, const QImage &picture, float x, float y) const
{
    // Top-left corner at (x - width/2, y - height/2), the picture at its natural size.
    const int left = static_cast<int>(std::lrint(x / m_tppX - picture.width() / 2.0));
    const int top = static_cast<int>(std::lrint(y / m_tppY - picture.height() / 2.0));
    const bool fast = is32Bit(image.format());
    for (int py = 0; py < picture.height(); ++py) {
        const int iy = top + py;
        if (iy < 0 || iy >= image.height())
            continue;
        const QRgb *src = reinterpret_cast<const QRgb *>(picture.constScanLine(py));
        QRgb *dst = fast ? reinterpret_cast<QRgb *>(image.scanLine(iy)) : nullptr;
        for (int px = 0; px < picture.width(); ++px) {
            const int ix = left + px;
            // Pixels off the image are skipped one by one, so a marker at the edge is painted in
            // part.
            if (ix < 0 || ix >= image.width() || qAlpha(src[px]) == 0)
                continue;
            // Masking off the alpha keeps the chart's own opacity. A white stroke turns 0x102030
            // into 0xEFDFCF, and the same stroke again turns it back.
            const QRgb bits = src[px] & 0x00FFFFFFu;
            if (fast)
                dst[ix] ^= bits;
            else
                image.setPixel(ix, iy, image.pixel(ix, iy) ^ bits);
        }
    }
}

void ChartMarkers::invertOnChart(const QImage &picture, float x, float y)
{
    if (m_surface && !m_surface->isNull())
        invert(*m_surface, picture, x, y);
}

void ChartMarkers::changed()
{
    if (screenChanged)
        screenChanged();
}

// A target marker already waiting from an earlier request is kept, as only the painted positions
// are forgotten.
void ChartMarkers::beginRedraw()
{
    ResetTargetMarker();
    ResetTelescopeMarker();
    m_stale = true;
}

void ChartMarkers::chartDrawn()
{
    ResetTargetMarker();
    ResetTelescopeMarker();
    // This has to be cleared before the waiting marker is drawn, or DrawTargetMarker would put it
    // back in the queue.
    m_stale = false;
    ++m_drawnCount;
    if (m_pendingTarget) {
        const PendingTarget t = *m_pendingTarget;
        m_pendingTarget.reset();
        DrawTargetMarker(t.x, t.y, t.picture);
    }
}

// Changes no pixels, so it suits only a chart that is being replaced; a marker still painted could
// no longer be erased after it.
void ChartMarkers::ResetTargetMarker()
{
    TargetMarkerPicture = -1;
    TargetMarkerX = -1000.0f;
    TargetMarkerY = -1000.0f;
}

void ChartMarkers::DrawTargetMarker(float x, float y, std::int16_t picture)
{
    if (picture < 0 || picture >= kTargetPictures)
        return;
    // Only one request is held, so a later one replaces an earlier one.
    if (m_stale) {
        m_pendingTarget = PendingTarget{x, y, picture};
        return;
    }
    // Erase the old marker, also at the same place, so that exactly one marker stays.
    if (TargetMarkerX != -1000.0f && TargetMarkerPicture >= 0)
        invertOnChart(m_target[TargetMarkerPicture], TargetMarkerX, TargetMarkerY);
    invertOnChart(m_target[picture], x, y);
    TargetMarkerX = x;
    TargetMarkerY = y;
    TargetMarkerPicture = picture;
    // A blink cut short must not leave its overlay on at the new position.
    m_blinkInverted = false;
    changed();
    if (picture == 0) {
        // Six is even: the overlay starts off, so six toggles leave it off and the marker visible.
        TargetBlinkCount = 6;
        if (startBlinkTimer)
            startBlinkTimer();
    }
}

void ChartMarkers::BlinkTargetMarker()
{
    m_blinkInverted = !m_blinkInverted;
    changed();
}

// The sixth tick still toggles and returns true; the seventh finds the count at 0 and returns
// false.
bool ChartMarkers::BlinkTick()
{
    if (TargetBlinkCount <= 0)
        return false;
    --TargetBlinkCount;
    BlinkTargetMarker();
    return true;
}

// The flag can outlast ResetTargetMarker, so the position is tested as well.
bool ChartMarkers::blinkOverlayActive() const
{
    return m_blinkInverted && TargetMarkerX != -1000.0f;
}

// The back buffer already holds the marker, so inverting the copy once more makes it vanish from
// the screen for that step.
void ChartMarkers::applyBlinkOverlay(QImage &screenCopy) const
{
    if (blinkOverlayActive())
        invert(screenCopy, m_target[0], TargetMarkerX, TargetMarkerY);
}

void ChartMarkers::ResetTelescopeMarker()
{
    // The chart under the markers is drawn anew: nothing of them is painted any more.
    TelescopeMarkerShown = 0;
    PrepointMarkerShown = 0;
    TelescopeMarkerX = -1000.0f;
    TelescopeMarkerY = -1000.0f;
    PrepointMarkerX = -1000.0f;
    PrepointMarkerY = -1000.0f;
}

// An unknown picture number falls back to picture 0, whereas DrawTargetMarker ignores the call.
void ChartMarkers::DrawTelescopeMarker(std::int16_t hide, float x, float y, std::int16_t picture)
{
    if (picture < 0 || picture >= kTelescopePictures)
        picture = 0;
    if (m_stale)
        return;
    const bool moved = x != TelescopeMarkerX || y != TelescopeMarkerY;
    // Erase only a marker that is on the chart: after a hidden call the position is
    // remembered but nothing was painted there.
    if (TelescopeMarkerX != -1000.0f && moved && TelescopeMarkerShown == -1) {
        invertOnChart(m_telescope[TelescopeMarkerPicture], TelescopeMarkerX, TelescopeMarkerY);
        TelescopeMarkerShown = 0;
    }
    if (hide == 0) {
        // Tracking is asked for only when the position changed, so a telescope at rest does not
        // trigger it again.
        if (ContinuousTargetTracking == -1 && moved && trackTelescope)
            trackTelescope(x, y);
        invertOnChart(m_telescope[picture], x, y);
        TelescopeMarkerShown = -1;
        TelescopeMarkerPicture = picture;
    }
    TelescopeMarkerX = x;
    TelescopeMarkerY = y;
    changed();
}

// Pixels are undone only for a painted marker, but the position is forgotten in either case, so
// the next drawing counts as a move.
void ChartMarkers::EraseTelescopeMarker()
{
    if (TelescopeMarkerX != -1000.0f && TelescopeMarkerShown == -1) {
        invertOnChart(m_telescope[TelescopeMarkerPicture], TelescopeMarkerX, TelescopeMarkerY);
        TelescopeMarkerShown = 0;
    }
    TelescopeMarkerX = -1000.0f;
    TelescopeMarkerY = -1000.0f;
    changed();
}

// Follows the same steps as DrawTelescopeMarker with its own position and flag, but has one fixed
// picture and does no tracking.
void ChartMarkers::DrawPrepointMarker(std::int16_t hide, float x, float y)
{
    if (m_stale)
        return;
    const QImage &pic = m_telescope[kPrepointPicture];
    if (PrepointMarkerX != -1000.0f && (x != PrepointMarkerX || y != PrepointMarkerY) && PrepointMarkerShown == -1) {
        invertOnChart(pic, PrepointMarkerX, PrepointMarkerY);
        PrepointMarkerShown = 0;
    }
    if (hide == 0) {
        invertOnChart(pic, x, y);
        PrepointMarkerShown = -1;
    }
    PrepointMarkerX = x;
    PrepointMarkerY = y;
    changed();
}

} // namespace qor::chart
