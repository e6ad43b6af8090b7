#pragma once
// The Sun, the Moon and the planets in the running program: the positions (Solsys) fed by
// the chart computation and the timers, the drawing on the main chart after each full
// drawing and each second, the Moon-phase picture and its tip, and the switch-off of the
// menu entry and buttons when the theory fails.
#include "chart/painter/palette.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/wiring/servicecontext.h"

#include <QImage>
#include <functional>

namespace qor::core {
class Clock;
}

namespace qor::chart {

class ChartEngine;
class ChartPainter;
class MainChartSurface;

class SolarSystemService {
public:
    // What the service reads of the program's state and window.
    struct Links {
        // The main window's chart surface; null before the window exists.
        std::function<MainChartSurface *()> surface;
        // The chart's colours (the labels' and the satellites').
        std::function<ChartColourTable()> colours;
        // The decimal separator of the user's locale; empty: the settings' own.
        std::function<QString()> decimalSeparator;
        // -1 while the data-folder check has not reported a missing folder itself (the
        // theory's "cannot open" boxes); null: -1.
        const std::int16_t *dataFolderWarningsOn = nullptr;
        // -1 once the second tick found the solar system off: the Moon-phase picture is
        // drawn anew at the next drawing (set back to 0 here).
        std::int16_t *moonPhaseImageShown = nullptr;
    };

    SolarSystemService(const core::ServiceContext &context, ChartEngine &engine, ChartPainter &painter,
                       const core::Clock &clock, Links links);

    Solsys &solsys() { return m_solsys; }
    SolarSystemDrawer &drawer() { return m_drawer; }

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
    SolarSystemDrawSettings drawSettings() const;

private:
    core::ServiceContext m_ctx;
    ChartEngine &m_engine;
    ChartPainter &m_painter;
    Links m_links;
    Solsys m_solsys;
    SolarSystemDrawer m_drawer;
};

} // namespace qor::chart
