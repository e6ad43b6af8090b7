#pragma once
// The size rules of the atlas picture window, in twips: the window takes the size of the
// image within limits (FitAtlasWindowToImage) and, after the user resizes it, the picture
// and its scroll bars share the room (LayoutAtlasWindow). Scroll values are image pixels.
// Window heights count 300 twips for the title bar.
#include "images/thresholdrules.h"

#include <QString>
#include <cstdint>

namespace qor::atlas {

struct AtlasFrame {
    double memWidth = 0, memHeight = 0;     // the whole picture (M)
    double minimumWidth = 0;                // MinimumWidth
    double maxWidth = 0, maxHeight = 0;     // ImageWindowMaxWidth, ImageWindowMaxHeight
    double margin = 120, marginPrime = 120; // m, m'
    double picLeft = 0, picTop = 0;         // P's left and top
    double hBarHeight = 240, vBarWidth = 240;
    double tx = 15, ty = 15;                // twips per pixel
};

struct AtlasBar {
    bool visible = false;
    int maximum = 0, largeChange = 1, smallChange = 1;
    double left = 0, top = 0, length = 0; // H: top, width; V: left, height
};

struct AtlasLayout {
    double picWidth = 0, picHeight = 0;
    AtlasBar h, v;
    double windowWidth = 0, windowHeight = 0;
};

// Maximum and steps of a bar over `excess` twips of picture beyond the view.
AtlasBar ScrollSteps(double excess, double tpp);
AtlasLayout FitAtlasWindowToImage(const AtlasFrame &f);
// The window size after a user resize, snapped to the least width and height.
void SnapAtlasWindowSize(const AtlasFrame &f, double &width, double &height);
AtlasLayout LayoutAtlasWindow(const AtlasFrame &f, double windowWidth, double windowHeight);

// The rendering controls' rules: those of the image window's threshold controls.
using images::SliderToUpDown;
using images::ThresholdText;
using images::UpDownIncrement;
// The suggested BMP name of an image file name: up to its first "." and ".BMP"; empty
// when the name has no ".".
QString SuggestedBmpName(const QString &imageName);

} // namespace qor::atlas
