#pragma once
// One hook of another part of the program that a service answers: an entry of the command
// table, a start-up step, an entry of the chart's context menu, a hook of a window or of the
// chart drawing. The slot is made from the hook itself, so the service fills it without
// knowing who owns it; an empty slot (the program runs without a main window or without the
// chart's mouse) drops the answer.
#include "core/wiring/hookfill.h"

#include <functional>
#include <utility>

namespace qor::core {

template <typename Signature>
class HookSlot {
public:
    HookSlot() = default;
    // Implicit, so that a list of entries is handed as {targets.dss, targets.browseAtlas}.
    HookSlot(std::function<Signature> &hook) : m_hook(&hook) {}

    // The service's answer, kept only while the hook is unset: a test or a part wired
    // earlier keeps its own.
    template <typename F>
    void answer(F &&f) const
    {
        if (m_hook)
            FillUnsetHook(*m_hook, std::function<Signature>(std::forward<F>(f)));
    }
    // The service's answer in every case (a hook the service alone fills, set again when the
    // service is wired again).
    template <typename F>
    void assign(F &&f) const
    {
        if (m_hook)
            *m_hook = std::function<Signature>(std::forward<F>(f));
    }
    // What the hook holds now, the service's answer or another's; empty when unset.
    std::function<Signature> current() const { return m_hook ? *m_hook : std::function<Signature>(); }

private:
    std::function<Signature> *m_hook = nullptr;
};

} // namespace qor::core
