/*
 * Computes where the picture box and its scroll bars go, and how large the window must be, from
 * plain numbers, keeping no state between calls. A load starts with the fit, which either scales
 * the picture to the window or sizes the window to the picture. A wheel turn yields a scroll value
 * or a zoom key; a zoom key yields a zoom with raw scroll positions, and the zoom layout brings
 * those into the range of the new bars. Layout sizes are twips, while scroll values and the
 * picture sizes given to the key and wheel rules are screen pixels.
 */
#include "images/picturelayout.h"

#include <algorithm>
#include <cmath>

namespace qor::images {

namespace {

constexpr double kHeightExtra = 300; // twips below the picture in every height computation

int nearest(double v)
{
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

} // namespace

ScrollBarSettings ScrollBarRule(double zoomedTwips, double visibleTwips, double twipsPerPixel)
{
    ScrollBarSettings s;
    // With 15000 twips zoomed, 9000 visible and 15 per pixel, 400 pixels are hidden: max 400,
    // large change 40, small change 8. A scale of zero or less falls back to 15, so the division
    // is always defined.
    const double hidden = (zoomedTwips - visibleTwips) / (twipsPerPixel > 0 ? twipsPerPixel : 15.0);
    s.max = std::clamp(nearest(hidden), 0, 32767);
    s.largeChange = s.max < 10 ? 1 : s.max / 10;
    s.smallChange = s.max < 50 ? 1 : s.max / 50;
    return s;
}

FitResult FitPictureToWindow(const PictureFrame &f, double memWidth, double memHeight, bool autozoom, bool smallImages)
{
    FitResult r;
    PictureLayout &l = r.layout;
    const double w = f.windowWidth - f.pictureLeft - f.frameMargin;
    const double h = f.windowHeight - f.pictureTop - f.heightMargin - kHeightExtra;
    if (autozoom) {
        double zoom = 1;
        // An empty picture keeps zoom 1, which avoids dividing by zero.
        if (memWidth > 0 && memHeight > 0)
            zoom = std::min(h / memHeight, w / memWidth);
        if (zoom > 1 && smallImages)
            zoom = 1;
        // A window smaller than its margins makes the available area, and so the ratio, zero or
        // negative. The negated test also catches NaN.
        if (!(zoom > 0))
            zoom = 1;
        l.zoom = zoom;
        l.pictureWidth = zoom * memWidth;
        l.pictureHeight = zoom * memHeight;
        r.fittedWidth = f.pictureLeft + l.pictureWidth < f.minWidth ? f.minWidth + f.frameMargin
                                                                      : f.pictureLeft + l.pictureWidth + f.frameMargin;
        r.fittedHeight = f.pictureTop + l.pictureHeight + f.heightMargin + kHeightExtra;
        return r;
    }
    l.zoom = 1;
    l.vBar = memHeight > f.maxHeight;
    l.hBar = memWidth > f.minWidth && memWidth > f.maxWidth;
    if (l.hBar) {
        l.pictureWidth = f.maxWidth;
        l.hBarWidth = f.maxWidth;
        l.h = ScrollBarRule(memWidth, f.maxWidth, f.twipsX);
    } else {
        l.pictureWidth = memWidth;
    }
    const double widthSum = f.pictureLeft + l.pictureWidth + (l.vBar ? f.vBarWidth : 0);
    r.fittedWidth = widthSum < f.minWidth ? f.minWidth + f.frameMargin : widthSum + f.frameMargin;
    l.vBarLeft = f.pictureLeft + l.pictureWidth;
    if (l.vBar) {
        l.pictureHeight = f.maxHeight;
        l.vBarHeight = f.maxHeight;
        l.v = ScrollBarRule(memHeight, f.maxHeight, f.twipsY);
    } else {
        l.pictureHeight = memHeight;
    }
    r.fittedHeight = f.pictureTop + l.pictureHeight + (l.hBar ? f.hBarHeight : 0) + f.heightMargin + kHeightExtra;
    l.hBarTop = f.pictureTop + l.pictureHeight;
    r.resizeWindow = true;
    // The same floor as in ResizeLimit, so a low picture still leaves the tab panel in view; the
    // window can then be higher than fittedHeight.
    r.windowHeight = std::max(r.fittedHeight, f.tabBottom + 600);
    r.windowWidth = r.fittedWidth;
    return r;
}

PictureLayout ApplyPictureZoom(const PictureFrame &f, double zoom, double memWidth, double memHeight, int hPosition,
                               int vPosition)
{
    PictureLayout l;
    l.zoom = zoom;
    const double zh = zoom * memHeight;
    const double zw = zoom * memWidth;
    const double ah = f.windowHeight - f.pictureTop - f.heightMargin - kHeightExtra;
    const double aw = f.windowWidth - f.pictureLeft - f.frameMargin;
    const double ah2 = ah - f.hBarHeight;
    const double aw2 = aw - f.vBarWidth;
    // Each bar takes room from the other direction. With ah 6000 and a bar of 255, a height of
    // 5800 fits alone, but not once the picture is also too wide and needs the horizontal bar.
    l.vBar = zh > ah || (zh > ah2 && zw > aw);
    // Without a vertical bar the rounded widths decide, so an excess that rounding removes raises
    // no bar. With one, the picture must fit the narrower aw2.
    l.hBar = zw > aw2 && (nearest(aw) < nearest(zw) || l.vBar);
    if (l.vBar && l.hBar) {
        l.pictureHeight = ah2;
        l.pictureWidth = aw2;
    } else if (l.vBar) {
        l.pictureHeight = ah;
        l.pictureWidth = zw;
    } else if (l.hBar) {
        l.pictureHeight = zh;
        l.pictureWidth = aw;
    } else {
        l.pictureHeight = zh;
        l.pictureWidth = zw;
    }
    if (l.vBar) {
        l.vBarHeight = l.pictureHeight;
        l.vBarLeft = f.pictureLeft + l.pictureWidth;
        l.v = ScrollBarRule(zh, l.pictureHeight, f.twipsY);
        // The requested position can be negative or past the end after a zoom change.
        l.vValue = std::clamp(vPosition, 0, l.v.max);
    }
    if (l.hBar) {
        l.hBarTop = f.pictureTop + l.pictureHeight;
        l.hBarWidth = l.pictureWidth;
        l.h = ScrollBarRule(zw, l.pictureWidth, f.twipsX);
        l.hValue = std::clamp(hPosition, 0, l.h.max);
    }
    return l;
}

ZoomRequest ZoomKeyRequest(ZoomKey key, double zoom, const PictureFrame &f, double memWidth, double memHeight,
                           double pictureWidthPx, double pictureHeightPx, int h, int v)
{
    ZoomRequest r;
    const double w2 = pictureWidthPx / 2;
    const double h2 = pictureHeightPx / 2;
    // Keeps the image point at the centre of the view in place. For a width of 400, scroll 100 and
    // factor 1.2, the centre at 300 moves to 360, so the new scroll is 160.
    auto positions = [&](double factor) {
        r.hPosition = nearest((w2 + h) * factor - w2);
        r.vPosition = nearest((h2 + v) * factor - h2);
    };
    switch (key) {
    case ZoomKey::In:
        // The bound is tested before the step, so a zoom of exactly 20 still goes to 24. Past it,
        // act stays false and the other fields are only defaults.
        if (zoom > 20)
            return r;
        r.zoom = zoom * 1.2;
        positions(1.2);
        break;
    case ZoomKey::Out:
        if (zoom < 0.05)
            return r;
        r.zoom = zoom / 1.2;
        positions(1 / 1.2);
        break;
    case ZoomKey::Fit: {
        const double aw = f.windowWidth - f.pictureLeft - f.frameMargin;
        const double ah = f.windowHeight - f.pictureTop - f.heightMargin - kHeightExtra;
        if (memWidth <= 0 || memHeight <= 0)
            r.zoom = zoom;
        else
            r.zoom = std::min(ah / memHeight, aw / memWidth);
        // When the window leaves no room for the picture, the current zoom is kept.
        if (!(r.zoom > 0))
            r.zoom = zoom;
        positions(1 / 1.2);
        break;
    }
    case ZoomKey::One:
        // The point at the centre of the view stays there.
        r.zoom = 1;
        positions(zoom > 0 ? 1 / zoom : 1);
        break;
    }
    r.act = true;
    return r;
}

WheelAction MouseWheelAction(int keyState, int delta, bool hBarVisible, int hValue, int hMax, bool vBarVisible,
                             int vValue, int vMax, double pictureWidthPx, double pictureHeightPx)
{
    WheelAction a;
    if (delta == 0)
        return a;
    // Only these exact values match: Shift with Ctrl (12) does nothing, and neither does a scroll
    // key whose bar is hidden.
    switch (keyState) {
    case 0:
        a.kind = WheelAction::Zoom;
        a.key = delta > 0 ? ZoomKey::In : ZoomKey::Out;
        break;
    case 8:
        if (hBarVisible) {
            const int s = nearest(pictureWidthPx / 10);
            a.kind = WheelAction::ScrollH;
            // A negative delta moves towards the end, by a tenth of the visible width, and stops
            // at the bar's limits.
            a.value = delta < 0 ? std::min(hValue + s, hMax) : std::max(hValue - s, 0);
        }
        break;
    case 4:
        if (vBarVisible) {
            const int s = nearest(pictureHeightPx / 10);
            a.kind = WheelAction::ScrollV;
            a.value = delta < 0 ? std::min(vValue + s, vMax) : std::max(vValue - s, 0);
        }
        break;
    case 16:
        a.kind = WheelAction::Zoom;
        a.key = ZoomKey::One;
        break;
    default: break;
    }
    return a;
}

SizeLimit ResizeLimit(const PictureFrame &f)
{
    // Width and height are raised independently, and a size exactly at the limit counts as
    // unchanged, so a corrected window passes the next check.
    SizeLimit s{f.windowWidth, f.windowHeight, false};
    if (f.windowWidth < f.frameMargin + f.minWidth) {
        s.width = f.frameMargin + f.minWidth;
        s.changed = true;
    }
    if (f.tabBottom + 600 > f.windowHeight) {
        s.height = f.tabBottom + 600;
        s.changed = true;
    }
    return s;
}

} // namespace qor::images
