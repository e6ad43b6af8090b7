#pragma once
// The Sun, the Moon and the planets in the running program: the positions (Solsys) fed by
// the chart computation and the timers, the drawing on the main chart after each full
// drawing and each second, the Moon-phase picture and its tip, and the switch-off of the
// menu entry and buttons when the theory fails.
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"

#include <QImage>

namespace qor::core {
class Clock;
}

namespace qor::chart {
class ChartEngine;
class ChartPainter;
} // namespace qor::chart

namespace qor::app {

class Application;

class SolarSystemService {
public:
    SolarSystemService(Application &app, chart::ChartEngine &engine, chart::ChartPainter &painter,
                       const core::Clock &clock);

    chart::Solsys &solsys() { return m_solsys; }
    chart::SolarSystemDrawer &drawer() { return m_drawer; }

    // The bodies on the main chart's back buffer (remember -1), shown at the next paint.
    void drawOnMainChart();
    // After a full drawing of the chart into `image`: the cache forgets the wiped symbols
    // and the bodies are drawn at once.
    void chartDrawn(QImage &image);
    // Altitudes of the Sun and the Moon at the chart instant and the Moon's phase, for the
    // sky-background colour.
    void sunMoon(double &sunAltitude, double &moonAltitude, double &moonPhase);
    // The bodies into `image`; with remember 0 their screen positions are not recorded
    // (the full-screen chart).
    void draw(QImage &image, std::int16_t remember);
    // The drawing's settings (also those of the printed natural satellites).
    chart::SolarSystemDrawSettings drawSettings() const;

private:

    Application &m_app;
    chart::ChartEngine &m_engine;
    chart::ChartPainter &m_painter;
    chart::Solsys m_solsys;
    chart::SolarSystemDrawer m_drawer;
};

} // namespace qor::app
