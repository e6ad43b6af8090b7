#pragma once
// The Find window of the running program: its controller wired to the chart (EnsureVisible,
// selection by coordinates), the object information and the solar-system positions. The
// window is made hidden at start-up once the settings are read (or at its first use); the
// quick search runs through it unseen.
#include <memory>

#include "find/findcontroller.h"
#include "find/windows/findwindow.h"

namespace qor::app {

class Application;
class ProgramServices;

class FindService {
public:
    FindService(Application &app, ProgramServices &services);
    ~FindService();

    // The main window's Find command: shows the window.
    void ShowFindWindow();
    // The quick search of another place (side panel, observations window).
    void QuickSearch(const QString &text);

    find::FindController &controller() { return *m_controller; }
    find::FindWindow &window();

private:
    Application &m_app;
    ProgramServices &m_services;
    std::unique_ptr<find::FindController> m_controller;
    std::unique_ptr<find::FindWindow> m_window;
};

} // namespace qor::app
