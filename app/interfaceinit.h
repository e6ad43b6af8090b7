#pragma once
// The start state of the main window's display switches: which menu entries are
// checked or enabled and which tool-bar buttons are pressed or enabled, from the settings.
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QString>
#include <vector>

namespace qor::app {

struct ControlState {
    enum Kind { MenuCheck, MenuEnable, ButtonPress, ButtonEnable };
    Kind kind;
    QString name; // menu entry name or tool-bar button key
    bool on;
};

struct InterfaceState {
    std::vector<ControlState> controls;
    int englishInterface = 0;      // 1 when UI text 248 reads "English"
    int toolBarTogglesFlag = 0;    // -1 on a field chart (mirror and rotation apply)
};

InterfaceState computeInterfaceState(const core::ParamStore &store, const core::UiTexts &texts);

// The state of one control in a computed state (the last one listed wins); false when absent.
bool controlOn(const InterfaceState &state, ControlState::Kind kind, const QString &name, bool *found = nullptr);

} // namespace qor::app
