#pragma once
// The close request of the main window: leaves night vision, unloads the tool windows,
// writes geometry and list settings back, announces and writes qor.ini unless the user
// chose to exit without saving, then unhooks the wheel. The close is never refused.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

namespace qor::app {

struct ExitServices {
    std::function<void()> leaveNightVision;
    std::function<void()> unloadToolWindows;
    std::function<void()> updateVariablesBeforeSaving;
    std::function<void(bool busy)> busyCursor;
    std::function<void()> showSavingMessage;
    std::function<void()> writeParams;
    std::function<void()> hideSavingMessage;
    std::function<void()> unhookWheels;
};

struct ExitState {
    bool nightVisionOn = false;
    bool exitWithoutSaving = false;
    int saveparamMsg = 1;
};

void PrepareExit(const ExitState &state, const ExitServices &services);

// Top-left corner that centres a window of `size` over `owner`.
QPoint centredOver(const QRect &owner, const QSize &size);

} // namespace qor::app
