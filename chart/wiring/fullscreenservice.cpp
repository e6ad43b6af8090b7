#include "chart/wiring/fullscreenservice.h"

#include "chart/compute/chartengine.h"
#include "core/settings/paramstore.h"

namespace qor::chart {

FullScreenService::FullScreenService(const core::ServiceContext &context, ChartEngine &engine, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links))
{
}

FullScreenService::~FullScreenService() = default;

void FullScreenService::wire(const Entries &e)
{
    e.fullScreenVisible.answer([this] { return visible(); });
    // A repaint of the main window while the full screen computes its chart (a status text
    // repainted synchronously flushes every pending paint) must not draw the main chart
    // with the full screen's projection: the main drawing waits until the full screen has
    // gone.
    e.drawingHeld.assign([this] { return visible(); });
    e.fullScreen.answer([this] { open(); });
}

FullScreenHooks FullScreenService::hooks() const
{
    ChartEngine &engine = m_engine;
    FullScreenHooks h;
    h.setProjectionScale = [&engine](float width, float height) { engine.SetProjectionScale(width, height); };
    h.computeChart = [&engine] { engine.ComputeChart(0, 1); };
    h.drawChart = m_links.drawChart;
    h.drawSolarSystem = m_links.drawSolarSystem;
    h.mainPictureSize = [&engine] { return engine.hooks.pictureSize ? engine.hooks.pictureSize() : QSizeF(); };
    h.keyDown = m_links.keyDown;
    h.keyPress = m_links.keyPress;
    return h;
}

void FullScreenService::open()
{
    if (!m_window) {
        FullScreenHooks h = hooks();
        // The drawing gives the markers (telescope, blink) its picture; they belong to the
        // main picture again once the full screen is drawn.
        h.drawChart = [this, draw = std::move(h.drawChart)](QImage &image) {
            if (draw)
                draw(image);
            QImage *main = m_links.mainBuffer ? m_links.mainBuffer() : nullptr;
            if (main)
                m_engine.markers().setSurface(main, m_ctx.windows.twipsPerPixelX(), m_ctx.windows.twipsPerPixelY());
        };
        m_window = new FullScreenWindow(m_ctx.params, std::move(h), m_ctx.params.environment().twipsPerPixel,
                                        m_ctx.windows.mainWindow());
    }
    m_window->exec();
    if (m_links.showPendingDrawing)
        m_links.showPendingDrawing();
}

} // namespace qor::chart
