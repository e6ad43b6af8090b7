/*
 * Works out the picture size, scroll bars and window size for the atlas picture, using plain
 * arithmetic on an AtlasFrame. One path derives the window from the image, the other fits the
 * image into a given window. Both get their bar ranges from ScrollSteps.
 */
#include "atlas/atlaslayout.h"

#include <algorithm>
#include <cmath>

namespace qor::atlas {

AtlasBar ScrollSteps(double excess, double tpp)
{
    // An excess of 3000 twips at 15 per pixel gives maximum 200, large step 20 and small step 4.
    // The cap is tested before rounding, so a huge quotient is not converted to int, and steps
    // never fall to 0.
    AtlasBar b;
    const double q = excess / tpp;
    b.maximum = q > 32767 ? 32767 : std::max(0, int(std::lround(q)));
    b.largeChange = b.maximum < 10 ? 1 : b.maximum / 10;
    b.smallChange = b.maximum < 50 ? 1 : b.maximum / 50;
    return b;
}

AtlasLayout FitAtlasWindowToImage(const AtlasFrame &f)
{
    AtlasLayout l;
    const bool tall = f.memHeight > f.maxHeight;
    const bool wide = f.memWidth > f.minimumWidth && f.memWidth > f.maxWidth;
    if (wide) {
        l.picWidth = f.maxWidth;
        l.h = ScrollSteps(f.memWidth - l.picWidth, f.tx);
        l.h.length = l.picWidth;
    } else {
        l.picWidth = f.memWidth;
    }
    if (tall) {
        l.windowWidth = f.vBarWidth + l.picWidth >= f.minimumWidth
                            ? f.picLeft + l.picWidth + f.vBarWidth + f.margin
                            : f.minimumWidth + f.picLeft + f.margin;
        l.v.left = f.picLeft + l.picWidth;
        l.picHeight = f.maxHeight;
        // Copied field by field, because assigning the whole bar would wipe the `left` set above.
        const AtlasBar steps = ScrollSteps(f.memHeight - l.picHeight, f.ty);
        l.v.maximum = steps.maximum;
        l.v.largeChange = steps.largeChange;
        l.v.smallChange = steps.smallChange;
        l.v.length = l.picHeight;
    } else {
        l.windowWidth = std::max(l.picWidth, f.minimumWidth) + f.picLeft + f.margin;
        l.picHeight = f.memHeight;
    }
    // Tested again here because the bar's top needs the picture height, settled just above.
    if (wide) {
        l.windowHeight = f.picTop + l.picHeight + f.hBarHeight + f.marginPrime + 300;
        l.h.top = f.picTop + l.picHeight;
    } else {
        l.windowHeight = f.picTop + l.picHeight + f.marginPrime + 300;
    }
    l.v.visible = tall;
    l.h.visible = wide;
    return l;
}

void SnapAtlasWindowSize(const AtlasFrame &f, double &width, double &height)
{
    // LayoutAtlasWindow takes its sizes as given, so the lower limits have to be applied before
    // it.
    width = std::max(width, f.margin + f.minimumWidth);
    height = std::max(height, 2000.0);
}

AtlasLayout LayoutAtlasWindow(const AtlasFrame &f, double windowWidth, double windowHeight)
{
    AtlasLayout l;
    l.windowWidth = windowWidth;
    l.windowHeight = windowHeight;
    const double ah = windowHeight - f.picTop - f.marginPrime - 300, ah2 = ah - f.hBarHeight;
    const double aw = windowWidth - f.picLeft - f.margin, aw2 = aw - f.vBarWidth;
    // A bar takes room from the other direction. With 5000 by 5000 twips free and bars of 240, a
    // picture 6000 wide and 4900 high needs the horizontal bar; that leaves 4760 of height, so the
    // vertical bar is needed too.
    const bool needV = f.memHeight > ah2 && (f.memHeight > ah || f.memWidth > aw2);
    const bool needH = f.memWidth > aw2 && (f.memWidth > aw || f.memHeight > ah2);
    l.picHeight = !needV ? f.memHeight : (needH ? ah2 : ah);
    if (needH) {
        l.picWidth = needV ? aw2 : aw;
        l.h = ScrollSteps(f.memWidth - l.picWidth, f.tx);
        l.h.visible = true;
        l.h.top = f.picTop + l.picHeight;
        l.h.length = l.picWidth;
    } else {
        l.picWidth = f.memWidth;
    }
    if (needV) {
        l.v = ScrollSteps(f.memHeight - l.picHeight, f.ty);
        l.v.visible = true;
        l.v.length = l.picHeight;
        l.v.left = f.picLeft + l.picWidth;
    }
    return l;
}

QString SuggestedBmpName(const QString &imageName)
{
    // "A.1.GIF" gives "A.BMP".
    const int dot = imageName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : imageName.left(dot) + QStringLiteral(".BMP");
}

} // namespace qor::atlas
