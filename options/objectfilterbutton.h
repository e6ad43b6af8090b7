#pragma once
// Whether a deep-sky object filter restricts anything, the decision behind the colour of the
// options dialog's Object Filter button: light red when it does, the button face otherwise.
#include "core/settings/paramstore.h"
#include "options/optionsvalues.h"

#include <array>
#include <cstdint>

namespace qor::options {

// Light red, Windows colour 8421631 (red 255, green 128, blue 128).
inline constexpr std::uint32_t kObjectFilterActiveColour = 8421631;

// The stored filter: a type or galaxy class filtered out, a size bound (above -1000), a
// magnitude bound (below 1000) or Messier objects only.
bool StoredObjectFilterRestricts(const std::array<int, 9> &types, const std::array<int, 8> &classes,
                                 const core::ParamStore &params);

// The values the filter window holds: the first unticked type decides; only with every type
// ticked are the galaxy classes read; then a bound box with any text, then Messier only.
bool ObjectFilterValuesRestrict(const ObjectFilterValues &values);

} // namespace qor::options
