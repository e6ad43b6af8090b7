#pragma once
// The picture window's layout rules as pure functions in twips: the fit after a load, the
// zoom layout with its scroll bars, the zoom keys, the wheel and the size limits. The
// window converts between twips and its pixels (ScreenTwipsPerPixel) and applies the result.
#include <cstdint>

namespace qor::images {

struct ScrollBarSettings {
    int max = 0;
    int largeChange = 1;
    int smallChange = 1;
};

// Max = the hidden part of the zoomed image in screen pixels, (zoomed - visible) / twips per
// pixel rounded, at most 32767 (never below 0); LargeChange 1 below 10, else Max / 10;
// SmallChange 1 below 50, else Max / 50 (remainders dropped).
ScrollBarSettings ScrollBarRule(double zoomedTwips, double visibleTwips, double twipsPerPixel);

// The fixed quantities of the window, twips.
struct PictureFrame {
    double windowWidth = 0;  // fmPicture.Width
    double windowHeight = 0; // fmPicture.Height
    double pictureLeft = 0;  // picImage.Left
    double pictureTop = 0;   // picImage.Top
    double frameMargin = 120; // WindowFrameMargin
    double heightMargin = 120; // M: WindowFrameMargin (1.8 times it on the old system only)
    double minWidth = 0;     // PictureMinWidth
    double maxWidth = 0;     // PictureMaxWidth
    double maxHeight = 0;    // PictureMaxHeight
    double tabBottom = 0;    // SSTabPicFeatures.Top + its Height
    double hBarHeight = 255; // hsbPicture.Height
    double vBarWidth = 255;  // vsbPicture.Width
    double twipsX = 15;
    double twipsY = 15;
};

// Where the picture box and its scroll bars go.
struct PictureLayout {
    double zoom = 1;
    double pictureWidth = 0;  // picImage.Width
    double pictureHeight = 0; // picImage.Height
    bool hBar = false;
    bool vBar = false;
    ScrollBarSettings h;
    ScrollBarSettings v;
    int hValue = 0;
    int vValue = 0;
    double hBarTop = 0, hBarWidth = 0;   // with the horizontal bar
    double vBarLeft = 0, vBarHeight = 0; // with the vertical bar
};

struct FitResult {
    PictureLayout layout;
    double fittedWidth = 0;  // PictureFittedSize
    double fittedHeight = 0;
    bool resizeWindow = false; // the zoom-1 mode resizes the window to:
    double windowWidth = 0;
    double windowHeight = 0;
};

// FitPictureToWindow for a picture of memWidth x memHeight twips at zoom 1: with autozoom
// the smaller ratio of the available area (no enlargement when smallImages is 1), bars
// hidden, the window kept; otherwise zoom 1 with bars beyond the largest picture size and
// the window resized.
FitResult FitPictureToWindow(const PictureFrame &f, double memWidth, double memHeight, bool autozoom,
                             bool smallImages);

// ApplyPictureZoom: the picture box and bars for the zoom in the current window, the bars
// at the requested positions clamped to 0..Max.
PictureLayout ApplyPictureZoom(const PictureFrame &f, double zoom, double memWidth, double memHeight,
                               int hPosition, int vPosition);

// The zoom keys. A request carries the new zoom and the scroll positions asked for.
struct ZoomRequest {
    bool act = false;
    double zoom = 1;
    int hPosition = 0;
    int vPosition = 0;
};
enum class ZoomKey { In, Out, Fit, One };
// pictureWidthPx, pictureHeightPx: picImage in screen pixels before the new layout; h, v
// the scroll values. F3 multiplies by 1.2 up to a zoom of 20, F4 divides down to 0.05, "A"
// fits the available area (no bound), "G" gives 1 (positions kept, the layout clamps them).
ZoomRequest ZoomKeyRequest(ZoomKey key, double zoom, const PictureFrame &f, double memWidth, double memHeight,
                           double pictureWidthPx, double pictureHeightPx, int h, int v);

// The wheel (key state 4 Shift, 8 Ctrl, 16 middle button, anything else nothing).
struct WheelAction {
    enum Kind { None, Zoom, ScrollH, ScrollV } kind = None;
    ZoomKey key = ZoomKey::In;
    int value = 0; // the new scroll value
};
WheelAction MouseWheelAction(int keyState, int delta, bool hBarVisible, int hValue, int hMax, bool vBarVisible,
                             int vValue, int vMax, double pictureWidthPx, double pictureHeightPx);

// The window size a resize is brought to: at least frameMargin + minWidth wide and as high
// as the tab panel's bottom plus 600 twips.
struct SizeLimit {
    double width = 0;
    double height = 0;
    bool changed = false;
};
SizeLimit ResizeLimit(const PictureFrame &f);

} // namespace qor::images
