#pragma once
// Wiring helper: a hook gets its default target only while nothing else has set it, so a test
// or a service wired earlier keeps its own.
#include <utility>

namespace qor::core {

template <typename H, typename V>
void FillUnsetHook(H &hook, V value)
{
    if (!hook)
        hook = std::move(value);
}

} // namespace qor::core
