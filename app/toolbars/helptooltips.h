#pragma once
// Help tool tips: UI texts on the buttons of both tool bars, on a few controls of the main
// window and on the option windows, shown only while Display_tooltips_help is not 0 (with 0
// the same controls get an empty tool tip). Windows are reached by object name; a window
// not built yet is skipped and gets its tips at the next call.
#include "core/uitexts.h"

#include <QString>
#include <functional>
#include <span>

class QToolBar;
class QWidget;

namespace qor::app {

struct HelpTipRow {
    const char *window;  // object name of the top-level window
    const char *control; // object name of the control, "name(i)" for an array member
    int text;            // UI-text number
};

// Every control outside the tool bars that takes a help tool tip, window by window in the
// order they are applied (options dialog, its two sub-windows, the main window's panel).
std::span<const HelpTipRow> helpToolTipRows();

struct HelpTipTargets {
    QToolBar *tbMain = nullptr;
    QToolBar *tbSecondary = nullptr;
    // A window by object name; nullptr when it does not exist yet. Empty: the application's
    // top-level widgets are searched.
    std::function<QWidget *(const QString &name)> window;
};

// Puts the tips in (display not 0) or empties them (0). Returns the number of controls
// reached (tool-bar buttons included).
int ApplyHelpToolTips(int displayTooltipsHelp, const core::UiTexts &texts, const HelpTipTargets &targets);

} // namespace qor::app
