/*
 * Draws rings and named reference marks over the chart. Rings are projected here and drawn
 * directly on the surface, while reference points are handed on as sky coordinates together with
 * the altitude function. Each drawing function sets the line and fill styles before its first
 * mark.
 */
#include "chart/layers/overlaymarks.h"

namespace qor::chart {

int PlannerMarkRadius(int detailLevel)
{
    switch (detailLevel) {
    case 0: return 12;
    case 1: return 10;
    case 2: return 7;
    default: return 5;
    }
}

void DrawPlannerMarks(const LayerContext &ctx, const std::vector<PlannerEntryPosition> &entries, int detailLevel,
                      bool display)
{
    if (!display || entries.empty())
        return;
    ChartSurface &s = ctx.surface;
    // The horizontal scale turns pixels into twips, so level 0 gives a ring 12 pixels in radius.
    const float r = float(PlannerMarkRadius(detailLevel)) * s.twipsPerPixelX();
    s.setDrawStyle(DrawStyle::Solid);
    s.setFillStyle(FillStyle::Transparent);
    for (const PlannerEntryPosition &e : entries) {
        const QPointF p = ctx.project(e.RightAscension, e.Declination);
        s.circle(float(p.x()), float(p.y()), r, qRgb(255, 255, 0));
    }
}

void DrawReferencePoints(const LayerContext &ctx, const OverlayInputs &in)
{
    // An empty star list also suppresses the bodies, which are not drawn on their own.
    if (in.referenceStars.empty() || !in.altitudeDeg)
        return;
    ChartSurface &s = ctx.surface;
    s.setFont(in.font.name, in.font.size, false, false);
    s.setDrawStyle(DrawStyle::Solid);
    s.setFillStyle(FillStyle::Transparent);
    if (in.refStarType == 0 && in.solsysDisplay == 1)
        for (const ReferencePoint &b : in.bodies)
            DrawReferenceMark(ctx, b.ra, b.de, b.name, in.altitudeDeg);
    for (const ReferencePoint &r : in.referenceStars)
        DrawReferenceMark(ctx, r.ra, r.de, r.name, in.altitudeDeg);
}

} // namespace qor::chart
