#pragma once
// The close of Apply: what the main window must redo after the settings were stored,
// decided by comparing them with the snapshot of the fill and by the pending flags.
// The lists of settings that call for a new drawing (list A) or a new computation (list B)
// are data, so a test can walk them against the real chart engine.
#include "options/optionscontext.h"

#include <functional>
#include <variant>

namespace qor::options {

using SettingRef = std::variant<core::IntKey, core::SngKey, core::StrKey>;

// Settings whose change redraws the chart (list A) and recomputes it (list B).
const std::vector<SettingRef> &ChartChangeSettings();
const std::vector<SettingRef> &ComputationChangeSettings();

enum class ChartFollowUp { Nothing, Redraw, Recompute, Recentre };

struct AfterApplyDecision {
    bool reloadLocations = false;   // data folder changed: location lists and solar system
    bool rebuildPanel = false;      // side panel and tool-bar layout
    bool panelButton = false;       // the "control" button follows Control_pannel
    bool validateView = false;      // the view geometry changed
    ChartFollowUp chart = ChartFollowUp::Nothing;
    std::int16_t horizonDirection = -1;
    bool labelsButton = false, tagsButton = false; // pressed states
};

// Pure decision; also sets OptionsRedrawPending and OptionsRecomputePending as the steps
// before the chart step do.
AfterApplyDecision DecideAfterApply(OptionsState &state, const core::ParamStore &params);

// What running the decision calls; an unset member is skipped.
struct AfterApplyActions {
    // Hands Refraction_used to the computation library, whose altitudes follow it.
    std::function<void()> updateRefraction;
    std::function<void()> loadLocations;
    std::function<void()> initSolarSystem;
    std::function<void()> prepareSidePanel;
    std::function<void()> positionToolBars;
    std::function<void(std::int16_t direction)> centerOnHorizonDirection;
    std::function<void()> validateView;
    std::function<void()> updateHorizonCentre; // from the settings Az and Alt
    std::function<void()> setProjectionScale;
    std::function<void()> computeChart;
    std::function<void()> refreshTrackedObjectInfo;
    std::function<void()> updateLegendTexts;
    std::function<void()> requestChartRedraw;
    // Keep-on-top of the information, find and field windows (index 0, 1, 2) when shown.
    std::function<bool(int window)> toolWindowShown;
    std::function<void(int window, bool onTop)> keepOnTop;
    std::function<bool()> visibilityShown;
    std::function<void()> refreshVisibility;
    // The altitudes shown again (the current object's horizontal coordinates in the
    // information window and the side panel, the observation list's lines), when
    // Refraction_used changed.
    std::function<void()> refreshAltitudes;
};

// Stage 13: runs the decision, mirrors the tool-bar buttons and refills the dialog.
void RunAfterApply(OptionsState &state, OptionsContext &context, const AfterApplyActions &actions);

} // namespace qor::options
