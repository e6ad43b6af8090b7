#pragma once
// The reference-star list of the running program: the Telescope menu's reference points
// read vur.vrs or vur.prs into the chart's layer and turn the chart to the list's view.
namespace qor::app {

class Application;
class ProgramServices;

// Fills the command table's load and clear of the reference stars (when still empty).
void WireReferencePoints(Application &app, ProgramServices &services);

} // namespace qor::app
