#pragma once
// The wiring helper lives with the services' interfaces (core/wiring/hookfill.h); the
// program's own wiring, not yet moved beside its capabilities, names it here.
#include "core/wiring/hookfill.h"

namespace qor::app {

using core::FillUnsetHook;

} // namespace qor::app
