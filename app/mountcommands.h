#pragma once
// The commands of the main window that drive the mount: goto, sync and the hand
// controller's target from the chart (context menu, presets, the side panel's telescope
// button), the chart centred on the mount, the manual meridian flip and the state of its
// menu entry. The mount layer does the work; a remote observatory (Telescope_type 3) is
// not built yet and keeps saying so.
#include <QString>

namespace qor::app {

class Application;
class ProgramServices;

// Fills the chart actions' mount targets and the Telescope menu's hooks left unset.
void WireMountCommands(Application &app, ProgramServices &services);

// The side panel's telescope button: Shift alone calibrates, no modifier slews, on the
// current object as the panel shows it, after the question of Thc_confirm_cs; then the
// focus goes to the panel's cell 2. Shift bits: 1 Shift, 2 Ctrl, 4 Alt.
void SidePanelTelescopeCommand(Application &app, ProgramServices &services, int shift);

} // namespace qor::app
