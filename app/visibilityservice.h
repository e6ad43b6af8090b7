#pragma once
// The visibility tools in the running program: the visibility window (fmVisibility), the
// planets' visibility window, the Sun-times window and the magnitude histogram, opened from
// the command table, the chart's context menu and the information window, and refreshed
// when the chart's instant jumps or its site, refraction or Great Red Spot changes.
namespace qor::app {

class Application;
class ProgramServices;

// Fills the command targets visibilityWindow, planetVisibility, sunRiseSet and
// magnitudeHistogram, the chart action 6, the information window's visibility button and
// the refreshes of the instant, the site and the options.
void WireVisibility(Application &app, ProgramServices &services);

} // namespace qor::app
