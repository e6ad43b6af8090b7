#pragma once
// The commands of the main window that drive the mount: goto, sync and the hand
// controller's target from the chart (context menu, presets, the side panel's telescope
// button), the chart centred on the mount, the manual meridian flip and the state of its
// menu entry. The mount layer does the work; a remote observatory (Telescope_type 3) goes
// through its console.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vur {
struct ChartObject;
}

namespace qor::telescope {

class MountSession;
class TelescopeWindows;

class MountCommands {
public:
    // What the commands call in the rest of the program.
    struct Links {
        // The remote observatory's console slews its mount to, or calibrates it on, a
        // position (J2000, radians).
        std::function<void(double ra, double dec)> slewRemoteMount;
        std::function<void(double ra, double dec)> calibrateRemoteMount;
        // The object the side panel shows, if it shows one.
        std::function<const vur::ChartObject *()> panelObject;
        // The side panel's cell 2 takes the focus.
        std::function<void()> focusPanel;
    };
    // The hooks they answer.
    struct Entries {
        // The chart's context menu (J2000, radians).
        core::HookSlot<void(float ra, float de)> slewTelescope;
        core::HookSlot<void(float ra, float de)> syncTelescope;
        core::HookSlot<void(float ra, float de)> fillHandController;
        core::HookSlot<void(float ra, float de)> slewRemoteMount;
        core::HookSlot<void(float ra, float de)> calibrateRemoteMount;
        // The Telescope menu: the polled position (RA, DE radians) and the manual flip.
        core::HookSlot<std::optional<std::pair<double, double>>()> telescopePosition;
        core::HookSlot<void()> flipTelescope;
    };

    MountCommands(const core::ServiceContext &context, MountSession &mount, TelescopeWindows &windows, Links links);

    void wire(const Entries &entries);

    // The side panel's telescope button: Shift alone calibrates, no modifier slews, on the
    // current object as the panel shows it, after the question of Thc_confirm_cs; then the
    // focus goes to the panel's cell 2. Shift bits: 1 Shift, 2 Ctrl, 4 Alt.
    void SidePanelTelescopeCommand(int shift);

private:
    // The hand controller's six target boxes take the position (J2000, radians).
    void fillHandControllerTarget(double ra, double dec);

    core::ServiceContext m_ctx;
    MountSession &m_mount;
    TelescopeWindows &m_windows;
    Links m_links;
};

} // namespace qor::telescope
