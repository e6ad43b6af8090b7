#pragma once
// What the chart shows of its last computation's objects: the rules its drawing follows (the
// field frame that the mask leaves open on the picture, the user catalogues' display, the
// deep-sky filter and the Messier-only option), for the drawing itself and for the listings
// of the chart's field ("Objets du champ", the export of the field's objects), which list
// what the chart shows and nothing more. The computation lists objects a little beyond the
// frame (their marks may reach into it), and on a picture wider than high a square field's
// top and bottom lie under the mask.
#include "vur/chartrecords.h"

#include <functional>
#include <span>
#include <vector>

namespace qor::chart {

struct ChartView;

// The field frame's half-height on the picture (picture units): on a picture wider than high
// the field is fitted to the picture's width, its height cut in the picture's ratio, unless
// the whole field is to be visible (FullFieldVisible = 1).
float FrameHalfHeight(const ChartView &v, bool fullFieldVisible);

// The part of the picture the chart shows: the field frame within the picture (picture units,
// y downwards), and the view's placing of chart-plane points on the picture. By default the
// plane's unit square on a picture of the plane's own units.
struct ShownFrame {
    float scale = 1.0f, centreX = 0.0f, centreY = 0.0f;
    float left = -1.0f, top = -1.0f, right = 1.0f, bottom = 1.0f;
    // Whether the chart-plane point (x, y) falls inside, its picture point placed as the drawing
    // places it (centreX + x scale, centreY - y scale); the edges are inside.
    bool contains(float x, float y) const;
};
ShownFrame ShownFrameOf(const ChartView &v, float pictureWidth, float pictureHeight, bool fullFieldVisible);

// Whether the deep-sky filter leaves the record out of the drawing (no symbol, tag or label):
// a deep-sky record (IsDeepSkyKind) that fails `passes` while the filter is `active`.
bool LeftOutByDeepSkyFilter(const vur::ChartObject &o, bool active,
                            const std::function<bool(const vur::ChartObject &)> &passes);

// Whether the drawing gives a record of the non-star pass its symbol: under the Messier-only
// option only objects with a Messier number (the flag byte) do, and "NGC 1909" never does.
bool DeepSkySymbolDrawn(const vur::ChartObject &o, bool messierOnly);

struct ShownObjectRules {
    ShownFrame frame;
    bool userCatalogues = true;      // the user catalogues are shown (IsUserCatalogueDisplayed)
    bool messierOnly = false;        // Deepsky_messier_only = 1
    bool tagUserObjects = true;      // Tag_user_objects = 1: a user object keeps its tag
    bool deepSkyFilterActive = false;
    std::function<bool(const vur::ChartObject &)> passesDeepSkyFilter;
};

// Whether the chart shows the record: its place inside the frame, and a mark drawn there (a
// star's disc; a radiant's or a frame's own drawing; another record's symbol, or the tag of a
// user object whose symbol the Messier-only option takes away), a user catalogue's only while
// the user catalogues are shown.
bool ShownOnChart(const vur::ChartObject &o, const ShownObjectRules &rules);

// The records the chart shows, in list order.
std::vector<vur::ChartObject> ShownObjects(std::span<const vur::ChartObject> objects, const ShownObjectRules &rules);

} // namespace qor::chart
