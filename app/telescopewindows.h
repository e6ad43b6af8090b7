#pragma once
// The telescope windows of the running program: the hand controller (built hidden on first
// use) over the mount session, and its wiring to the session's connection and display.
#include "app/mountsession.h"
#include "telescope/windows/handcontroller.h"

#include <memory>

namespace qor::app {

class Application;

class TelescopeWindows {
public:
    TelescopeWindows(Application &app, MountSession &mount);
    ~TelescopeWindows();

    telescope::HandController &handController();
    void ShowHandController();

private:
    Application &m_app;
    MountSession &m_mount;
    std::unique_ptr<telescope::HandController> m_hand;
};

} // namespace qor::app
