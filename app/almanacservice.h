#pragma once
// The almanac's windows on the running program: the ephemeris window (loaded hidden at
// start-up, shown by its menu entry and tool-bar button) and the trajectory settings.
namespace qor::app {

class Application;
class ProgramServices;

// Fills the command targets ephemerides and solarSystemTrajectories.
void WireAlmanac(Application &app, ProgramServices &services);

} // namespace qor::app
