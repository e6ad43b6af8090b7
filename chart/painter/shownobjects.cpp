/*
 * Decides which records count as shown on the chart. ShownFrameOf turns the view into a rectangle
 * clipped to the picture, and ShownOnChart tests a record against the user catalogue switch, that
 * rectangle, the deep-sky filter and the symbol rule, in that order. ShownObjects copies out the
 * records that pass.
 */
#include "chart/painter/shownobjects.h"

#include "chart/painter/labellimits.h"
#include "chart/view/chartview.h"

#include <algorithm>
#include <cstring>

namespace qor::chart {

float FrameHalfHeight(const ChartView &v, bool fullFieldVisible)
{
    // A RadiusY of 6000 at an aspect of 1.5 gives 4000, or 6000 with the full field visible.
    return v.PictureAspect > 1.0f && !fullFieldVisible ? v.RadiusY / v.PictureAspect : v.RadiusY;
}

bool ShownFrame::contains(float x, float y) const
{
    const float px = x * scale + centreX;
    const float py = centreY - y * scale;
    return px >= left && px <= right && py >= top && py <= bottom;
}

ShownFrame ShownFrameOf(const ChartView &v, float pictureWidth, float pictureHeight, bool fullFieldVisible)
{
    ShownFrame f;
    f.scale = v.Scale;
    f.centreX = v.ScreenCentreX;
    f.centreY = v.ScreenCentreY;
    const float ry = FrameHalfHeight(v, fullFieldVisible);
    // A field wholly off the picture gives left > right or top > bottom, and contains() then
    // refuses each point.
    f.left = std::max(0.0f, v.ScreenCentreX - v.RadiusX);
    f.right = std::min(pictureWidth, v.ScreenCentreX + v.RadiusX);
    f.top = std::max(0.0f, v.ScreenCentreY - ry);
    f.bottom = std::min(pictureHeight, v.ScreenCentreY + ry);
    return f;
}

bool LeftOutByDeepSkyFilter(const vur::ChartObject &o, bool active,
                            const std::function<bool(const vur::ChartObject &)> &passes)
{
    // An empty passes function leaves nothing out; testing it first matters, as calling an empty
    // std::function throws.
    return active && passes && IsDeepSkyKind(o) && !passes(o);
}

bool DeepSkySymbolDrawn(const vur::ChartObject &o, bool messierOnly)
{
    if (messierOnly && o.Flags == 0)
        return false;
    // The designation's 24 bytes cut at their first NUL.
    static constexpr char kNeverDrawn[] = "NGC 1909";
    return std::strncmp(o.Designation, kNeverDrawn, sizeof o.Designation) != 0;
}

bool ShownOnChart(const vur::ChartObject &o, const ShownObjectRules &rules)
{
    const bool user = o.Catalogue == vur::CatalogueCode::UserCatalogue;
    if ((user && !rules.userCatalogues) || !rules.frame.contains(o.X, o.Y))
        return false;
    // These kinds return before the filter and the Messier-only option, which therefore do not
    // touch them.
    if (o.Kind == vur::ObjectKind::Star || o.Kind == vur::ObjectKind::MeteorShower || o.Kind == vur::ObjectKind::Frame)
        return true;
    if (LeftOutByDeepSkyFilter(o, rules.deepSkyFilterActive, rules.passesDeepSkyFilter))
        return false;
    // The tag can save a user object only from the symbol rule, since the filter has already
    // returned.
    return DeepSkySymbolDrawn(o, rules.messierOnly) || (user && rules.tagUserObjects);
}

std::vector<vur::ChartObject> ShownObjects(std::span<const vur::ChartObject> objects, const ShownObjectRules &rules)
{
    std::vector<vur::ChartObject> shown;
    for (const vur::ChartObject &o : objects)
        if (ShownOnChart(o, rules))
            shown.push_back(o);
    return shown;
}

} // namespace qor::chart
