#pragma once
// The close request of the main window: leaves night vision, unloads the tool windows,
// writes geometry and list settings back, announces and writes qor.ini unless the user
// chose to exit without saving, then unhooks the wheel. The close is never refused; a write
// that fails (read-only folder, full disk) is shown with the choice of trying again or
// ending without saving, the previous qor.ini staying as it was.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

namespace qor::core {
class Messages;
}

namespace qor::app {

struct ExitServices {
    std::function<void()> leaveNightVision;
    std::function<void()> unloadToolWindows;
    std::function<void()> updateVariablesBeforeSaving;
    std::function<void(bool busy)> busyCursor;
    std::function<void()> showSavingMessage;
    // Writes qor.ini; false with the system's reason when it could not.
    std::function<bool(QString &failure)> writeParams;
    // After a failed write: true to try again, false to end without saving.
    std::function<bool(const QString &failure)> retryWrite;
    std::function<void()> hideSavingMessage;
    std::function<void()> unhookWheels;
};

struct ExitState {
    bool nightVisionOn = false;
    bool exitWithoutSaving = false;
    int saveparamMsg = 1;
};

void PrepareExit(const ExitState &state, const ExitServices &services);

// The question after a failed write of the settings: the folder, the reason, and the
// choice between trying again (Retry) and ending without saving (Cancel). True for Retry.
bool AskRetrySettingsWrite(core::Messages &messages, const QString &folder, const QString &failure);

// Top-left corner that centres a window of `size` over `owner`.
QPoint centredOver(const QRect &owner, const QSize &size);

} // namespace qor::app
