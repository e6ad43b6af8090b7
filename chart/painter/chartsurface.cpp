/*
 * Turns twips into whole screen-pixel cells for the surfaces built on this base.
 */
#include "chart/painter/chartsurface.h"

#include "chart/painter/rounding.h"

namespace qor::chart {

// A zero, negative or NaN size becomes 15, so the divisions below stay defined.
ChartSurface::ChartSurface(float twipsPerPixelX, float twipsPerPixelY)
    : m_tx(twipsPerPixelX > 0 ? twipsPerPixelX : 15.0f), m_ty(twipsPerPixelY > 0 ? twipsPerPixelY : 15.0f)
{
}

ChartSurface::~ChartSurface() = default;

int ChartSurface::toPixelX(double twips) const
{
    return roundHalfEven(twips / double(m_tx));
}

int ChartSurface::toPixelY(double twips) const
{
    return roundHalfEven(twips / double(m_ty));
}

} // namespace qor::chart
