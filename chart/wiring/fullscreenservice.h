#pragma once
// The full-screen chart in the running program: the window of the View menu's entry and
// the tool-bar button, drawn with the program's chart engine, drawing and keys; while it
// shows, the main picture keeps its buffer and the once-a-second solar-system redraw waits.
#include "chart/windows/fullscreenwindow.h"
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <QPointer>
#include <functional>

namespace qor::chart {

class ChartEngine;

class FullScreenService {
public:
    // What the full screen draws with and hands its keys to.
    struct Links {
        // The whole chart into a picture (the chart drawing).
        std::function<void(QImage &)> drawChart;
        // The Sun, the Moon and the planets, their screen positions not recorded.
        std::function<void(QImage &)> drawSolarSystem;
        // The main window's key handlers (Windows key code and shift bits; a character);
        // unset without the chart's mouse.
        std::function<void(int key, int shift)> keyDown;
        std::function<void(QChar)> keyPress;
        // The main chart picture's back buffer: the markers' surface again once the full
        // screen is drawn.
        std::function<QImage *()> mainBuffer;
        // After the full screen: a drawing the keys asked for while it showed is shown.
        std::function<void()> showPendingDrawing;
    };
    // What it answers; empty slots without a main window.
    struct Entries {
        core::HookSlot<void()> fullScreen;
        // The main window's timers ask it before the once-a-second redraw.
        core::HookSlot<bool()> fullScreenVisible;
        // The main chart picture's: held while the full screen shows.
        core::HookSlot<bool()> drawingHeld;
    };

    FullScreenService(const core::ServiceContext &context, ChartEngine &engine, Links links);
    ~FullScreenService();

    void wire(const Entries &entries);
    // The window's hooks over the chart engine, the drawing and the keys.
    FullScreenHooks hooks() const;
    // Opens the full screen (made on first use, child of the main window) until it is left.
    void open();
    bool visible() const { return m_window && m_window->isVisible(); }

private:
    core::ServiceContext m_ctx;
    ChartEngine &m_engine;
    Links m_links;
    QPointer<FullScreenWindow> m_window;
};

} // namespace qor::chart
