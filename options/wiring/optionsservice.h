#pragma once
// The options dialog as the program runs it: built hidden at start-up over the program's
// settings, site, instant, locations and chart, with the main window's menus and tool bar
// as the mirrors of Apply.
#include "core/wiring/servicecontext.h"
#include "options/windows/optionsdialog.h"

#include <functional>
#include <memory>

namespace qor::chart {
class ChartEngine;
class Solsys;
} // namespace qor::chart

namespace qor::options {

class OptionsService {
public:
    // What Apply and the dialog's buttons reach outside the options; an empty one is skipped.
    struct Links {
        // The program's start-up steps that Apply runs again: the location lists, the solar
        // system's theory, the legend, the side panel and the tool-bar layout.
        std::function<void()> loadLocations;
        std::function<void()> initSolarSystem;
        std::function<void()> updateLegendTexts;
        std::function<void()> prepareSidePanel;
        std::function<void()> positionToolBars;
        // The chart's current object selected again at its new place, its information shown
        // again (a new instant moves the bodies).
        std::function<void()> refreshTrackedObjectInfo;
        // Tool window 0 (the information window), 1 (Find) or 2 (the field window): shown,
        // and kept above the other windows.
        std::function<bool(int window)> toolWindowShown;
        std::function<void(int window, bool onTop)> keepOnTop;
        // The deep-sky filter the chart draws by: nine type flags and eight galaxy-class
        // flags, 1 shown.
        std::function<void(bool active, const std::array<int, 9> &, const std::array<int, 8> &)> setDeepSkyFilter;
        std::function<std::pair<std::array<int, 9>, std::array<int, 8>>()> deepSkyFilterFlags;
    };

    // `site` and `instant` are the program's own: Apply rebuilds them. `colours` are the
    // chart colours the dialog edits; `mirrors` the main window's menu entries and buttons.
    OptionsService(const core::ServiceContext &context, vur::ObserverSite &site, vur::ChartInstant &instant,
                   chart::ChartEngine &engine, chart::Solsys &solsys, core::LocationList &locations,
                   const core::Clock &clock, ChartColourArray &colours, MainWindowMirrors &mirrors, Links links);
    ~OptionsService();

    // Opens the dialog modally on a tab (-1: the tab it last showed).
    int ShowOptionsDialog(int tab = -1);
    OptionsDialog &dialog() { return *m_dialog; }
    OptionsState &state() { return m_state; }
    OptionsContext &context() { return *m_context; }

private:
    void openObjectFilter();

    const core::ServiceContext &m_services;
    chart::ChartEngine &m_engine;
    Links m_links;
    OptionsState m_state;
    std::unique_ptr<OptionsContext> m_context;
    std::unique_ptr<OptionsDialog> m_dialog;
};

} // namespace qor::options
