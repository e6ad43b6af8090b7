#include "app/shutdown.h"

namespace qor::app {

namespace {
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
    if (!state.exitWithoutSaving)
        call(s.writeParams);
    call(s.busyCursor, false);
    if (announce)
        call(s.hideSavingMessage);
    call(s.unhookWheels);
}

QPoint centredOver(const QRect &owner, const QSize &size)
{
    return {owner.left() + owner.width() / 2 - size.width() / 2, owner.top() + owner.height() / 2 - size.height() / 2};
}

} // namespace qor::app
