#pragma once
// The telescope windows of the running program: the hand controller and the telescope
// options (built hidden on first use) over the mount session, and their wiring to the
// session's connection and display.
#include "telescope/windows/controlleroptions.h"
#include "telescope/windows/driftdialog.h"
#include "telescope/windows/flipprompt.h"
#include "telescope/windows/handcontroller.h"
#include "telescope/windows/indioptionsopener.h"
#include "telescope/windows/setuppanel.h"
#include "telescope/mount/trackingrates.h"
#include "telescope/windows/telescopeoptions.h"
#include "telescope/wiring/mountsession.h"

#include <array>
#include <functional>
#include <memory>

namespace qor::chart {
class ArtificialSatellites;
class Solsys;
} // namespace qor::chart

namespace qor::core {
class OrbitalElementTable;
}

namespace qor::telescope {

class TelescopeWindows {
public:
    // What the windows call in the rest of the program.
    struct Links {
        // The hand controller loaded: the main window's continuous tracking is turned off.
        std::function<void()> continuousTrackingOff;
        // A window kept above the others (or not) and shown without taking the focus.
        std::function<void(QWidget *window, bool onTop)> keepOnTop;
        // The Telescope menu's manual meridian flip offered or not.
        std::function<void(bool enabled)> manualFlipEnabled;
        // The five preset positions of the options, as the program keeps them.
        std::function<PresetPositionTable()> presets;
        std::function<void(const PresetPositionTable &)> presetsStored;
        // What the custom tracking rates work on: the solar system, the artificial
        // satellites and the asteroid and comet elements; `positionFailed` names a record (by
        // its key) whose positions failed (once per run, with the chart's).
        std::function<const chart::Solsys &()> solarSystem;
        std::function<chart::ArtificialSatellites &()> satellites;
        std::function<const core::OrbitalElementTable &()> elements;
        std::function<void(std::int32_t key)> positionFailed;
        // The main window hidden or brought back as the stand-alone windows shown require
        // (`shown` indexed 1..8) when the hand controller (window 3) closes (mode -1) or its
        // switch is clicked (mode 0).
        std::function<void(int mode, const std::array<bool, 9> &shown)> mainWindowVisibility;
        // The notice of a meridian flip under way, shown without blocking over the main
        // window; an empty text hides it.
        std::function<void(const QString &text)> notice;
    };

    TelescopeWindows(const core::ServiceContext &context, MountSession &mount, Links links);
    ~TelescopeWindows();

    telescope::HandController &handController();
    // The hand controller exists and is shown.
    bool handControllerShown() const;
    void ShowHandController();
    // The telescope options on `startTab` (-1 the tab shown last), modal.
    void ShowTelescopeOptions(int startTab);
    telescope::TelescopeOptionsDialog &options();
    // The controller set-up panel, modal (the hand controller's set-up button).
    void ShowSetupPanel();
    telescope::ControllerSetupPanel &setupPanel();
    // Custom tracking rates for the object picked on the chart (the chart's context menu).
    telescope::TrackingRateRequest &trackingRate();

    // Whether stand-alone window n (1..8, not the hand controller) is shown; unset: none
    // is. Closing the hand controller brings the main window back only when no other is.
    std::function<bool(int n)> otherStandAloneShown;

    // The hand controller is stand-alone window 3 for the main window's visibility.
    static constexpr int kHandControllerWindow = 3;
    // The options' reset connects again once the serial link has closed, at the latest after
    // this (a close takes some 600 ms).
    static constexpr int kResetCloseDeadlineMs = 5000;

private:
    // mode -1: the hand controller closes; 0: its main-window switch was clicked.
    void applyMainWindowVisibility(int mode);
    // Asks the INDI server of the settings without waiting (see IndiMount::IsAscomAvailable).
    void askIndiServer(QObject *context, std::function<void(bool)> answer) const;
    // UI text 5775 (the server does not answer), with the server last asked and what happened.
    void showServerSilent() const;

    core::ServiceContext m_ctx;
    MountSession &m_mount;
    Links m_links;
    // What the last server check found when the server did not answer (the box's lines).
    mutable QString m_serverFailure;
    std::unique_ptr<telescope::HandController> m_hand;
    std::unique_ptr<telescope::TelescopeOptionsDialog> m_options;
    std::unique_ptr<telescope::FlipPrompt> m_flipPrompt;
    std::unique_ptr<telescope::DriftDialog> m_drift;
    std::unique_ptr<telescope::ControllerSetupPanel> m_setup;
    std::unique_ptr<telescope::TrackingRateRequest> m_trackingRate;
    std::unique_ptr<telescope::AudeOptionsDialog> m_aude;
    std::unique_ptr<telescope::AstroPhysicsOptionsDialog> m_astroPhysics;
    std::unique_ptr<telescope::IndiOptionsOpener> m_indiOptions;
};

} // namespace qor::telescope
