#pragma once
// The chart keys that open other windows or change the site, the tool-bar boxes, and the
// map-menu entries that reach the command table or the telescope marker: wired once the
// services exist.
namespace qor::app {

class Application;
class ProgramServices;

void WireChartKeys(Application &app, ProgramServices &services);

} // namespace qor::app
