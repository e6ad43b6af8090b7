#pragma once
// The field dialog's values without widgets: the thirteen view settings, the copy kept
// at its opening and at each successful Apply (AppliedFieldSnapshot), and the reading of
// its boxes.
#include "core/settings/paramstore.h"

#include <QString>

#include <array>
#include <cstdint>

namespace qor::info {

using FieldValues = std::array<std::int16_t, 13>; // Ra_h .. Field_y_s in their order

FieldValues ReadFieldSettings(const core::ParamStore &settings);
void WriteFieldSettings(core::ParamStore &settings, const FieldValues &values);

// The texts of the thirteen boxes (the Y boxes are ignored when the field is square).
struct FieldBoxes {
    QString raH, raM, raS, deD, deM, deS, xD, xM, xS, yD, yM, yS;
};
// The number at the start of a box ("" or text: 0; "." decimal point), rounded to the
// nearest whole number, halves to even.
std::int16_t FieldBoxNumber(const QString &text);
// Apply's steps 1 to 3: the values the settings take.
FieldValues FieldValuesFromBoxes(const FieldBoxes &boxes, bool square);

} // namespace qor::info
