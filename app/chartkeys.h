#pragma once
// The chart keys that open other windows or change the site: wired once the services exist.
namespace qor::app {

class Application;
class ProgramServices;

void WireChartKeys(Application &app, ProgramServices &services);

} // namespace qor::app
