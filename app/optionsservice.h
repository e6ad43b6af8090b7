#pragma once
// The options dialog as the program runs it: built hidden at start-up over the program's
// settings, site, instant, locations and chart, with the main window's menus and tool bar
// as the mirrors of Apply.
#include "options/windows/optionsdialog.h"

#include <memory>

namespace qor::chart {
class ChartEngine;
}

namespace qor::app {

class Application;
class ProgramServices;

class OptionsService {
public:
    OptionsService(Application &app, chart::ChartEngine &engine, core::LocationList &locations, const core::Clock &clock);
    ~OptionsService();

    // Opens the dialog modally on a tab (-1: the tab it last showed).
    int ShowOptionsDialog(int tab = -1);
    options::OptionsDialog &dialog() { return *m_dialog; }
    options::OptionsState &state() { return m_state; }
    options::OptionsContext &context() { return *m_context; }

    // Connects Apply to the rest of the running program: the side panel and tool-bar
    // layout, the tracked object, the tool windows' keep-on-top, the planetary theory and
    // its years, and the deep-sky object filter window. Hooks already set are kept.
    void wireProgram(ProgramServices &services);

private:
    class Mirrors;
    Application &m_app;
    chart::ChartEngine *m_engine = nullptr;
    std::unique_ptr<Mirrors> m_mirrors;
    options::OptionsState m_state;
    std::unique_ptr<options::OptionsContext> m_context;
    std::unique_ptr<options::OptionsDialog> m_dialog;
};

} // namespace qor::app
