/*
 * Runs the steps of the main window's closing in a fixed order through callbacks, any of which may
 * be empty, and repeats the settings write while it fails and the user asks for another try.
 */
#include "app/shutdown.h"

#include "core/messages.h"

namespace qor::app {

namespace {
constexpr int kCannotSaveSettings = 9531;
constexpr int kRetryOrQuitWithoutSaving = 9532;

template <typename F, typename... A>
void call(const F &f, A &&...args)
{
    if (f)
        f(std::forward<A>(args)...);
}
} // namespace

void PrepareExit(const ExitState &state, const ExitServices &s)
{
    if (state.nightVisionOn)
        call(s.leaveNightVision);
    call(s.unloadToolWindows);
    call(s.updateVariablesBeforeSaving);
    call(s.busyCursor, true);
    const bool announce = !state.exitWithoutSaving && state.saveparamMsg != 0;
    if (announce)
        call(s.showSavingMessage);
    if (!state.exitWithoutSaving && s.writeParams) {
        QString failure;
        // An empty retryWrite counts as a refusal, so the first failure then ends the loop. The
        // busy cursor is off only while the question is up.
        while (!s.writeParams(failure)) {
            call(s.busyCursor, false);
            const bool retry = s.retryWrite && s.retryWrite(failure);
            call(s.busyCursor, true);
            if (!retry)
                break;
            failure.clear();
        }
    }
    call(s.busyCursor, false);
    if (announce)
        call(s.hideSavingMessage);
    call(s.unhookWheels);
}

bool AskRetrySettingsWrite(core::Messages &messages, const QString &folder, const QString &failure)
{
    const core::UiTexts &t = messages.texts();
    QString text = t.text(kCannotSaveSettings) + u' ' + folder;
    if (!failure.isEmpty())
        text += core::kCrLf + failure;
    text += core::kCrLf + core::kCrLf + t.text(kRetryOrQuitWithoutSaving);
    return messages.AskText(text, core::Retry | core::Cancel, core::Retry, core::MessageIcon::Error) == core::Retry;
}

QPoint centredOver(const QRect &owner, const QSize &size)
{
    // Each half is an integer division: owner left 100 and width 800 with a window 301 wide give
    // 100 + 400 - 150 = 350. A window larger than its owner starts outside it.
    return {owner.left() + owner.width() / 2 - size.width() / 2, owner.top() + owner.height() / 2 - size.height() / 2};
}

} // namespace qor::app
